#include "ui/pages/notice/notice_page.h"

#include <QVBoxLayout>

#include "common/task.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/pages/notice/notice_list.h"
#include "ui/theme/icons.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/sheets.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

// The answer's shown notices; a notice the list cannot judge fails the load like the request.
QCoro::Task<QList<Notice>> keptNotices(QCoro::Task<QList<Notice>> fetching)
{
    const QList<Notice> notices = co_await std::move(fetching);
    co_return shownNotices(notices);
}

} // namespace

NoticePage::NoticePage(SheetType type, QWidget* parent)
    : QWidget(parent)
    , _loader(new PageLoader(this))
    , _state(new LoadStateView)
    , _model(new NoticeListModel(this))
    , _list(new NoticeListView)
{
    setObjectName(u"noticePage"_s);
    _list->setNoticeModel(_model);
    _state->setDataWidget(_list);
    // The list pulls (the empty and failure faces do not); a pull is held to the same two seconds.
    attachPullToRefresh(_list, [this] { return fetchNotices(); });
    _state->setOnRetry([this] { runDetached(fetchNotices(), u"notices"_s); });
    _loader->setThrottle(std::chrono::milliseconds(2000));
    _loader->setFailureText(withoutExceptionPrefix);
    _loader->bind(_state, [this] { return _model->rowCount() == 0; });
    _state->setEmptyLook({ .iconSize = 48,
        .iconColor = colorRole(&ColorScheme::primary, 0.5),
        .titleFont = fontRole(&TextTheme::titleLarge),
        .titleColor = colorRole(&ColorScheme::onSurface),
        .detailColor = colorRole(&ColorScheme::onSurface, 0.6) });
    // Every load here shows as a refresh, the first one too.
    _refresh = new RefreshAction(_loader, [this] { runDetached(fetchNotices(), u"notices"_s); });
    _refresh->button()->setObjectName(u"noticesRefresh"_s);
    _refresh->setSpinnerRole(&ColorScheme::primary);
    _refresh->setFollowsLoading(true);
    QWidget* actions = _refresh;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AppLocalizations& l = l10n();
    if (type == SheetType::page) {
        auto* scaffold = new CommonScaffold(l.noticeCenter(), _state, { actions });
        layout->addWidget(scaffold);
        onLocaleChanged(this, [scaffold] { scaffold->setTitle(l10n().noticeCenter()); });
    } else {
        auto* scaffold = new AdaptiveSheetScaffold(type, l.noticeCenter(), _state, { actions });
        layout->addWidget(scaffold);
        onLocaleChanged(this, [scaffold] { scaffold->setTitle(l10n().noticeCenter()); });
    }
    onLocaleChanged(this, [this] {
        const AppLocalizations& l = l10n();
        _state->setEmpty(l.noNotice(), Icons::notificationsEmpty, l.noNoticeDesc());
        _list->doItemsLayout();
    });
    runDetached(fetchNotices(), u"notices"_s);
}

const QList<Notice>& NoticePage::notices() const
{
    return _model->notices();
}

IconButton* NoticePage::refreshButton() const
{
    return _refresh->button();
}

bool NoticePage::isLoading() const
{
    return _loader->isLoading();
}

std::optional<QString> NoticePage::errorText() const
{
    return _loader->error();
}

QCoro::Task<> NoticePage::fetchNotices()
{
    if (!_loader->accept()) {
        showSnackBar(this, l10n().noRefresh());
        co_return;
    }
    // A reload collapses every card.
    co_await _loader->load(keptNotices(apiService().fetchNotices()),
        [this](QList<Notice> notices) { _model->setNotices(std::move(notices)); });
}

void NoticePage::toggleExpanded(int row)
{
    _model->toggleExpanded(row);
}

void showNoticeCenter(const QWidget* context)
{
    ExtendProps props;
    props.maxWidth = 400;
    runDetached(showExtend(
                    context, [](SheetType type) -> QWidget* { return new NoticePage(type); }, props),
        u"notice centre"_s);
}

} // namespace karvo

#include "moc_notice_page.cpp"
