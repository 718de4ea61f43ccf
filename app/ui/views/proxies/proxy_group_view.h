#pragma once

// The grid of one proxy group: its cards, choosing a proxy by a press, testing one by a press
// on its latency, and a scroll position kept per profile and group for the life of the process.

#include <optional>

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "enum/enum.h"
#include "models/core_data.h"

namespace karvo {

class AppController;
class DelayTester;
class ProviderContainer;
class ProxyGridView;
class ProxyListModel;

class ProxyGroupView : public QWidget
{
    Q_OBJECT

public:
    ProxyGroupView(ProviderContainer& ref, AppController& controller, DelayTester& tester, QWidget* parent = nullptr);

    // The group, what it shows, its grid's columns and card type, and the key its scroll
    // position is kept under.
    void setGroup(const Group& group, const QList<Proxy>& proxies, int columns, ProxyCardType cardType,
        const QString& storageKey);

    const Group& group() const;
    // What the last update put on screen, and the group's test URL with it.
    const QList<Proxy>& shownProxies() const;
    std::optional<QString> testUrl() const;
    ProxyGridView* grid() const { return _grid; }
    ProxyListModel* model() const { return _model; }

    // Scrolls so that the selected proxy's row shows 8 below the top; a grid that does not
    // scroll is left alone.
    void scrollToSelected();
    // Tests every proxy on screen.
    QCoro::Task<> delayTest();

    // Scroll positions by storage key, shared by every grid and never cleared.
    static QHash<QString, int>& pageListStoreMap();

private:
    void changeProxy(const QModelIndex& index);
    void restoreScroll();

    ProviderContainer& _ref;
    AppController& _controller;
    DelayTester& _tester;
    ProxyListModel* _model;
    ProxyGridView* _grid;
    QString _storageKey;
    bool _restoring = false;
};

// The scroll offset of a group's selected proxy in a grid of `columns` columns of `cardType`
// cards (the grid's own, so the target matches what is drawn).
double getScrollToSelectedOffset(
    const QString& groupName, const QList<Proxy>& proxies, int columns, ProxyCardType cardType);

} // namespace karvo
