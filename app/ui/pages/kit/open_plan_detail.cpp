#include "ui/pages/kit/open_plan_detail.h"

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
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/pages/kit/page_format.h"
#include "ui/theme/theme.h"
#include "ui/widgets/common_dialog.h"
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

QString planDetailErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ServiceError& serviceError) {
        return planDetailErrorText(serviceError);
    } catch (...) {
        return errorText(error);
    }
}

QCoro::Task<std::optional<Plan>> fetchPlanDetail(
    ActionRunner* runner, qint64 planId, ActionFailure failure, PlanDetailFetch fetch)
{
    if (!runner)
        co_return std::nullopt;
    ApiService& api = fetch.api ? *fetch.api : apiService();
    QCoro::Task<Plan> request = api.fetchPlanDetail(planId);
    if (fetch.timeout) {
        std::function<void()> onLast = [] {};
        std::function<Plan()> onTimeout
            = []() -> Plan { throw ServiceError(l10n().requestTimeout(), ServiceError::Kind::other); };
        request = withTimeout(std::move(request), std::move(onLast), std::move(onTimeout), *fetch.timeout,
            fetch.clock ? *fetch.clock : Clock::system());
    }
    auto fetching = runner->run(std::move(request), std::move(failure));
    co_return co_await std::move(fetching);
}

QCoro::Task<> openPlanDetail(
    QWidget* context, qint64 planId, std::optional<bool> selectResetOption, PlanDetailFetch fetch)
{
    const auto alive = guard(context);
    auto* dialog = new CommonDialog(QString(), planLoadingContent(), {});
    const QPointer<QWidget> shown(dialog);
    runDetached(showDialog(context, dialog, ModalRoute::Options { .dismissible = false }), u"planLoading"_s);

    // The runner goes with the page that asked: a page that has gone hears nothing.
    const QPointer<ActionRunner> runner(new ActionRunner(context));
    ActionFailure failure
        = ActionFailure::prefixed([] { return l10n().gettingPlanInfoFailed(); }).on(colorScheme().error).fixedBar(10);
    failure.reason = [](const std::exception_ptr& error) { return planDetailErrorText(error); };
    auto fetching = fetchPlanDetail(runner, planId, std::move(failure), fetch);
    std::optional<Plan> plan = co_await std::move(fetching);
    if (runner)
        runner->deleteLater();
    // The user cannot dismiss the dialog: it closes whatever became of the page.
    if (shown)
        popRoute(shown);
    if (!alive || !plan)
        co_return;
    auto opening = destinations().open(context, PlanDetailDestination { std::move(*plan), selectResetOption });
    co_await std::move(opening);
}

} // namespace karvo
