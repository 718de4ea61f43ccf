#include "ui/pages/plans/open_plan_detail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include "common/clock.h"
#include "common/error.h"
#include "common/future_ext.h"
#include "common/guard.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/extend.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/kit/account_destinations.h"
#include "ui/pages/kit/page_format.h"
#include "ui/theme/theme.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/progress.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

// The body of the loading dialog: a spinner and "Getting plan info...".
QWidget* planLoadingContent()
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(16);
    row->addWidget(new CircularProgressIndicator(28, 3));
    auto* text = new QLabel(l10n().gettingPlanInfo());
    QFont font = textTheme().titleMedium;
    font.setWeight(QFont::Medium);
    text->setFont(font);
    row->addWidget(text, 1);
    return box;
}

} // namespace

PlanDetailDestination::Result PlanDetailDestination::fallback(
    QWidget* context, const PlanDetailDestination& destination)
{
    auto pushing = pushPage(context, new CommonScaffold(destination.plan.name, placeholderBody()));
    co_await std::move(pushing);
}

QString planDetailErrorText(const ServiceError& error)
{
    const AppLocalizations& l = l10n();
    switch (error.kind()) {
    case ServiceError::Kind::timeout:
        return l.networkConnectionTimeout();
    case ServiceError::Kind::network:
        return l.networkConnectionFailed();
    case ServiceError::Kind::notLoggedIn:
        return l.loginStatusExpired();
    default:
        break;
    }
    return withoutExceptionPrefix(error.message());
}

QCoro::Task<> openPlanDetail(
    QWidget* context, qint64 planId, std::optional<bool> selectResetOption, PlanDetailFetch fetch)
{
    const auto alive = guard(context);
    auto* dialog = new CommonDialog(QString(), planLoadingContent(), {});
    const QPointer<QWidget> shown(dialog);
    runDetached(showDialog(context, dialog, ModalRoute::Options { .dismissible = false }), u"planLoading"_s);

    std::optional<Plan> plan;
    QString failure;
    try {
        ApiService& api = fetch.api ? *fetch.api : apiService();
        auto request = api.fetchPlanDetail(planId);
        std::function<void()> onLast = [] {};
        std::function<Plan()> onTimeout
            = []() -> Plan { throw ServiceError(l10n().requestTimeout(), ServiceError::Kind::other); };
        auto limited = withTimeout(std::move(request), std::move(onLast), std::move(onTimeout), fetch.timeout,
            fetch.clock ? *fetch.clock : Clock::system());
        plan = co_await std::move(limited);
    } catch (const ServiceError& error) {
        failure = planDetailErrorText(error);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // The user cannot dismiss the dialog: it closes whatever became of the page.
    if (shown)
        popRoute(shown);
    if (!alive)
        co_return;
    if (!plan) {
        showSnackBar(context, l10n().gettingPlanInfoFailed() + u": "_s + withoutExceptionPrefix(failure));
        co_return;
    }
    auto opening = destinations().open(context, PlanDetailDestination { std::move(*plan), selectResetOption });
    co_await std::move(opening);
}

} // namespace karvo
