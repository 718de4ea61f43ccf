#include "ui/pages/profile/profile_pages.h"

#include <map>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/extend.h"
#include "ui/pages/profile/profile_fragment.h"
#include "ui/shell/navigation.h"
#include "ui/shell/routes.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/null_status.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

PlanDetailPresenter& planDetailPresenter()
{
    static PlanDetailPresenter presenter;
    return presenter;
}

std::map<SupportEntry, SupportPageBuilder>& supportPages()
{
    static std::map<SupportEntry, SupportPageBuilder> pages;
    return pages;
}

ChatPageBuilder& chatPageBuilder()
{
    static ChatPageBuilder builder;
    return builder;
}

std::function<void()>& signedOutNavigator()
{
    static std::function<void()> navigate;
    return navigate;
}

} // namespace

void registerProfilePages()
{
    navigation().setPageBuilder(
        PageLabel::profile, [](QWidget* parent) -> QWidget* { return new ProfileFragment({}, parent); });
    setSignedOutNavigator([] { AppRoutes::replaceAllWithNamed(u"/login"_s); });
}

void setPlanDetailPresenter(PlanDetailPresenter presenter)
{
    planDetailPresenter() = std::move(presenter);
}

QCoro::Task<> presentPlanDetail(QWidget* context, Plan plan)
{
    if (planDetailPresenter()) {
        auto presenting = planDetailPresenter()(context, std::move(plan));
        co_await std::move(presenting);
        co_return;
    }
    auto pushing = pushPage(context, new CommonScaffold(plan.name, placeholderBody()));
    co_await std::move(pushing);
}

void setSupportPage(SupportEntry entry, SupportPageBuilder builder)
{
    supportPages()[entry] = std::move(builder);
}

std::optional<SupportPage> buildSupportPage(SupportEntry entry)
{
    const auto found = supportPages().find(entry);
    if (found != supportPages().end() && found->second)
        return found->second();
    // Pages the application already knows by route or as the tools hub.
    if (entry == SupportEntry::changePassword && AppRoutes::hasRoute(u"/change_password"_s))
        return SupportPage { AppRoutes::build(u"/change_password"_s), {} };
    if (entry == SupportEntry::tools && navigation().toolsBuilder())
        return SupportPage { navigation().toolsBuilder()(nullptr), {} };
    return std::nullopt;
}

void setChatPageBuilder(ChatPageBuilder builder)
{
    chatPageBuilder() = std::move(builder);
}

QWidget* buildChatPage(
    const ChatChoice& choice, const std::optional<UserInfo>& user, const std::optional<SubscribeInfo>& subscription)
{
    return chatPageBuilder() ? chatPageBuilder()(choice, user, subscription) : nullptr;
}

QWidget* placeholderBody()
{
    return new NullStatus(l10n().noData(), new IllustrationView(EmptyIllustration::data));
}

void setSignedOutNavigator(std::function<void()> navigate)
{
    signedOutNavigator() = std::move(navigate);
}

void navigateToSignIn()
{
    if (signedOutNavigator())
        signedOutNavigator()();
}

} // namespace karvo
