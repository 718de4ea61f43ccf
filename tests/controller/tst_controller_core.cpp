#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/debouncer.h"
#include "controller/app_controller.h"
#include "controller_fixtures.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_service.h"
#include "fake_messages.h"
#include "l10n/app_localizations.h"
#include "pipeline/script_engine.h"
#include "platform/app_path.h"
#include "providers/provider_container.h"
#include "scrambled_config.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using karvo::test::awaitTask;

namespace {
constexpr qint64 profileId = 1;
constexpr qint64 scriptId = 7;
} // namespace

class TestControllerCore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _home;
    QTcpServer _fast;
    QTcpServer _slow;
    int _run = 0;

    std::unique_ptr<CoreEventManager> _events;
    std::unique_ptr<CoreService> _service;
    std::unique_ptr<CoreController> _core;
    std::unique_ptr<GlobalState> _state;
    std::shared_ptr<FakeMessages> _messages;
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<Debouncer> _debouncer;
    std::unique_ptr<AppController> _controller;

    MemoryDatabaseSource& memory() { return dynamic_cast<MemoryDatabaseSource&>(_container->database()); }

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
        _container->database().profiles().setValue({ profile });
        _container->settings().currentProfileId.setValue(profileId);
    }

    QStringList groupNames() const
    {
        QStringList names;
        for (const Group& group : _container->app().groups.value())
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
        // The core needs its geo data in place; empty files are enough for the stand-in.
        for (const QString& name : CoreController::geoFileNames()) {
            QFile geo(_home.filePath(name));
            QVERIFY(geo.open(QIODevice::WriteOnly));
        }
        QDir().mkpath(appPath().profilesPath());
        QDir().mkpath(appPath().scriptsDirPath());
        QFile profile(appPath().getProfilePath(profileId));
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write(controllerProfileYaml(_fast.serverPort(), _slow.serverPort()).toUtf8());
    }

    void init()
    {
        qunsetenv("KARVO_CORE_FAULTS");
        QFile::remove(appPath().configFilePath());
        _events = std::make_unique<CoreEventManager>();
        _service = std::make_unique<CoreService>(_home.filePath(u"core-%1.sock"_s.arg(++_run)),
            qEnvironmentVariable("KARVO_BIN_DIR") + u"/KarvoCore"_s, *_events);
        CoreTimeouts timeouts;
        timeouts.connect = 3s;
        timeouts.reply = 5s;
        _service->setTimeouts(timeouts);
        _core = std::make_unique<CoreController>(*_service);
        _state = std::make_unique<GlobalState>();
        _state->setCoreController(_core.get());
        _messages = std::make_shared<FakeMessages>();
        _state->setMessages(_messages);
        _container = std::make_unique<ProviderContainer>();
        _debouncer = std::make_unique<Debouncer>();
        _controller = std::make_unique<AppController>(*_core, *_state, *_debouncer);
        ControllerHooks hooks;
        hooks.exitApp = []() -> QCoro::Task<> { co_return; };
        _controller->setHooks(hooks);
    }

    void cleanup()
    {
        _state->stopUpdateTasks();
        awaitTask(_service->destroy());
        _controller.reset();
        _debouncer.reset();
        _container.reset();
        _state.reset();
        _core.reset();
        _service.reset();
        _events.reset();
    }

    void applyStartTasksStop()
    {
        useProfile(std::nullopt);
        awaitTask(_controller->attach(*_container));
        AppProviders& app = _container->app();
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
        QVERIFY(!_state->isStart());
        QVERIFY(_state->lastSetupState.has_value());

        // Start: the listener is on and the one-second tasks sample traffic and run time.
        QVERIFY(awaitTask(_controller->updateStatus(true)));
        QVERIFY(_state->startTime.has_value());
        QVERIFY(app.runTime.value().has_value());
        QCOMPARE(app.traffics.value().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(app.traffics.value().size(), 2, 3000);
        QVERIFY(_state->isUpdateTimerPending() || _state->isUpdateRunning());

        // Stop: the loop ends and the figures are reset.
        const int checks = app.checkIpNum.value();
        QVERIFY(awaitTask(_controller->updateStatus(false)));
        QVERIFY(!_state->startTime);
        QVERIFY(!app.runTime.value());
        QCOMPARE(app.traffics.value().size(), 0);
        QVERIFY(!_state->isUpdateTimerPending());
        QCOMPARE(app.checkIpNum.value(), checks + 1);
        QTest::qWait(1200); // no run comes after the stop
        QCOMPARE(app.traffics.value().size(), 0);
    }

    void autoRunStartsAtStartUp()
    {
        useProfile(std::nullopt);
        AppSettingProps settings;
        settings.autoRun = true;
        _container->settings().appSetting.setValue(settings);
        awaitTask(_controller->attach(*_container));
        QVERIFY(!_state->needInitStatus);
        QTRY_VERIFY(_state->isStart());
        QTRY_VERIFY(_container->app().runTime.value().has_value());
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
        _state->scriptEngine().setTimeLimit(300ms);
        useProfile(script.isEmpty() ? std::nullopt : std::optional<QString>(script));
        _controller->bind(*_container);
        awaitTask(_controller->_connectCore());
        awaitTask(_controller->_initCore());

        QCOMPARE(awaitTask(_controller->applyProfile(true)), applied);
        if (notifier.isEmpty()) {
            QVERIFY2(_messages->notifiers.isEmpty(), qPrintable(_messages->notifiers.join(u'|')));
        } else {
            QCOMPARE(_messages->notifiers.size(), 1);
            QVERIFY2(_messages->notifiers.first().startsWith(notifier), qPrintable(_messages->notifiers.first()));
            // The failed setup is not taken for the one in force.
            QVERIFY(!_state->lastSetupState);
        }
        if (!group.isEmpty())
            QVERIFY2(groupNames().contains(group), qPrintable(groupNames().join(u',')));
        // The loading flag of a silent apply is untouched; a failure never leaves it raised.
        QTRY_VERIFY(!_container->app().loading(LoadingTag::proxies).value());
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
        awaitTask(_controller->attach(*_container));
        QVERIFY(_core->isCompleted());
        _core->resetConnections();
        QTRY_VERIFY(!_core->isCompleted());
        qunsetenv("KARVO_CORE_FAULTS");

        QVERIFY(awaitTask(_controller->updateStatus(true)));
        QVERIFY(_core->isCompleted());
        QCOMPARE(_container->app().coreStatus.value(), CoreStatus::connected);
        QTRY_VERIFY(_state->isStart());
        QVERIFY2(groupNames().contains(u"Proxy"_s), qPrintable(groupNames().join(u',')));
        // One start only: the restart started the proxy, the user start stopped there.
        QVERIFY(!_debouncer->isPending(FunctionTag::applyProfile));
    }

    void tunAsksForRightsOnce()
    {
        int prompts = 0;
        ControllerHooks hooks;
        hooks.authorizeCore = [&prompts]() -> QCoro::Task<AuthorizeCode> {
            ++prompts;
            co_return AuthorizeCode::none;
        };
        _controller->setHooks(hooks);
        _controller->bind(*_container);
        QCOMPARE(awaitTask(_controller->_requestAdmin(true)).data, std::optional<bool>(true));
        QCOMPARE(awaitTask(_controller->_requestAdmin(true)).data, std::optional<bool>(true));
        QCOMPARE(prompts, 1);
        QCOMPARE(awaitTask(_controller->_requestAdmin(false)).data, std::optional<bool>(false));
        QCOMPARE(prompts, 1); // switching off never asks
        QVERIFY(!_container->app().realTunEnable.value());

        hooks.authorizeCore = [&prompts]() -> QCoro::Task<AuthorizeCode> {
            ++prompts;
            co_return AuthorizeCode::error;
        };
        _controller->setHooks(hooks);
        const Result<bool> refused = awaitTask(_controller->_requestAdmin(true));
        QVERIFY(refused.isSuccess());
        QCOMPARE(refused.data, std::optional<bool>(false));
        QCOMPARE(prompts, 2);
    }
};

KARVO_TEST_MAIN(TestControllerCore)
#include "tst_controller_core.moc"
