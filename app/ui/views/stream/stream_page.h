#pragma once

// A page that follows a bounded stream (the core's requests, the log lines): the newest list
// received is kept aside and put on screen at most once per 300 ms, and only when it differs
// from what is shown; newest first; keyword chips and a query narrow the rows without touching
// the stream; a floating button turns following the newest rows on and off.
//
// Each page owns its throttler, so a page that is closed takes its pending redraw with it and a
// page opened after it starts clean.

#include <chrono>
#include <functional>

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "common/clock.h"
#include "common/throttler.h"
#include "providers/holder.h"
#include "ui/views/stream/stream_list.h"
#include "ui/views/stream/stream_list_model.h"
#include "ui/widgets/scroll_to_end_box.h"

namespace karvo {

class CommonScaffold;
class FollowNewestButton;

// The non-template part: the scaffold, the list, the floating button and the search wiring.
class StreamPageBase : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds throttleDuration { 300 };

    CommonScaffold* scaffold() const { return _scaffold; }
    StreamList* list() const { return _list; }
    FollowNewestButton* followButton() const { return _follow; }

    // The scaffold's keyword chips (what a row's chip adds) and the search text.
    virtual QStringList keywords() const = 0;
    virtual QString query() const = 0;
    virtual bool autoScrollToEnd() const = 0;
    virtual void setAutoScrollToEnd(bool on) = 0;

protected:
    explicit StreamPageBase(QWidget* parent = nullptr);

    // Builds the page around `body`; the title and empty label follow the language.
    void buildPage(StreamList* body, std::function<QString()> title, std::function<QString()> emptyLabel,
        QList<QWidget*> actions = {});
    // A row's chip was pressed: its text becomes a keyword of the page's scaffold.
    void addKeyword(const QString& keyword);

    virtual void setKeywords(const QStringList& keywords) = 0;
    virtual void setQuery(const QString& query) = 0;
    void syncFollow(bool on);

    // Hidden after having been shown (behind another page, the window in the tray): the stream
    // is not put on screen until the page is shown again, and then at once.
    bool isUnseen() const { return _unseen; }
    void missedWhileUnseen() { _missed = true; }
    virtual void catchUp() = 0;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool _unseen = false;
    bool _missed = false;
    CommonScaffold* _scaffold = nullptr;
    StreamList* _list = nullptr;
    FollowNewestButton* _follow = nullptr;
};

// `State` is the page's list state (items, keywords, query, autoScrollToEnd); `items` names
// its item list and `filter` gives the rows shown for it.
template <typename State, typename T> class StreamPage : public StreamPageBase
{
public:
    using Filter = QList<T> (*)(const State&);

    QStringList keywords() const override { return _state.keywords; }
    QString query() const override { return _state.query; }
    bool autoScrollToEnd() const override { return _state.autoScrollToEnd; }
    void setAutoScrollToEnd(bool on) override
    {
        if (on == _state.autoScrollToEnd)
            return;
        _state.autoScrollToEnd = on;
        syncFollow(on);
    }

    const State& state() const { return _state; }
    StreamListModel<T>* model() const { return _model; }
    // The newest list taken from the stream, possibly not on screen yet.
    const QList<T>& received() const { return _received; }
    // The rows on screen, in display order.
    QList<T> shown() const { return _filter(_state); }

protected:
    StreamPage(Holder<FixedList<T>>& provider, QList<T> State::*items, Filter filter, FunctionTag tag,
        typename StreamListModel<T>::Key key, Clock& clock, QWidget* parent)
        : StreamPageBase(parent)
        , _provider(provider)
        , _itemsOf(items)
        , _filter(filter)
        , _tag(tag)
        , _throttler(clock)
        , _model(new StreamListModel<T>(StreamListModelBase::Order::newestFirst, std::move(key), this))
    { }

    // Reads the stream and follows it from now on.
    void start()
    {
        _received = _provider.value().list();
        _state.*_itemsOf = _received;
        render();
        QObject::connect(&_provider, &HolderBase::changed, this, [this] { onReceived(); });
    }

    // The stream moved on. Its list is read when the throttled step runs, not at every line:
    // a copy held here would make the stream's next append copy all its entries.
    void onReceived()
    {
        if (isUnseen()) {
            missedWhileUnseen();
            return;
        }
        updateThrottler();
    }
    void catchUp() override { updateThrottler(); }

    void updateThrottler()
    {
        _throttler.call(
            _tag, [this] { throttledStep(); }, throttleDuration);
    }

    void setKeywords(const QStringList& keywords) override
    {
        if (keywords == _state.keywords)
            return;
        _state.keywords = keywords;
        render();
    }
    void setQuery(const QString& query) override
    {
        if (query == _state.query)
            return;
        _state.query = query;
        render();
    }

    // Shows the rows of the current state.
    void render()
    {
        // Without keywords or query every entry is shown: no need to look at each.
        const QList<T> rows = _state.keywords.isEmpty() && _state.query.isEmpty() ? _state.*_itemsOf : _filter(_state);
        list()->update([&] { _model->setItems(rows); });
        list()->scrollBox()->setDataSource(rows);
    }

private:
    void throttledStep()
    {
        _received = _provider.value().list();
        if (_received == _state.*_itemsOf)
            return;
        // After the events already waiting (the frame), unless the page is gone by then.
        QTimer::singleShot(0, this, [this] {
            _state.*_itemsOf = _received;
            render();
        });
    }

    Holder<FixedList<T>>& _provider;
    QList<T> State::*_itemsOf;
    Filter _filter;
    FunctionTag _tag;
    Throttler _throttler;
    StreamListModel<T>* _model;
    State _state;
    QList<T> _received;
};

} // namespace karvo
