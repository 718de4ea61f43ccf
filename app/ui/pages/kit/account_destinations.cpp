#include "ui/pages/kit/account_destinations.h"

#include "l10n/app_localizations.h"
#include "ui/common/links.h"
#include "ui/navigation/extend.h"
#include "ui/navigation/navigation.h"
#include "ui/navigation/routes.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/null_status.h"

using namespace Qt::StringLiterals;

namespace karvo {

SupportPageDestination::Result SupportPageDestination::fallback(QWidget*, const SupportPageDestination& destination)
{
    // Pages the application already knows by route or as the tools hub.
    if (destination.entry == SupportEntry::changePassword && AppRoutes::hasRoute(u"/change_password"_s))
        return SupportPage { AppRoutes::build(u"/change_password"_s), {} };
    if (destination.entry == SupportEntry::tools && navigation().toolsBuilder())
        return SupportPage { navigation().toolsBuilder()(nullptr), {} };
    return std::nullopt;
}

QWidget* placeholderBody()
{
    return new NullStatus(l10n().noData(), new IllustrationView(EmptyIllustration::data));
}

QCoro::Task<> PlanDetailDestination::fallback(QWidget* context, const PlanDetailDestination& destination)
{
    auto pushing = pushPage(context, new CommonScaffold(destination.plan.name, placeholderBody()));
    co_await std::move(pushing);
}

void CustomerServiceDestination::fallback(QWidget* context, const CustomerServiceDestination& destination)
{
    // No chat page to open: a chat page address still opens in the browser.
    const auth::CustomerServiceChoice& choice = destination.choice;
    const QString address = choice.kind == auth::CustomerServiceChoice::Kind::salesmartly ? choice.address
        : choice.kind == auth::CustomerServiceChoice::Kind::chatwoot                      ? choice.host
                                                                                          : QString();
    openExternalLink(context, address);
}

QCoro::Task<> PaymentDestination::fallback(QWidget*, const PaymentDestination&)
{
    co_return;
}

} // namespace karvo
