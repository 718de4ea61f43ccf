#include "ui/views/connections/connections_view.h"
#include "ui/theme/icons.h"

#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

#include "common/allocator.h"
#include "common/guard.h"
#include "common/task.h"
#include "core/core_controller.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/views/stream/stream_list.h"
#include "ui/views/stream/stream_list_model.h"
#include "ui/views/stream/tracker_info_detail_view.h"
#include "ui/views/stream/tracker_info_item.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_scaffold.h"

namespace karvo {

namespace { } // namespace

ConnectionsView::ConnectionsView(QWidget* parent)
    : ConnectionsView(coreController(), parent)
{ }

ConnectionsView::ConnectionsView(CoreController& core, QWidget* parent)
    : QWidget(parent)
    , _core(core)
    , _timer(new QTimer(this))
    , _poll(new ActionRunner(this))
{
    _model = new StreamListModel<TrackerInfo>(
        StreamListModelBase::Order::asListed, [](const TrackerInfo& info) { return info.id; }, this);
    _model->setDescribe([](const TrackerInfo& info) { return trackerDesc(info); });
    _item = new TrackerInfoItem(
        _model,
        [this](const QString& keyword) {
            if (CommonScaffold* scaffold = CommonScaffold::of(_list))
                scaffold->addKeyword(keyword);
        },
        this);
    _item->setTrailing(
        { Icons::block, QString(), [this](const TrackerInfo& info) { _handleBlockConnection(info.id); } });
    _list = new StreamList(_model, _item, EmptyIllustration::connection, this);
    _list->setUniformRows(true);
    _list->setRowPress(
        [this](const QModelIndex& index, const QRect& rect, QPoint pos) { return _item->press(index, rect, pos); });
    _list->setRowWheel([this](const QModelIndex& index, const QRect& rect, QPoint pos, double delta) {
        return _item->scrollChips(index, rect, pos, delta);
    });
    connect(_list, &StreamList::activated, this, [this](int row) {
        if (row < 0 || row >= _model->rowCount())
            return;
        runDetached(showTrackerInfoDetail(this, _model->item(row), l10n().details(l10n().connection())),
            QStringLiteral("connection details"));
    });

    _closeAll = new IconButton(Icons::deleteSweep, QString(), [this] { closeConnections(); });
    _scaffold = new CommonScaffold(l10n().connections(), _list, { _closeAll }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scaffold);

    AppBarSearchState search;
    search.onSearch
        = std::make_shared<const AppBarSearchState::OnSearch>([this](const QString& text) { _onSearch(text); });
    search.autoAddSearch = true;
    _scaffold->setSearchState(search);
    _scaffold->setOnKeywordsUpdate([this](const QStringList& keywords) { _onKeywordsUpdate(keywords); });
    _scaffold->setLoading(true);
    onLocaleChanged(this, [this] {
        _scaffold->setTitle(l10n().connections());
        _list->setEmptyLabel(l10n().nullTip(l10n().connections()));
        _closeAll->setToolTip(l10n().closeAllConnections());
    });

    _timer->setSingleShot(true);
    _timer->setInterval(pollIntervalMs);
    connect(_timer, &QTimer::timeout, this, &ConnectionsView::_updateConnectionsTask);
    render();
}

ConnectionsView::~ConnectionsView()
{
    // No poll after the page: the pending one goes with the timer, one in flight finds the
    // page gone when its reply comes.
    _timer->stop();
    // Once the list has gone with the page.
    if (_polling)
        QTimer::singleShot(0, QCoreApplication::instance(), [] { holdLargeBlocks(false); });
}

void ConnectionsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_polling)
        return;
    _polling = true;
    // A reply of megabytes a second: its blocks are reused from one poll to the next.
    holdLargeBlocks(true);
    // One poll at a time: a poll still under way from before re-arms the timer itself.
    if (!_poll->isBusy() && !_timer->isActive())
        _updateConnectionsTask();
}

void ConnectionsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A page kept while another is shown does not ask the core every second, and gives back
    // what it held (thousands of connections on a busy core): shown again, it asks at once.
    const bool polling = std::exchange(_polling, false);
    _timer->stop();
    _loaded = false;
    _scaffold->setLoading(true);
    TrackerInfosState next = _state;
    next.trackerInfos = {};
    QList<TrackerInfo> previous = _state.trackerInfos;
    setState(std::move(next));
    _core.recycleConnections(std::move(previous));
    if (polling) {
        holdLargeBlocks(false);
        // Again once a reply still on its way has been read and dropped.
        QTimer::singleShot(3000, QCoreApplication::instance(), [] { releaseFreeMemory(); });
    }
}

void ConnectionsView::_updateConnectionsTask()
{
    // After the frame in progress, as a drawn page would; under way from now, though.
    auto pending = std::make_shared<ActionRunner::Hold>(_poll->hold());
    QTimer::singleShot(0, this, [this, pending] {
        runDetached(_pollStep(), QStringLiteral("connections poll"));
        // The poll holds the runner itself by now.
        pending->release();
    });
}

QCoro::Task<> ConnectionsView::_pollStep()
{
    const auto alive = guard(this);
    QElapsedTimer took;
    took.start();
    // The core restarting, no reply, a reply that is not the expected JSON: the page keeps the
    // last list, logs why, and asks again at the next tick.
    auto polling = _poll->run(_updateConnections(), ActionFailure::silent(QStringLiteral("connections poll failed: ")));
    co_await std::move(polling);
    if (!alive)
        co_return;
    ++_polls;
    // The next poll a second after this one started, so a busy core's report (megabytes, read
    // in a good part of a second) keeps the page at one poll a second; never two at once, and
    // never back to back.
    if (_polling)
        _timer->start(int(std::max<qint64>(pollIntervalMs / 5, pollIntervalMs - took.elapsed())));
}

QCoro::Task<> ConnectionsView::_updateConnections()
{
    const auto alive = guard(this);
    auto task = _core.getConnections();
    QList<TrackerInfo> connections = co_await std::move(task);
    // A reply that comes after the page was left is not kept.
    if (!alive || !_polling)
        co_return;
    if (!_loaded) {
        _loaded = true;
        _scaffold->setLoading(false);
    }
    TrackerInfosState next = _state;
    next.trackerInfos = std::move(connections);
    QList<TrackerInfo> previous = _state.trackerInfos;
    setState(std::move(next));
    // Thousands of records: let go off the interface thread, their room kept for the next poll.
    _core.recycleConnections(std::move(previous));
}

void ConnectionsView::closeConnections()
{
    _core.closeConnections();
    runDetached(_updateConnections(), QStringLiteral("connections refresh"));
}

void ConnectionsView::_handleBlockConnection(const QString& id)
{
    _core.closeConnection(id);
    runDetached(_updateConnections(), QStringLiteral("connections refresh"));
}

void ConnectionsView::_onSearch(const QString& query)
{
    TrackerInfosState next = _state;
    next.query = query;
    setState(std::move(next));
}

void ConnectionsView::_onKeywordsUpdate(const QStringList& keywords)
{
    TrackerInfosState next = _state;
    next.keywords = keywords;
    setState(std::move(next));
}

void ConnectionsView::setState(TrackerInfosState next)
{
    if (next == _state)
        return;
    _state = std::move(next);
    render();
}

void ConnectionsView::render()
{
    // Without keywords or query every connection is shown: no need to look at each.
    const QList<TrackerInfo> rows
        = _state.keywords.isEmpty() && _state.query.isEmpty() ? _state.trackerInfos : filteredTrackerInfos(_state);
    _list->update([&] { _model->setItems(rows); });
}

} // namespace karvo

#include "moc_connections_view.cpp"
