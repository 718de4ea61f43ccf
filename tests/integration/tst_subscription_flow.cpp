// The main road against the demo service and the stand-in core: sign in, the check downloads
// the account's subscription as profile 999999 and applies it, the core reads it back, a proxy
// is chosen and every proxy is measured. Then the check's branches and the "Renew
// subscription" fallbacks, with the service scripted to fail.

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/debouncer.h"
#include "common/json.h"
#include "common/print.h"
#include "common/yaml_reader.h"
#include "controller/app_controller.h"
#include "controller/delay_tester.h"
#include "controller/global_state.h"
#include "controller/subscription_bootstrap.h"
#include "controller/subscription_profiles.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_service.h"
#include "core_home.h"
#include "core_stack.h"
#include "demo_service.h"
#include "l10n/app_localizations.h"
#include "memory_secret_store.h"
#include "platform/app_path.h"
#include "platform/preferences.h"
#include "platform/service_host.h"
#include "providers/provider_container.h"
#include "scrambled_config.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "test_main.h"
#include "write_faults.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using karvo::test::awaitTask;
using karvo::test::CoreStack;
using karvo::test::MemorySecretStore;
using DemoRule = standin::Rule;

namespace {
constexpr qint64 subscriptionId = SubscriptionProfiles::profileId;
const QString subscribePath = u"/api/v1/client/subscribe"_s;
const QString getSubscribePath = u"/api/v1/user/getSubscribe"_s;
} // namespace

