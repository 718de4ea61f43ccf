#pragma once

#include <QFile>

#include "common/clock.h"
#include "common/json.h"
#include "controller/login_controller.h"
#include "service/account_state.h"
#include "service/config_service.h"
#include "service/service_settings.h"
#include "service_test_rig.h"

namespace karvo::test {

// The demo service as the only service host and discovery source, a discovery client of its
// own, a clock moved by hand, and the sign-in's services over them.
struct LoginRig : ServiceRig
{
    ManualClock clock;
    std::unique_ptr<ConfigService> config;
    int afterSignInCalls = 0;

    LoginRig()
    {
        setServiceSettings(ServiceSettings::forBase(demo.baseUrl()));
        config = std::make_unique<ConfigService>(*api);
    }

    LoginController::Services services()
    {
        LoginController::Services s;
        s.api = api.get();
        s.config = config.get();
        s.preferences = preferences.get();
        s.clock = &clock;
        s.afterSignIn = [this] { ++afterSignInCalls; };
        return s;
    }

    // No host selected yet: the sign-in has to search for one.
    void forgetHost()
    {
        setSelectedServiceBaseUrl(std::nullopt);
        api->updateBaseUrl();
    }

    // Every remote configuration names no host that answers.
    void noLiveHost() { demo.fixture(QStringLiteral("remote_config"))["hosts"] = json::Json::array(); }

    void saveSignIn(bool autoLogin, const QString& email, const QString& password, bool withToken)
    {
        run(preferences->setBool(QStringLiteral("autoLogin"), autoLogin));
        run(preferences->setBool(QStringLiteral("rememberAccount"), !autoLogin));
        run(preferences->setBool(QStringLiteral("hasLoggedInBefore"), true));
        run(preferences->setString(QStringLiteral("email"), email));
        run(preferences->setString(QStringLiteral("password"), password));
        if (withToken)
            run(preferences->setString(QStringLiteral("auth_token"), demo.demoToken()));
    }

    QByteArray preferencesFile() const
    {
        QFile file(home.filePath(QStringLiteral("prefs.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::optional<bool> boolPreference(const QString& key) { return run(preferences->getBool(key)); }
    QString stringPreference(const QString& key) { return run(preferences->getString(key)).value_or(QString()); }
};

} // namespace karvo::test
