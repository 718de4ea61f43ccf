// The account pages (sign-in, registration, password reset, change password) against an
// in-process demo service, in their usual states: ready, host search failing with its retry
// countdown, a failed sign-in, and the appearance menu and colour dialog open.

#include <QAbstractButton>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>

#include "common/task.h"
#include "controller/app_controller.h"
#include "demo_service.h"
#include "gallery_registry.h"
#include "l10n/app_localizations.h"
#include "platform/preferences.h"
#include "platform/service_host.h"
#include "providers/provider_container.h"
#include "service/api_service.h"
#include "service/config_service.h"
#include "service/service_settings.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/destinations.h"
#include "ui/pages/login/auth_field.h"
#include "ui/pages/login/change_password_page.h"
#include "ui/pages/login/login_header.h"
#include "ui/pages/login/login_page.h"
#include "ui/pages/login/register_page.h"
#include "ui/pages/login/reset_password_page.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

// Secrets kept in memory only: the gallery never touches the real keychain.
class MemorySecrets final : public SecretStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (!_values.contains(key))
            co_return std::nullopt;
        co_return _values.value(key);
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        _values.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        _values.remove(key);
        co_return true;
    }

private:
    QMap<QString, QString> _values;
};

// One demo service and one set of services for every account page of the gallery.
struct AuthDemo
{
    QTemporaryDir home;
    standin::DemoService demo { QStringLiteral(KARVO_DEMO_FIXTURES) };
    Preferences preferences { home.filePath(u"prefs.json"_s), std::make_shared<MemorySecrets>() };
    ApiService api { preferences };
    ConfigService config { api };
    ProviderContainer container;

    AuthDemo()
    {
        demo.listen();
        setServiceSettings(ServiceSettings::forBase(demo.baseUrl()));
        if (!appController().isBound())
            appController().bind(container);
    }

    static AuthDemo& instance()
    {
        static AuthDemo d;
        return d;
    }

    LoginController::Services services()
    {
        LoginController::Services s;
        s.api = &api;
        s.config = &config;
        s.preferences = &preferences;
        s.afterSignIn = [] {};
        return s;
    }

    // A found host, or none at all (every configuration names hosts that do not answer).
    void hostsUp(bool up)
    {
        demo.reset();
        if (!up)
            demo.fixture(u"remote_config"_s)["hosts"] = json::Json::array();
        setSelectedServiceBaseUrl(std::nullopt);
        api.updateBaseUrl();
    }
};

LoginPage* signInPage(bool hostsUp)
{
    AuthDemo& d = AuthDemo::instance();
    d.hostsUp(hostsUp);
    auto* page = new LoginPage(d.services(), true);
    destinations().provide<SignedInDestination>([](QWidget*, const SignedInDestination&) {});
    return page;
}

void fill(AuthField& field, const QString& text)
{
    field.setText(text);
    Q_EMIT field.textEdited(text);
}

QAbstractButton* buttonWithTooltip(QWidget* page, const QString& tooltip)
{
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
        if (b->toolTip() == tooltip)
            return b;
    }
    return nullptr;
}

const bool loginRegistered = [] {
    gallery::add(
        u"70-login"_s, u"Sign-in"_s, [] { return signInPage(true); },
        [](QWidget* widget) {
            auto* page = static_cast<LoginPage*>(widget);
            fill(page->emailField(), u"demo@karvo.test"_s);
            fill(page->passwordField(), u"karvo-demo-2024"_s);
            page->controller().setRememberAccountOption(true);
        });
    gallery::add(u"71-login-retry"_s, u"Sign-in: no host"_s, [] { return signInPage(false); });
    gallery::add(
        u"72-login-failed"_s, u"Sign-in: refused"_s, [] { return signInPage(true); },
        [](QWidget* widget) {
            auto* page = static_cast<LoginPage*>(widget);
            fill(page->emailField(), u"demo@karvo.test"_s);
            fill(page->passwordField(), u"wrong"_s);
            gallery::after(150, page, [page] { runDetached(page->controller().login(), u"login"_s); });
        });
    gallery::add(
        u"73-login-theme-menu"_s, u"Sign-in: appearance menu"_s, [] { return signInPage(true); },
        [](QWidget* widget) {
            if (QAbstractButton* b = buttonWithTooltip(widget, l10n().themeMode()))
                b->click();
        });
    gallery::add(
        u"74-login-colors"_s, u"Sign-in: colour dialog"_s, [] { return signInPage(true); },
        [](QWidget* widget) { showColorPicker(widget); });
    gallery::add(u"75-register"_s, u"Registration"_s, [] {
        AuthDemo& d = AuthDemo::instance();
        d.hostsUp(true);
        setSelectedServiceBaseUrl(d.demo.apiBaseUrl());
        d.api.updateBaseUrl();
        return new RegisterPage(d.services(), true);
    });
    gallery::add(u"76-reset-password"_s, u"Password reset"_s, [] {
        AuthDemo& d = AuthDemo::instance();
        return new ResetPasswordPage(d.services());
    });
    gallery::add(u"77-change-password"_s, u"Change password"_s, [] {
        AuthDemo& d = AuthDemo::instance();
        return new ChangePasswordPage(d.services());
    });
    return true;
}();

} // namespace
