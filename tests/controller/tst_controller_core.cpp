#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/debouncer.h"
#include "common/json.h"
#include "common/print.h"
#include "common/task.h"
#include "common/yaml_reader.h"
#include "controller/app_controller.h"
#include "controller_fixtures.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "controller/core_manager.h"
#include "core/core_service.h"
#include "core_stack.h"
#include "fake_messages.h"
#include "fake_shell.h"
#include "l10n/app_localizations.h"
#include "pipeline/script_engine.h"
#include "platform/app_path.h"
#include "providers/provider_container.h"
#include "scrambled_config.h"
#include "test_main.h"
#include "write_faults.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using karvo::test::awaitTask;
using karvo::test::CoreStack;

namespace {
constexpr qint64 profileId = 1;
constexpr qint64 scriptId = 7;

QStringList keysOf(const json::Json& map)
{
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}
} // namespace

class TestControllerCore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _home;
    QTcpServer _fast;
    QTcpServer _slow;
    int _run = 0;

    CoreStack _stack;
    std::shared_ptr<FakeMessages> _messages;

    MemoryDatabaseSource& memory() { return dynamic_cast<MemoryDatabaseSource&>(_stack.container->database()); }

    void useProfile(std::optional<QString> script)
    {
        Profile profile;
        profile.id = profileId;
        profile.label = u"local"_s;
        if (script) {
            Script record;
            record.id = scriptId;
            record.label = u"override"_s;
            QFile file(appPath().getScriptPath(scriptId));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(script->toUtf8());
            memory().setScripts({ record });
            profile.overwriteType = OverwriteType::script;
            profile.scriptId = scriptId;
        }
        _stack.container->database().profiles().setValue({ profile });
        _stack.container->settings().currentProfileId.setValue(profileId);
    }

    // Makes `yaml` the current profile, under its own id.
    void useProfileText(qint64 id, const QByteArray& yaml)
    {
        QFile file(appPath().getProfilePath(id));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(yaml);
        file.close();
        Profile profile;
        profile.id = id;
        profile.label = u"profile %1"_s.arg(id);
        _stack.container->database().profiles().setValue({ profile });
        _stack.container->settings().currentProfileId.setValue(id);
    }

    // Applies the current profile through the stand-in core and reads back what was written.
    void applyAndReadBack(json::Json& config)
    {
        _stack.controller->bind(*_stack.container);
        awaitTask(_stack.controller->_connectCore());
        awaitTask(_stack.controller->_initCore());
        QVERIFY2(awaitTask(_stack.controller->applyProfile(true)), qPrintable(_messages->notifiers.join(u'|')));
        QFile file(appPath().configFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<QString> clear = standin::decryptConfig(file.readAll());
        QVERIFY(clear);
        config = parseYaml(clear->toUtf8());
    }

    QStringList groupNames() const
    {
        QStringList names;
        for (const Group& group : _stack.container->app().groups.value())
            names << group.name;
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        appPath().setHomeDirOverride(_home.path());
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        QVERIFY(_fast.listen(QHostAddress::LocalHost));
        QVERIFY(_slow.listen(QHostAddress::LocalHost));
        QVERIFY(writeControllerHome(_home.path(), profileId, _fast.serverPort(), _slow.serverPort()));
    }

    void init()
    {
        qunsetenv("KARVO_CORE_FAULTS");
        QFile::remove(appPath().configFilePath());
        _stack.build(_home.filePath(u"core-%1.sock"_s.arg(++_run)), 5s);
        _messages = std::make_shared<FakeMessages>();
        _stack.state->setMessages(_messages);
        ControllerHooks hooks;
        hooks.exitApp = []() -> QCoro::Task<> { co_return; };
        _stack.controller->setHooks(hooks);
    }

    void cleanup() { _stack.tearDown(); }

    // The controller is a process-wide service and outlives the run's state: once unbound, the
    // application's log lines and the profile writes no longer reach the state about to go.
    void unboundControllerLeavesTheStateAlone()
    {
        useProfile(std::nullopt);
        awaitTask(_stack.controller->attach(*_stack.container));
        const auto lines = [this] { return _stack.container->app().logs.value().list().size(); };
        const qsizetype before = lines();
        commonPrint().log(u"while bound"_s);
        QCOMPARE(lines(), before + 1);

        _stack.controller->unbind();
        QVERIFY(!_stack.controller->isBound());
        commonPrint().log(u"after unbinding"_s);
        QCOMPARE(lines(), before + 1);
        QVERIFY_THROWS_EXCEPTION(KarvoError, _stack.controller->ref());
    }

    void applyStartTasksStop()
    {
        useProfile(std::nullopt);
        awaitTask(_stack.controller->attach(*_stack.container));
        AppProviders& app = _stack.container->app();
        QCOMPARE(app.coreStatus.value(), CoreStatus::connected);
        QVERIFY(app.init.value());

        // Applied at start-up without starting: written scrambled, owner-only, read back by
        // the core, whose groups now show.
        QFile config(appPath().configFilePath());
        QVERIFY(config.open(QIODevice::ReadOnly));
        const QByteArray scrambled = config.readAll();
        QVERIFY(!scrambled.contains("fast-node"));
        QVERIFY(!scrambled.contains("s3cret"));
        const std::optional<QString> clear = standin::decryptConfig(scrambled);
        QVERIFY(clear && clear->contains(u"fast-node"_s));
        QCOMPARE(config.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY2(groupNames().contains(u"Proxy"_s), qPrintable(groupNames().join(u',')));
        QVERIFY(!_stack.state->isStart());
        QVERIFY(_stack.state->lastSetupState.has_value());

        // Start: the listener is on and the one-second tasks sample traffic and run time.
        QVERIFY(awaitTask(_stack.controller->updateStatus(true)));
        QVERIFY(_stack.state->startTime().has_value());
        QVERIFY(app.runTime.value().has_value());
        QCOMPARE(app.traffics.value().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(app.traffics.value().size(), 2, 3000);
        QVERIFY(_stack.state->isUpdateTimerPending() || _stack.state->isUpdateRunning());

        // Stop: the loop ends and the figures are reset.
        const int checks = app.checkIpNum.value();
        QVERIFY(awaitTask(_stack.controller->updateStatus(false)));
        QVERIFY(!_stack.state->startTime());
        QVERIFY(!app.runTime.value());
        QCOMPARE(app.traffics.value().size(), 0);
        QVERIFY(!_stack.state->isUpdateTimerPending());
        QCOMPARE(app.checkIpNum.value(), checks + 1);
        QTest::qWait(1200); // no run comes after the stop
        QCOMPARE(app.traffics.value().size(), 0);
    }

    // A start by the user whose configuration cannot be written stops again once that apply has
    // failed: it does not stay started as if connected, and the failure is said. Once the file
    // can be written, the next start stays.
    void aStartWhoseConfigurationIsNotWrittenStopsAgain()
    {
        useProfile(std::nullopt);
        awaitTask(_stack.controller->attach(*_stack.container));
        AppProviders& app = _stack.container->app();
        // A folder in its place: the file cannot be replaced.
        QVERIFY(QFile::remove(appPath().configFilePath()));
        QVERIFY(QDir().mkpath(appPath().configFilePath()));
        auto unblock = qScopeGuard([] { QDir(appPath().configFilePath()).removeRecursively(); });
        _messages->notifiers.clear();

        QVERIFY(awaitTask(_stack.controller->updateStatus(true)));
        QVERIFY(app.runTime.value());
        QTRY_VERIFY_WITH_TIMEOUT(!app.runTime.value(), 5000);
        QVERIFY(!_stack.state->isStart());
        QCOMPARE(_messages->notifiers.size(), 1);
        QVERIFY2(_messages->notifiers.first().contains(u"Could not save config.yaml"_s),
            qPrintable(_messages->notifiers.first()));

        unblock.dismiss();
        QVERIFY(QDir(appPath().configFilePath()).removeRecursively());
        QVERIFY(awaitTask(_stack.controller->updateStatus(true)));
        // The first apply to end on this core decides, whichever asked for it.
        QVERIFY(awaitTask(_stack.controller->applyProfile(true)));
        QVERIFY(app.runTime.value());
        QCOMPARE(_messages->notifiers.size(), 1);
    }

    // With the window hidden in the tray, or on a page that shows no speeds, the one-second
    // tasks run once and then wait: the core is asked for its traffic, and the run time counts,
    // only while the tray's title shows the speeds, or the dashboard is on screen.
    void hiddenWindowAsksNoTraffic()
    {
        useProfile(std::nullopt);
        auto window = std::make_shared<FakeWindow>();
        shell().setWindow(window);
        const auto restore = qScopeGuard([] { shell().setWindow(std::make_shared<PlaceholderWindow>()); });
        awaitTask(_stack.controller->attach(*_stack.container));
        AppProviders& app = _stack.container->app();

        awaitTask(window->hide());
        QVERIFY(awaitTask(_stack.controller->updateStatus(true)));
        QTRY_VERIFY(_stack.state->isUpdateParked());
        QVERIFY(!_stack.state->isUpdateTimerPending());
        QVERIFY(app.runTime.value());
        QCOMPARE(app.traffics.value().size(), 0);

        AppSettingProps speedsInTray = _stack.container->settings().appSetting.value();
        speedsInTray.showTrayTitle = true;
        _stack.container->settings().appSetting.setValue(speedsInTray);
        QTRY_COMPARE_WITH_TIMEOUT(app.traffics.value().size(), 1, 5000);
        QVERIFY(!_stack.state->isUpdateParked());

        speedsInTray.showTrayTitle = false;
        _stack.container->settings().appSetting.setValue(speedsInTray);
        QTRY_VERIFY_WITH_TIMEOUT(_stack.state->isUpdateParked(), 5000);
        const int traffics = int(app.traffics.value().size());
        window->shown = true;
        _stack.controller->windowShown();
        QTRY_VERIFY_WITH_TIMEOUT(app.traffics.value().size() >= traffics + 2, 5000);
        QVERIFY(!_stack.state->isUpdateParked());

        // Another page: the loop waits again, until the dashboard is back.
        app.currentPageLabel.setValue(PageLabel::proxies);
        QTRY_VERIFY_WITH_TIMEOUT(_stack.state->isUpdateParked(), 5000);
        const int onProxies = int(app.traffics.value().size());
        app.currentPageLabel.setValue(PageLabel::dashboard);
        QTRY_VERIFY_WITH_TIMEOUT(app.traffics.value().size() > onProxies, 5000);
        QVERIFY(!_stack.state->isUpdateParked());
        QVERIFY(awaitTask(_stack.controller->updateStatus(false)));
        QVERIFY(!_stack.state->isUpdateParked());
    }

    void autoRunStartsAtStartUp()
    {
        useProfile(std::nullopt);
        AppSettingProps settings;
        settings.autoRun = true;
        _stack.container->settings().appSetting.setValue(settings);
        awaitTask(_stack.controller->attach(*_stack.container));
        QVERIFY(!_stack.state->needInitStatus);
        QTRY_VERIFY(_stack.state->isStart());
        QTRY_VERIFY(_stack.container->app().runTime.value().has_value());
    }

    void applyOutcome_data()
    {
        QTest::addColumn<QString>("script"); // empty: no override script
        QTest::addColumn<QByteArray>("faults");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QString>("notifier"); // beginning of the one shown; empty: none
        QTest::addColumn<QString>("group");

        QTest::newRow("script applied") << QString::fromUtf8(renamingScript) << QByteArray() << true << QString()
                                        << u"Scripted"_s;
        QTest::newRow("script throws") << QString::fromUtf8(throwingScript) << QByteArray() << false
                                       << u"ERROR: Error: script broke"_s << QString();
        QTest::newRow("script loops") << QString::fromUtf8(loopingScript) << QByteArray() << false
                                      << u"ERROR: the script did not finish"_s << QString();
        QTest::newRow("core refuses") << QString()
                                      << QByteArray("{\"setupConfig\":{\"data\":\"proxy group Proxy is broken\"}}")
                                      << false << u"proxy group Proxy is broken"_s << QString();
        QTest::newRow("configuration file error stays quiet")
            << QString() << QByteArray("{\"setupConfig\":{\"data\":\"YAML: Unmarshal errors\"}}") << true << QString()
            << QString();
    }

    void applyOutcome()
    {
        QFETCH(QString, script);
        QFETCH(QByteArray, faults);
        QFETCH(bool, applied);
        QFETCH(QString, notifier);
        QFETCH(QString, group);

        if (!faults.isEmpty()) {
            const QString path = _home.filePath(u"faults.json"_s);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(faults);
            file.close();
            qputenv("KARVO_CORE_FAULTS", path.toUtf8());
        }
        // Only the looping script is meant to run out of time; on a loaded machine the others
        // may need far more than that short limit to finish.
        const bool looping = script == QString::fromUtf8(loopingScript);
        _stack.state->scriptEngine().setTimeLimit(looping ? 300ms : ScriptEngine::defaultTimeLimit);
        useProfile(script.isEmpty() ? std::nullopt : std::optional<QString>(script));
        _stack.controller->bind(*_stack.container);
        awaitTask(_stack.controller->_connectCore());
        awaitTask(_stack.controller->_initCore());

        QCOMPARE(awaitTask(_stack.controller->applyProfile(true)), applied);
        if (notifier.isEmpty()) {
            QVERIFY2(_messages->notifiers.isEmpty(), qPrintable(_messages->notifiers.join(u'|')));
        } else {
            QCOMPARE(_messages->notifiers.size(), 1);
            QVERIFY2(_messages->notifiers.first().startsWith(notifier), qPrintable(_messages->notifiers.first()));
            // The failed setup is not taken for the one in force.
            QVERIFY(!_stack.state->lastSetupState);
        }
        if (!group.isEmpty())
            QVERIFY2(groupNames().contains(group), qPrintable(groupNames().join(u',')));
        // The loading flag of a silent apply is untouched; a failure never leaves it raised.
        QTRY_VERIFY(!_stack.container->app().loading(LoadingTag::proxies).value());
    }

    // The configuration cannot be written (the disk is full): the apply stops there with the
    // reason on screen, the core is not told to load a file that is not there, and the setup is
    // not taken for the one in force.
    void unwrittenConfigurationStopsTheApply()
    {
        useProfile(std::nullopt);
        _stack.controller->bind(*_stack.container);
        awaitTask(_stack.controller->_connectCore());
        awaitTask(_stack.controller->_initCore());
        // The write comes after work on other threads: the limit holds for the whole apply.
        const test::FileSizeLimit limit(256);
        QVERIFY(!awaitTask(_stack.controller->applyProfile(true)));
        QCOMPARE(_messages->notifiers, QStringList { u"Could not save config.yaml: the disk is full"_s });
        QVERIFY(!QFile::exists(appPath().configFilePath()));
        QVERIFY(!_stack.state->lastSetupState);
        QVERIFY2(groupNames().isEmpty(), qPrintable(groupNames().join(u',')));
    }

    // The core hands the profile's rule list back under "rule": the added rule goes first and
    // every rule of the profile follows, in order.
    void addedRulesPrecedeTheProfileRules()
    {
        const QByteArray profile
            = controllerProfileYaml(_fast.serverPort(), _slow.serverPort())
                  .toUtf8()
                  .replace("rules:\n  - MATCH,Proxy\n",
                      "rules:\n  - DOMAIN,one.test,DIRECT\n  - IP-CIDR,10.0.0.0/8,Proxy\n  - MATCH,Proxy\n");
        useProfileText(2, profile);
        memory().setAddedRules(2, { Rule { 1, u"DOMAIN-SUFFIX,added.test,REJECT"_s, std::nullopt } });
        json::Json config;
        applyAndReadBack(config);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(QString::fromStdString(config["rules"].dump()),
            uR"(["DOMAIN-SUFFIX,added.test,REJECT","DOMAIN,one.test,DIRECT","IP-CIDR,10.0.0.0/8,Proxy","MATCH,Proxy"])"_s);
        QCOMPARE(keysOf(config).last(), u"rules"_s);
        QVERIFY(!config.contains("rule"));
    }

    // The core's own reference configuration, with valueless sniffer entries, goes through
    // whole: every proxy, group, provider and rule, the profile's keys in their order.
    void referenceConfigurationAppliesWhole()
    {
        QFile fixture(QStringLiteral(KARVO_TEST_FIXTURES "/core-reference-config.yaml"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray text = fixture.readAll();
        const json::Json profile = parseYaml(text);
        useProfileText(3, text);
        json::Json config;
        applyAndReadBack(config);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(config["proxies"] == profile["proxies"]);
        QVERIFY(config["proxy-groups"] == profile["proxy-groups"]);
        QVERIFY(config["rules"] == profile["rules"]);
        QVERIFY(config["sub-rules"] == profile["sub-rules"]);
        QVERIFY(config["listeners"] == profile["listeners"]);
        // The sniffer's valueless entries stay; only its ports become texts, as the core wants.
        QCOMPARE(keysOf(config["sniffer"]), keysOf(profile["sniffer"]));
        QCOMPARE(keysOf(config["sniffer"]["sniff"]), keysOf(profile["sniffer"]["sniff"]));
        QVERIFY(config["sniffer"]["sniff"]["QUIC"].is_null() && config["sniffer"]["sniff"]["TLS"].is_null());
        QCOMPARE(
            QString::fromStdString(config["sniffer"]["sniff"]["HTTP"]["ports"].dump()), uR"(["80","8080-8880"])"_s);
        for (const char* kind : { "proxy-providers", "rule-providers" }) {
            QCOMPARE(keysOf(config[kind]), keysOf(profile[kind]));
            for (auto it = profile[kind].begin(); it != profile[kind].end(); ++it) {
                json::Json mine = config[kind][it.key()];
                json::Json theirs = it.value();
                mine.erase("path"); // placed by the application, or refused outside the home
                theirs.erase("path");
                QVERIFY2(mine == theirs, it.key().c_str());
            }
        }
        QStringList expectedOrder = keysOf(profile);
        expectedOrder.removeAll(u"rules"_s);
        expectedOrder << u"rules"_s;
        QStringList order = keysOf(config);
        order.removeIf([&](const QString& key) { return !profile.contains(key.toStdString()); });
        QCOMPARE(order, expectedOrder);

        // The core runs it: every group of the profile shows.
        for (const json::Json& group : profile["proxy-groups"])
            QVERIFY2(groupNames().contains(QString::fromStdString(group["name"].get<std::string>())),
                qPrintable(groupNames().join(u',')));
    }

    void lostCoreIsRestartedOnStart()
    {
        // The core drops its connection and ends when asked to reset connections.
        const QString faults = _home.filePath(u"drop.json"_s);
        QFile file(faults);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\"resetConnections\":{\"drop\":true}}");
        file.close();
        qputenv("KARVO_CORE_FAULTS", faults.toUtf8());
        useProfile(std::nullopt);
        awaitTask(_stack.controller->attach(*_stack.container));
        QVERIFY(_stack.core->isCompleted());
        _stack.core->resetConnections();
        QTRY_VERIFY(!_stack.core->isCompleted());
        qunsetenv("KARVO_CORE_FAULTS");

        QVERIFY(awaitTask(_stack.controller->updateStatus(true)));
        QVERIFY(_stack.core->isCompleted());
        QCOMPARE(_stack.container->app().coreStatus.value(), CoreStatus::connected);
        QTRY_VERIFY(_stack.state->isStart());
        QVERIFY2(groupNames().contains(u"Proxy"_s), qPrintable(groupNames().join(u',')));
        // One start only: the restart started the proxy, the user start stopped there.
        QVERIFY(!_stack.debouncer->isPending(FunctionTag::applyProfile));
    }

    // A lost core is logged once, shown, and started again; after a few losses in a row it
    // is left stopped, and the user is told.
    void aLostCoreIsStartedAgainWithABound()
    {
        const QString faults = _home.filePath(u"crash.json"_s);
        QFile file(faults);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\"crash\":{\"crash\":true}}");
        file.close();
        qputenv("KARVO_CORE_FAULTS", faults.toUtf8());
        QStringList lines;
        commonPrint().setAppLogSink([&lines](const QString& line, LogLevel) { lines << line; });
        useProfile(std::nullopt);
        awaitTask(_stack.controller->attach(*_stack.container));
        commonPrint().setAppLogSink([&lines](const QString& line, LogLevel) { lines << line; });
        CoreManager manager(*_stack.controller, *_stack.container, *_stack.events);
        manager.setIsForeground([] { return true; });
        Holder<CoreStatus>& status = _stack.container->app().coreStatus;

        for (int loss = 1; loss <= CoreManager::maxRestartsInARow + 1; ++loss) {
            QTRY_COMPARE_WITH_TIMEOUT(status.value(), CoreStatus::connected, 15'000);
            QTRY_VERIFY(_stack.container->app().init.value());
            runDetached(_stack.core->crash(), u"crash"_s);
            QTRY_COMPARE(lines.filter(u"KarvoCore was lost while"_s).size(), loss);
        }
        QTRY_VERIFY(!lines.filter(u"is not started again"_s).isEmpty());
        QTRY_COMPARE(lines.filter(u"KarvoCore restart finished"_s).size(), CoreManager::maxRestartsInARow);
        QCOMPARE(status.value(), CoreStatus::disconnected);
        QCOMPARE(lines.filter(u"starting KarvoCore again"_s).size(), CoreManager::maxRestartsInARow);
        QCOMPARE(_messages->notifiers.count(CoreManager::coreNotice(l10n().coreLostRestarting(), u"crashed"_s)),
            CoreManager::maxRestartsInARow);
        QCOMPARE(_messages->notifiers.count(CoreManager::coreNotice(l10n().coreNotStartedAgain(), u"crashed"_s)), 1);
        commonPrint().setAppLogSink({});
    }

    void tunAsksForRightsOnce()
    {
        int prompts = 0;
        ControllerHooks hooks;
        hooks.authorizeCore = [&prompts]() -> QCoro::Task<AuthorizeCode> {
            ++prompts;
            co_return AuthorizeCode::none;
        };
        _stack.controller->setHooks(hooks);
        _stack.controller->bind(*_stack.container);
        QCOMPARE(awaitTask(_stack.controller->_requestAdmin(true)).data, std::optional<bool>(true));
        QCOMPARE(awaitTask(_stack.controller->_requestAdmin(true)).data, std::optional<bool>(true));
        QCOMPARE(prompts, 1);
        QCOMPARE(awaitTask(_stack.controller->_requestAdmin(false)).data, std::optional<bool>(false));
        QCOMPARE(prompts, 1); // switching off never asks
        QVERIFY(!_stack.container->app().realTunEnable.value());

        hooks.authorizeCore = [&prompts]() -> QCoro::Task<AuthorizeCode> {
            ++prompts;
            co_return AuthorizeCode::error;
        };
        _stack.controller->setHooks(hooks);
        const Result<bool> refused = awaitTask(_stack.controller->_requestAdmin(true));
        QVERIFY(refused.isSuccess());
        QCOMPARE(refused.data, std::optional<bool>(false));
        QCOMPARE(prompts, 2);
    }
};

KARVO_TEST_MAIN(TestControllerCore)
#include "tst_controller_core.moc"
