#include "ui/views/requests/requests_view.h"

#include "common/task.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/views/stream/tracker_info_detail_view.h"
#include "ui/views/stream/tracker_info_item.h"

namespace karvo {

RequestsView::RequestsView(QWidget* parent)
    : RequestsView(appController().ref().app().requests, Clock::system(), parent)
{ }

RequestsView::RequestsView(Requests& requests, Clock& clock, QWidget* parent)
    : StreamPage(
        requests, &TrackerInfosState::trackerInfos, &filteredTrackerInfos, FunctionTag::requests,
        [](const TrackerInfo& info) { return info.id; }, clock, parent)
{
    model()->setDescribe([](const TrackerInfo& info) { return trackerDesc(info); });
    _item = new TrackerInfoItem(
        model(), [this](const QString& keyword) { addKeyword(keyword); }, this);
    auto* body = new StreamList(model(), _item, EmptyIllustration::data, this);
    body->setUniformRows(true);
    body->setRowPress(
        [this](const QModelIndex& index, const QRect& rect, QPoint pos) { return _item->press(index, rect, pos); });
    body->setRowWheel([this](const QModelIndex& index, const QRect& rect, QPoint pos, double delta) {
        return _item->scrollChips(index, rect, pos, delta);
    });
    connect(body, &StreamList::activated, this, [this](int row) {
        if (row < 0 || row >= model()->rowCount())
            return;
        runDetached(showTrackerInfoDetail(this, model()->item(row), l10n().details(l10n().request())),
            QStringLiteral("request details"));
    });
    buildPage(
        body, [] { return l10n().requests(); }, [] { return l10n().nullTip(l10n().requests()); });
    start();
}

} // namespace karvo

#include "moc_requests_view.cpp"
