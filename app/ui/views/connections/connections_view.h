#pragma once

// The connections the core holds open, polled once a second while the page is shown. A poll
// starts only after the previous one finished, so a slow core never sees two at once; a poll
// that fails is logged and the next one is still scheduled. Keyword chips (a row's proxy
// names) and the search text narrow the list without asking the core again.

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "models/common.h"

class QTimer;

namespace karvo {

class ActionRunner;
class CommonScaffold;
class CoreController;
class IconButton;
class StreamList;
class TrackerInfoItem;
template <typename T> class StreamListModel;

class ConnectionsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pollIntervalMs = 1000;

    // Over the process-wide core.
    explicit ConnectionsView(QWidget* parent = nullptr);
    explicit ConnectionsView(CoreController& core, QWidget* parent = nullptr);
    ~ConnectionsView() override;

    const TrackerInfosState& state() const { return _state; }
    CommonScaffold* scaffold() const { return _scaffold; }
    StreamList* list() const { return _list; }
    StreamListModel<TrackerInfo>* model() const { return _model; }
    TrackerInfoItem* item() const { return _item; }
    IconButton* closeAllButton() const { return _closeAll; }
    // Polls that ended, with data or with a failure.
    int pollCount() const { return _polls; }

    // Closes every connection, then shows what the core still holds.
    void closeConnections();
    // Closes one connection, then shows what the core still holds.
    void _handleBlockConnection(const QString& id);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _updateConnectionsTask();
    QCoro::Task<> _pollStep();
    QCoro::Task<> _updateConnections();
    void _onSearch(const QString& query);
    void _onKeywordsUpdate(const QStringList& keywords);
    void setState(TrackerInfosState next);
    void render();

    CoreController& _core;
    TrackerInfosState _state;
    CommonScaffold* _scaffold;
    StreamListModel<TrackerInfo>* _model;
    TrackerInfoItem* _item;
    StreamList* _list;
    IconButton* _closeAll;
    QTimer* _timer;
    ActionRunner* _poll;
    bool _loaded = false;
    // Shown, so the next poll is scheduled after each one.
    bool _polling = false;
    int _polls = 0;
};

} // namespace karvo