class TestSubscriptionFlow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _home;
    int _run = 0;
    QStringList _log;

    std::unique_ptr<standin::DemoService> _demo;
    std::shared_ptr<MemorySecretStore> _secrets;
    std::unique_ptr<Preferences> _preferences;
    std::unique_ptr<ApiService> _api;

    CoreStack _stack;
    std::unique_ptr<DelayTester> _tester;
    std::unique_ptr<SubscriptionProfiles> _profiles;
    std::unique_ptr<SubscriptionBootstrap> _bootstrap;

    json::Json& subscribe() { return _demo->fixture(u"user"_s)["subscribe"]; }
    QString subscribeUrl() { return QString::fromStdString(subscribe()["subscribe_url"].get<std::string>()); }
    QList<Profile> profiles() const { return _stack.container->database().profiles().value(); }
    std::optional<Profile> stored() const { return getProfile(profiles(), subscriptionId); }

    void signIn()
    {
        awaitTask(_api->login(_demo->demoEmail(), _demo->demoPassword()));
        _demo->clearRequests();
    }

    void check(bool force)
    {
        awaitTask(_bootstrap->checkSubscriptionAndLoadConfig(force), 60'000);
        QVERIFY(!_bootstrap->isChecking());
        QVERIFY(!_bootstrap->isLoading());
    }

    // A profile that is not the subscription, as a user's own import.
    void addOwnProfile(qint64 id, const QString& url)
    {
        Profile own;
        own.id = id;
        own.label = u"own %1"_s.arg(id);
        own.url = url;
        QList<Profile> list = profiles();
        list << own;
        _stack.container->database().profiles().setValue(list);
    }

    std::optional<QString> readBackConfig()
    {
        QFile file(appPath().configFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return standin::decryptConfig(file.readAll());
    }

    MessageData refresh()
    {
        QList<MessageData> messages;
        awaitTask(_profiles->smartImportOrUpdateConfig([&messages](MessageData m) { messages << m; }), 60'000);
        [&] { QCOMPARE(messages.size(), 1); }();
        return messages.value(0);
    }

    bool hasGroup(const QString& name) const
    {
        const QList<Group> groups = _stack.container->app().groups.value();
        return std::any_of(groups.begin(), groups.end(), [&name](const Group& g) { return g.name == name; });
    }

    void verifyNothingSecret(const QString& text)
    {
        QVERIFY2(!text.contains(u"demo-subscription-7d41"_s), qPrintable(text));
        QVERIFY2(!text.contains(u"http"_s), qPrintable(text));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        appPath().setHomeDirOverride(_home.path());
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        QVERIFY(test::writeCoreGeoFiles(_home.path()));
        QDir().mkpath(appPath().profilesPath());
        commonPrint().setAppLogSink([this](const QString& line, LogLevel) { _log << line; });
    }

    void cleanupTestCase() { commonPrint().setAppLogSink({}); }

    void init()
    {
        _log.clear();
        _demo = std::make_unique<standin::DemoService>(QStringLiteral(KARVO_DEMO_FIXTURES));
        QVERIFY(_demo->listen() != 0);
        setSelectedServiceBaseUrl(_demo->apiBaseUrl());
        _secrets = std::make_shared<MemorySecretStore>();
        _preferences = std::make_unique<Preferences>(_home.filePath(u"prefs-%1.json"_s.arg(_run)), _secrets);
        _api = std::make_unique<ApiService>(*_preferences);
        _api->setRetryWait([](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
        _api->updateBaseUrl();

        QFile::remove(appPath().configFilePath());
        QFile::remove(appPath().getProfilePath(subscriptionId));
        _stack.build(_home.filePath(u"core-%1.sock"_s.arg(++_run)), 8s);
        _stack.controller->setHooks(_stack.quietHooks());
        _stack.controller->bind(*_stack.container);
        awaitTask(_stack.controller->_connectCore());
        awaitTask(_stack.controller->_initCore());
        // As at start-up: the configuration in force before anyone signs in.
        QVERIFY(awaitTask(_stack.controller->applyProfile(true)));
        commonPrint().setAppLogSink([this](const QString& line, LogLevel) { _log << line; });

        _tester = std::make_unique<DelayTester>(*_stack.controller);
        _profiles = std::make_unique<SubscriptionProfiles>(*_stack.controller, *_api);
        _bootstrap
            = std::make_unique<SubscriptionBootstrap>(*_stack.controller, *_api, *_profiles, *_tester, accountState());
        accountState().clear();
        accountState().setSubscriptionStatus(SubscriptionStatus::initial());
    }

    void cleanup()
    {
        _bootstrap.reset();
        _stack.stopCore();
        _profiles.reset();
        _tester.reset();
        _stack.release();
        _api.reset();
        _preferences.reset();
        _demo.reset();
    }

    // Signed in, the check downloads profile 999999, applies it and the core reads it back;
    // a proxy is chosen and every proxy ends measured in milliseconds or "Timeout".
    void signInBootstrapApplySelectAndMeasure()
    {
        signIn();
        check(true);

        QCOMPARE(accountState().subscriptionStatus(), SubscriptionStatus::validStatus());
        QVERIFY(accountState().subscribeInfo().has_value());
        const std::optional<Profile> profile = stored();
        QVERIFY(profile);
        QCOMPARE(profile->url, subscribeUrl());
        QCOMPARE(profile->label, u"Karvo Demo"_s);
        QCOMPARE(profile->autoUpdateDuration, std::chrono::microseconds(std::chrono::hours(24)));
        QVERIFY(profile->lastUpdateDate.has_value());
        QCOMPARE(_stack.container->settings().currentProfileId.value(), subscriptionId);
        QCOMPARE(_demo->requestsTo(subscribePath).size(), 1);

        // The debounced apply writes the configuration the core reads back.
        const auto hasGroup = [this](const QString& name) {
            const QList<Group> groups = _stack.container->app().groups.value();
            return std::any_of(groups.begin(), groups.end(), [&name](const Group& g) { return g.name == name; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(hasGroup(u"Proxy"_s), 15'000);
        const std::optional<QString> config = readBackConfig();
        QVERIFY(config);
        QStringList written;
        const json::Json document = parseYaml(config->toUtf8());
        for (const json::Json& proxy : document["proxies"])
            written << QString::fromStdString(proxy["name"].get<std::string>());
        QCOMPARE(written, (QStringList { u"香港 01"_s, u"日本 01"_s, u"美国 01"_s, u"新加坡 01"_s }));
        QStringList names;
        for (const Group& group : _stack.container->app().groups.value())
            names << group.name;
        QVERIFY2(names.contains(u"Proxy"_s) && names.contains(u"Auto"_s), qPrintable(names.join(u',')));

        // Choose a proxy: the core switches, the profile remembers.
        awaitTask(_stack.controller->updateCurrentSelectedMap(u"Proxy"_s, u"日本 01"_s));
        awaitTask(_stack.controller->changeProxy(u"Proxy"_s, u"日本 01"_s));
        awaitTask(_stack.controller->updateGroups());
        QCOMPARE(_stack.controller->getSelectedProxyName(u"Proxy"_s), u"日本 01"_s);

        // The check's own latency run, then one of the group on screen: each proxy ends with
        // a value, the unreachable one with "Timeout".
        QTRY_VERIFY_WITH_TIMEOUT(_log.filter(u"节点延迟测试完成"_s).size() == 1, 30'000);
        QVERIFY(_log.filter(u"准备测试 4 个唯一节点的延迟"_s).size() == 1);
        const Group group = *std::find_if(_stack.container->app().groups.value().begin(),
            _stack.container->app().groups.value().end(), [](const Group& g) { return g.name == u"Proxy"_s; });
        awaitTask(_tester->delayTest(group.all, group.testUrl), 30'000);
        const DelayMap delays = _stack.container->app().delayDataSource.value();
        const QString url = _stack.controller->getRealTestUrl(group.testUrl);
        for (const Proxy& proxy : group.all) {
            const std::optional<int> value = delays.value(url).value(proxy.name);
            QVERIFY2(value && *value != 0, qPrintable(proxy.name));
            if (proxy.name == u"新加坡 01"_s)
                QVERIFY(*value < 0);
            else
                QVERIFY2(*value > 0, qPrintable(proxy.name));
        }

        // No line of the whole road shows the subscription token.
        for (const QString& line : std::as_const(_log))
            QVERIFY2(!line.contains(u"demo-subscription-7d41"_s), qPrintable(line));
    }

    // A profile refreshed an hour ago: a forced check downloads it again, one that is not
    // forced (after a payment) only applies it.
    void freshProfileIsDownloadedOnlyWhenForced()
    {
        signIn();
        check(true);
        QCOMPARE(_demo->requestsTo(subscribePath).size(), 1);
        Profile profile = *stored();
        profile.lastUpdateDate = QDateTime::currentDateTime().addSecs(-3600);
        _stack.container->database().profiles().setValue({ profile });

        _bootstrap->onPaymentSuccess();
        QTRY_VERIFY_WITH_TIMEOUT(!_bootstrap->isChecking(), 30'000);
        QCOMPARE(_demo->requestsTo(subscribePath).size(), 1);
        QCOMPARE(_demo->requestsTo(getSubscribePath).size(), 2);

        check(true);
        QCOMPARE(_demo->requestsTo(subscribePath).size(), 2);
        // A day old counts as due without forcing.
        profile = *stored();
        profile.lastUpdateDate = QDateTime::currentDateTime().addSecs(-24 * 3600);
        _stack.container->database().profiles().setValue({ profile });
        _bootstrap->onPaymentSuccess();
        QTRY_VERIFY_WITH_TIMEOUT(!_bootstrap->isChecking(), 30'000);
        QCOMPARE(_demo->requestsTo(subscribePath).size(), 3);
    }

    // A damaged subscription profile: the setup keeps a copy of it beside it, downloads it
    // again and sets the new one up; the user is told once, by the profile's name.
    void damagedProfileIsKeptAndDownloadedAgain_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::newRow("not UTF-8") << QByteArray("proxies:\n  - name: \"\xff\xfe\x80\"\n    type: ss\n");
        QTest::newRow("YAML that does not parse") << QByteArray("proxies: [\n  {name: a, server: [b}\n\"unclosed\n");
    }

    void damagedProfileIsKeptAndDownloadedAgain()
    {
        QFETCH(QByteArray, damaged);
        signIn();
        check(true);
        QTRY_VERIFY_WITH_TIMEOUT(hasGroup(u"Proxy"_s), 15'000);
        const QString path = appPath().getProfilePath(subscriptionId);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged);
        }
        QVERIFY(profileFileDamage(path).has_value());
        const qsizetype downloads = _demo->requestsTo(subscribePath).size();
        _log.clear();

        QVERIFY(awaitTask(_stack.controller->applyProfile(true), 30'000));
        QCOMPARE(_demo->requestsTo(subscribePath).size(), downloads + 1);
        const QStringList copies = QDir(appPath().profilesPath()).entryList({ u"999999.yaml.damaged-*"_s });
        QCOMPARE(copies.size(), 1);
        QFile copy(appPath().profilesPath() + u'/' + copies.first());
        const auto removeCopy = qScopeGuard([&copy] { copy.remove(); });
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), damaged);
        QVERIFY(!profileFileDamage(path).has_value());
        QCOMPARE(_log.filter(u"tip: The profile Karvo Demo is damaged. A copy was kept at "_s).size(), 1);
        const std::optional<QString> config = readBackConfig();
        QVERIFY(config && config->contains(u"日本 01"_s));
        QVERIFY(hasGroup(u"Proxy"_s));
    }

    // After a start whose setup failed (the core was never set up), the subscription the check
    // downloads is set up at once, not only at the next start of the proxy.
    void downloadAfterAFailedStartIsSetUp()
    {
        _stack.state->lastSetupState.reset();
        _stack.container->app().init.setValue(true);
        signIn();
        check(true);
        QTRY_VERIFY_WITH_TIMEOUT(hasGroup(u"Proxy"_s), 15'000);
        QVERIFY(_stack.state->lastSetupState && _stack.state->lastSetupState->profileId == subscriptionId);
    }

    // What the service says about the plan decides the status; an unusable plan removes the
    // subscription profile and leaves the user's own profiles alone.
    void planStatusAndCleanup_data()
    {
        QTest::addColumn<qint64>("planId");
        QTest::addColumn<qint64>("expiredAt");
        QTest::addColumn<QString>("message");
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QTest::newRow("expired") << qint64(2) << now - 3600
                                 << u"Your subscription package has expired, please renew after use"_s;
        QTest::newRow("no plan") << qint64(
            0) << now + 86400 << u"You currently do not have a valid subscription package, please purchase after use"_s;
    }

    void planStatusAndCleanup()
    {
        QFETCH(qint64, planId);
        QFETCH(qint64, expiredAt);
        QFETCH(QString, message);
        signIn();
        check(true);
        QVERIFY(stored());
        addOwnProfile(5, u"https://example.invalid/own.yaml"_s);

        subscribe()["plan"]["id"] = planId;
        subscribe()["expired_at"] = expiredAt;
        check(true);
        QCOMPARE(accountState().subscriptionStatus(), SubscriptionStatus::invalid(message));
        QVERIFY(!stored());
        QVERIFY(getProfile(profiles(), 5).has_value());
    }

    void noTokenAsksNothing()
    {
        check(true);
        QCOMPARE(accountState().subscriptionStatus(), SubscriptionStatus::invalid(u"Please login first"_s));
        QVERIFY(_demo->requests().isEmpty());
    }

    void failedFetchPublishesCheckError()
    {
        signIn();
        _demo->addRule(DemoRule { "GET", getSubscribePath, 500, QByteArray("oops"), "text/plain" });
        check(true);
        QCOMPARE(accountState().subscriptionStatus(), SubscriptionStatus::invalid(u"Check error"_s));
        QVERIFY(!stored());
    }

    // The usable plan without an address: nothing is downloaded or applied.
    void planWithoutAddressAppliesNothing()
    {
        signIn();
        subscribe()["subscribe_url"] = "";
        check(true);
        QCOMPARE(accountState().subscriptionStatus(), SubscriptionStatus::validStatus());
        QVERIFY(_demo->requestsTo(subscribePath).isEmpty());
        QVERIFY(!stored());
        QVERIFY(!_stack.container->settings().currentProfileId.value());
    }

    // The address fails once; the same path on the selected service host works, and the
    // profile keeps that address.
    void failingAddressFallsBackToSelectedHost()
    {
        signIn();
        // The service hands out its address under another host name than the one selected.
        const QString original = subscribeUrl();
        QString elsewhere = original;
        elsewhere.replace(u"127.0.0.1"_s, u"localhost"_s);
        subscribe()["subscribe_url"] = elsewhere.toStdString();
        _demo->addRule(DemoRule { "GET", subscribePath, 502, QByteArray("down"), "text/plain", 0, false, false, 1 });
        check(true);
        QVERIFY(stored());
        QCOMPARE(stored()->url, original);
        QCOMPARE(_demo->requestsTo(subscribePath).size(), 2);
        QCOMPARE(_log.filter(u"[订阅更新] 原始URL加载失败: "_s).size(), 1);
    }

    // The check is serialised: a forced request during a check runs once after it, requests
    // that are not forced are dropped.
    void checksRunOneAtATime()
    {
        signIn();
        _demo->addRule(
            DemoRule { "GET", getSubscribePath, 200, std::nullopt, "application/json", 300, false, false, 1 });
        auto first = _bootstrap->checkSubscriptionAndLoadConfig(true);
        auto dropped = _bootstrap->checkSubscriptionAndLoadConfig(false);
        auto second = _bootstrap->checkSubscriptionAndLoadConfig(true);
        auto third = _bootstrap->checkSubscriptionAndLoadConfig(true);
        awaitTask(std::move(first), 60'000);
        awaitTask(std::move(dropped), 60'000);
        awaitTask(std::move(second), 60'000);
        awaitTask(std::move(third), 60'000);
        QCOMPARE(_demo->requestsTo(getSubscribePath).size(), 2);
    }

    // "Renew subscription": import, then refresh; with the service unreachable the stored
    // profile is downloaded again; with everything down one error line, nothing secret in it.
    void refreshImportsUpdatesAndFallsBack()
    {
        signIn();
        MessageData message = refresh();
        QCOMPARE(message, (MessageData { u"Node subscription updated successfully"_s, MessageData::success }));
        QVERIFY(stored());
        QCOMPARE(_stack.container->settings().currentProfileId.value(), subscriptionId);

        message = refresh();
        QCOMPARE(message.kind, int(MessageData::success));
        QCOMPARE(_demo->requestsTo(subscribePath).size(), 2);

        _demo->addRule(DemoRule { "GET", getSubscribePath, 0, std::nullopt, "", 0, false, true, 0 });
        const QDateTime before = *stored()->lastUpdateDate;
        QTest::qWait(20);
        message = refresh();
        QCOMPARE(message,
            (MessageData { u"Updated with the local configuration (network request failed)"_s, MessageData::success }));
        QVERIFY(*stored()->lastUpdateDate > before);

        _demo->addRule(DemoRule { "GET", subscribePath, 503, QByteArray("down"), "text/plain" });
        message = refresh();
        QCOMPARE(message.kind, int(MessageData::error));
        QVERIFY2(message.text.startsWith(u"Failed to get subscription info: "_s), qPrintable(message.text));
        QVERIFY2(message.text.contains(u"; updating with the local configuration also failed: "_s),
            qPrintable(message.text));
        QVERIFY(!message.text.contains(u"Exception: "_s));
        verifyNothingSecret(message.text);
    }

    void refreshWithoutAddressOrProfile()
    {
        signIn();
        subscribe()["subscribe_url"] = "";
        QCOMPARE(refresh(), (MessageData { u"No found subscription"_s, MessageData::error }));
        QVERIFY(!stored());

        subscribe()["subscribe_url"] = (_demo->apiBaseUrl() + u"/client/subscribe?token=wrong"_s).toStdString();
        MessageData message = refresh();
        QCOMPARE(message,
            (MessageData {
                u"Failed to import the configuration: Exception: Cannot get config, please check your network"_s,
                MessageData::error }));

        _demo->addRule(DemoRule { "GET", getSubscribePath, 0, std::nullopt, "", 0, false, true, 0 });
        message = refresh();
        QCOMPARE(message.kind, int(MessageData::error));
        QVERIFY2(message.text.startsWith(u"Failed to get subscription info: "_s), qPrintable(message.text));
        QVERIFY(!message.text.contains(u"local configuration"_s));
    }

    void refreshOfStoredProfileFailsEverywhere()
    {
        signIn();
        QCOMPARE(refresh().kind, int(MessageData::success));
        _demo->addRule(DemoRule { "GET", subscribePath, 500, QByteArray("no"), "text/plain" });
        QCOMPARE(refresh(),
            (MessageData {
                u"Failed to update the configuration: Exception: Cannot get config, please try again later"_s,
                MessageData::error }));

        AppLocalizations::load(Locale::fromTag(u"zh_CN"_s));
        const auto english = qScopeGuard([] { AppLocalizations::load(Locale::fromTag(u"en"_s)); });
        QCOMPARE(
            refresh(), (MessageData { u"更新配置失败: Exception: 无法获取配置，请稍后再试"_s, MessageData::error }));
    }

    // "Renew subscription" on a full disk: the profile the user has stays whole and the screen
    // says why it was not renewed, not that it was.
    void renewOnAFullDiskKeepsTheProfile()
    {
        signIn();
        QCOMPARE(refresh().kind, int(MessageData::success));
        const QString path = appPath().getProfilePath(subscriptionId);
        const QByteArray before = test::fileBytes(path);
        QVERIFY(!before.isEmpty());
        const QDateTime updated = *stored()->lastUpdateDate;

        MessageData message;
        {
            const test::FileSizeLimit limit(64);
            message = refresh();
        }
        QCOMPARE(message,
            (MessageData {
                u"Failed to update the configuration: Could not save %1.yaml: the disk is full"_s.arg(subscriptionId),
                MessageData::error }));
        QCOMPARE(test::fileBytes(path), before);
        QCOMPARE(*stored()->lastUpdateDate, updated);
    }
};

KARVO_TEST_MAIN(TestSubscriptionFlow)
#include "tst_subscription_flow.moc"
