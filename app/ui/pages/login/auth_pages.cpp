#include "ui/pages/login/auth_pages.h"

#include <QString>

#include "common/print.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "providers/provider_container.h"
#include "ui/navigation/navigator.h"
#include "ui/pages/login/change_password_page.h"
#include "ui/pages/login/login_page.h"
#include "ui/pages/login/register_page.h"
#include "ui/pages/login/reset_password_page.h"
// The shell's route table is landing separately; until it is there the account pages push
// each other directly and cannot leave for the home page.
#if __has_include("ui/navigation/routes.h")
#include "ui/navigation/routes.h"
#define KARVO_AUTH_ROUTES 1
#endif

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

QWidget* buildAuthPage(const QString& route)
{
    if (route == u"/register"_s)
        return new RegisterPage;
    if (route == u"/reset_password"_s)
        return new ResetPasswordPage;
    if (route == u"/change_password"_s)
        return new ChangePasswordPage;
    return new LoginPage;
}

} // namespace

void registerLoginPages()
{
#ifdef KARVO_AUTH_ROUTES
    AppRoutes::registerRoute(u"/"_s, [] { return new LoginPage; });
    AppRoutes::registerRoute(u"/login"_s, [] { return new LoginPage; });
    AppRoutes::registerRoute(u"/register"_s, [] { return new RegisterPage; });
    AppRoutes::registerRoute(u"/reset_password"_s, [] { return new ResetPasswordPage; });
    AppRoutes::registerRoute(u"/change_password"_s, [] { return new ChangePasswordPage; });
#endif
}

void afterSignIn()
{
    AppController& controller = appController();
    if (!controller.isBound())
        return;
    controller.updateTray();
    const QList<NavigationItem> items = controller.ref().derived().navigationItemsState().value().value;
    const bool hasDashboard = std::any_of(
        items.begin(), items.end(), [](const NavigationItem& i) { return i.label == PageLabel::dashboard; });
    if (hasDashboard)
        controller.toPage(PageLabel::dashboard);
}

void goHome(QWidget*)
{
#ifdef KARVO_AUTH_ROUTES
    if (AppRoutes::replaceAllWithNamed(u"/home"_s))
        return;
#endif
    commonPrint().log(u"the home page is not registered"_s, LogLevel::warning);
}

void pushAuthPage(QWidget* context, const QString& route)
{
#ifdef KARVO_AUTH_ROUTES
    if (AppRoutes::pushNamed(context, route))
        return;
#endif
    if (Navigator* navigator = Navigator::of(context))
        runDetached(navigator->push(buildAuthPage(route)), u"push "_s + route);
}

void backToSignIn(QWidget*)
{
#ifdef KARVO_AUTH_ROUTES
    if (AppRoutes::replaceAllWithNamed(u"/"_s))
        return;
#endif
    if (Navigator* navigator = Navigator::root()) {
        while (navigator->canPop())
            navigator->pop();
        navigator->setRootPage(buildAuthPage(u"/"_s));
    }
}

} // namespace karvo
