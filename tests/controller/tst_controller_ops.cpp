#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/clock.h"
#include "common/debouncer.h"
#include "common/print.h"
#include "controller/app_controller.h"
#include "controller_rig.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_messages.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "database_faults.h"
#include "fake_core.h"
#include "fake_messages.h"
#include "fake_shell.h"
#include "l10n/app_localizations.h"
#include "ops_fixtures.h"
#include "platform/app_path.h"
#include "providers/database_providers.h"
#include "providers/database_providers_source.h"
#include "providers/provider_container.h"
#include "proxy/proxy.h"
#include "startup/application_state.h"
#include "test_main.h"
#include "write_faults.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;

namespace {
constexpr qint64 subscriptionId = AppController::subscriptionProfileId;

Profile profileOf(qint64 id, const QString& url = {})
{
    Profile profile;
    profile.id = id;
    profile.label = u"p%1"_s.arg(id);
    profile.url = url;
    profile.autoUpdateDuration = std::chrono::hours(1);
    return profile;
}

QList<qint64> idsOf(const QList<Profile>& profiles)
{
    QList<qint64> ids;
    for (const Profile& profile : profiles)
        ids << profile.id;
    return ids;
}

struct Downloads
{
    QStringList urls;
};

// A subscription server: every URL answers the same profile, except one containing "broken".
QCoro::Task<HttpResponse> fakeDownload(std::shared_ptr<Downloads> downloads, QString url)
{
    downloads->urls << url;
    if (url.contains(u"broken"_s))
        throw KarvoError(u"Network exception, please check your connection and try again"_s);
    HttpResponse response;
    response.statusCode = 200;
    response.body = subscriptionBody();
    co_return response;
}

// A controller whose profile list lives in a real database, in a folder of its own.
struct DatabaseController
{
    DatabaseController(ControllerRig& rig, ControllerHooks hooks)
        : database(dir.filePath(u"database.sqlite"_s))
        , providers(database)
        , source(providers)
        , container({}, &source)
        , controller(*rig.core, *rig.state, *rig.debouncer)
    {
        hooks.profiles = &providers.profilesProvider();
        controller.setHooks(std::move(hooks));
        controller.bind(container);
    }

    QTemporaryDir dir;
    Database database;
    DatabaseProviders providers;
    DatabaseProvidersSource source;
    ProviderContainer container;
    AppController controller;
};

class FakeProxyPlatform final : public plugins::ProxyPlatform
{
public:
    int stops = 0;
    QCoro::Task<bool> startProxy(int, QStringList) override { co_return true; }
    QCoro::Task<bool> stopProxy() override
    {
        ++stops;
        co_return true;
    }
};
} // namespace

class TestControllerOps : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _home;
    ControllerRig _rig;
    std::unique_ptr<Shell> _shell;
    std::shared_ptr<FakeWindow> _window;
    std::shared_ptr<FakeTray> _tray;
    std::shared_ptr<FakeLauncher> _launcher;
    FakeProxyPlatform _proxy;
    std::shared_ptr<Downloads> _downloads;
    QList<bool> _dnsCalls;
    int _processEnds = 0;
    std::optional<QVariantMap> _update;
    int _updateChecks = 0;
    QString _runtime;
    QStringList _logLines;

    ControllerHooks hooks()
    {
        ControllerHooks hooks;
        hooks.shell = _shell.get();
        hooks.systemProxy = &_proxy;
        hooks.updateDns = [this](bool restore) -> QCoro::Task<> {
            _dnsCalls << restore;
            co_return;
        };
        hooks.endProcess = [this] { ++_processEnds; };
        std::shared_ptr<Downloads> downloads = _downloads;
        hooks.download = [downloads](QString url) { return fakeDownload(downloads, std::move(url)); };
        hooks.checkForUpdate = [this]() -> QCoro::Task<std::optional<QVariantMap>> {
            ++_updateChecks;
            co_return _update;
        };
        hooks.runtimeVersion = [this] { return _runtime; };
        return hooks;
    }

    void useProfiles(const QList<Profile>& profiles, std::optional<qint64> current)
    {
        _rig.container->database().profiles().setValue(profiles);
        _rig.container->settings().currentProfileId.setValue(current);
    }

    QList<Profile> profiles() const { return _rig.container->database().profiles().value(); }

    QStringList groupNames() const
    {
        QStringList names;
        for (const Group& group : _rig.container->app().groups.value())
            names << group.name;
        return names;
    }

    QStringList changeProxyCalls() const
    {
        QStringList out;
        for (const Json& data : _rig.fake->dataOf(ActionMethod::changeProxy))
            out << json::qstr(data.get<std::string>());
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        appPath().setHomeDirOverride(_home.path());
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
    }

    void init()
    {
        _rig.build();
        _shell = std::make_unique<Shell>();
        _window = std::make_shared<FakeWindow>();
        _tray = std::make_shared<FakeTray>();
        _launcher = std::make_shared<FakeLauncher>();
        _shell->setWindow(_window);
        _shell->setTray(_tray);
        _shell->setUrlLauncher(_launcher);
        _downloads = std::make_shared<Downloads>();
        _dnsCalls.clear();
        _proxy.stops = 0;
        _processEnds = 0;
        _update.reset();
        _updateChecks = 0;
        _runtime = u"Linux x86_64"_s;
        _logLines.clear();
        _rig.attach(hooks());
        commonPrint().setAppLogSink([this](const QString& line, LogLevel) { _logLines << line; });
    }

    void cleanup()
    {
        commonPrint().setAppLogSink({});
        _rig.reset();
        _shell.reset();
        QDir(appPath().profilesPath()).removeRecursively();
    }

    // A settings save still waiting for its debounce is written when the process ends.
    void pendingSaveIsFlushed()
    {
        const QString path = appPath().sharedPreferencesPath();
        QFile::remove(path);
        _rig.container->settings().patchClashConfig.update([](ClashConfig patch) {
            patch.mixedPort = 17777;
            return patch;
        });
        _rig.controller->savePreferencesDebounce();
        QVERIFY(_rig.debouncer->isPending(FunctionTag::savePreferences));
        _rig.controller->flushPendingSave();
        QVERIFY(!_rig.debouncer->isPending(FunctionTag::savePreferences));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("17777"));
    }

    // A choice the settings file refuses (the disk is full) does not stay on screen as if it
    // were kept: the user reads why, the settings go back to the stored ones, and the file keeps
    // them whole.
    void unsavedSettingsGoBack()
    {
        const QString path = appPath().sharedPreferencesPath();
        auto& patch = _rig.container->settings().patchClashConfig;
        patch.update([](ClashConfig value) {
            value.mode = Mode::rule;
            return value;
        });
        awaitTask(_rig.controller->savePreferences());
        QFile stored(path);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray before = stored.readAll();
        stored.close();

        patch.update([](ClashConfig value) {
            value.mode = Mode::global;
            return value;
        });
        QCoro::Task<> saving = [this] {
            // The file is written before the save first waits.
            const test::FileSizeLimit limit(64);
            return _rig.controller->savePreferences();
        }();
        awaitTask(std::move(saving));
        QCOMPARE(
            _rig.messages->notifiers, QStringList { u"Could not save shared_preferences.json: the disk is full"_s });
        QCOMPARE(patch.value().mode, Mode::rule);
        QVERIFY(!_rig.debouncer->isPending(FunctionTag::savePreferences));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), before);
    }

    // ---- groups and selection ----

    void updateGroupsLoadsOrGivesUp()
    {
        _rig.fake->answer(ActionMethod::getProxies, proxiesSnapshot());
        awaitTask(_rig.controller->updateGroups());
        QCOMPARE(groupNames(), (QStringList { u"GLOBAL"_s, u"Proxy"_s, u"Builtin"_s }));
        QCOMPARE(_rig.fake->count(ActionMethod::getProxies), 1);

        // Three empty answers in a row: no groups, and the reason is logged.
        _rig.fake->answer(ActionMethod::getProxies, emptySnapshot());
        awaitTask(_rig.controller->updateGroups());
        QCOMPARE(_rig.fake->count(ActionMethod::getProxies), 4);
        QVERIFY(groupNames().isEmpty());
        QVERIFY2(_logLines.contains(u"[APP] updateGroups error: retry error"_s), qPrintable(_logLines.join(u'\n')));
    }

    void selectionIsStored_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("sentToCore"); // changeProxy calls that follow

        QTest::newRow("GLOBAL DIRECT becomes its first proxy")
            << u"GLOBAL"_s << u"DIRECT"_s << u"hk-01"_s
            << QStringList { u"{\"group-name\":\"GLOBAL\",\"proxy-name\":\"hk-01\"}"_s };
        QTest::newRow("GLOBAL REJECT becomes its first proxy")
            << u"GLOBAL"_s << u"REJECT"_s << u"hk-01"_s
            << QStringList { u"{\"group-name\":\"GLOBAL\",\"proxy-name\":\"hk-01\"}"_s };
        QTest::newRow("GLOBAL ordinary proxy stays") << u"GLOBAL"_s << u"jp-01"_s << u"jp-01"_s << QStringList {};
        QTest::newRow("DIRECT elsewhere stays") << u"Proxy"_s << u"DIRECT"_s << u"DIRECT"_s << QStringList {};
    }

    void selectionIsStored()
    {
        QFETCH(QString, group);
        QFETCH(QString, proxy);
        QFETCH(QString, stored);
        QFETCH(QStringList, sentToCore);

        _rig.fake->answer(ActionMethod::getProxies, proxiesSnapshot());
        awaitTask(_rig.controller->updateGroups());
        useProfiles({ profileOf(1) }, 1);
        awaitTask(_rig.controller->updateCurrentSelectedMap(group, proxy));
        QCOMPARE(profiles().first().selectedMap.value(group), stored);

        QTest::qWait(0); // the substitution reaches the core after the current frame
        _rig.clock.advance(600);
        QCOMPARE(changeProxyCalls(), sentToCore);
    }

    void storedSelectionIsNotWrittenAgain()
    {
        Profile profile = profileOf(1);
        profile.selectedMap.insert(u"Proxy"_s, u"jp-01"_s);
        useProfiles({ profile }, 1);
        QSignalSpy writes(&_rig.container->database().profiles(), &HolderBase::changed);
        awaitTask(_rig.controller->updateCurrentSelectedMap(u"Proxy"_s, u"jp-01"_s));
        QCOMPARE(writes.count(), 0);
        awaitTask(_rig.controller->updateCurrentSelectedMap(u"Proxy"_s, u"hk-01"_s));
        QCOMPARE(writes.count(), 1);

        // No current profile: nothing to store.
        _rig.container->settings().currentProfileId.setValue(std::nullopt);
        awaitTask(_rig.controller->updateCurrentSelectedMap(u"Proxy"_s, u"DIRECT"_s));
        awaitTask(_rig.controller->updateCurrentGroupName(u"Proxy"_s));
        QCOMPARE(writes.count(), 1);
    }

    void changeProxyDropsOrResetsConnections_data()
    {
        QTest::addColumn<bool>("closeConnections");
        QTest::newRow("close") << true;
        QTest::newRow("reset") << false;
    }

    void changeProxyDropsOrResetsConnections()
    {
        QFETCH(bool, closeConnections);
        AppSettingProps setting;
        setting.closeConnections = closeConnections;
        _rig.container->settings().appSetting.setValue(setting);
        const int checks = _rig.container->app().checkIpNum.value();
        awaitTask(_rig.controller->changeProxy(u"Proxy"_s, u"jp-01"_s));
        QCOMPARE(_rig.fake->count(ActionMethod::changeProxy), 1);
        QCOMPARE(_rig.fake->count(ActionMethod::closeConnections), closeConnections ? 1 : 0);
        QCOMPARE(_rig.fake->count(ActionMethod::resetConnections), closeConnections ? 0 : 1);
        QCOMPARE(_rig.container->app().checkIpNum.value(), checks + 1);
    }

    void rapidSelectionsSendTheLast()
    {
        _rig.fake->answer(ActionMethod::getProxies, proxiesSnapshot());
        _rig.controller->changeProxyDebounce(u"Proxy"_s, u"hk-01"_s);
        _rig.clock.advance(300);
        _rig.controller->changeProxyDebounce(u"GLOBAL"_s, u"jp-01"_s);
        _rig.clock.advance(599);
        QCOMPARE(_rig.fake->count(ActionMethod::changeProxy), 0);
        _rig.clock.advance(1);
        QCOMPARE(changeProxyCalls(), QStringList { u"{\"group-name\":\"GLOBAL\",\"proxy-name\":\"jp-01\"}"_s });
        // The groups are read again 600 ms later.
        QVERIFY(_rig.debouncer->isPending(FunctionTag::updateGroups));
        _rig.clock.advance(600);
        QTRY_COMPARE(_rig.fake->count(ActionMethod::getProxies), 1);
        QTRY_VERIFY(!groupNames().isEmpty());
    }

    // ---- profiles ----

    void autoUpdateDownloadsDueProfiles()
    {
        const QDateTime now = _rig.clock.now();
        Profile off = profileOf(1, u"https://a.example/off"_s);
        off.autoUpdate = false;
        Profile local = profileOf(2);
        Profile fresh = profileOf(3, u"https://a.example/fresh"_s);
        fresh.lastUpdateDate = now.addSecs(-59 * 60); // due in a minute
        Profile exactlyDue = profileOf(4, u"https://a.example/exact"_s);
        exactlyDue.lastUpdateDate = now.addSecs(-60 * 60); // not before now: not yet
        Profile stale = profileOf(5, u"https://a.example/stale"_s);
        stale.lastUpdateDate = now.addSecs(-61 * 60);
        Profile never = profileOf(6, u"https://a.example/never"_s);
        Profile broken = profileOf(7, u"https://a.example/broken"_s);
        Profile last = profileOf(8, u"https://a.example/last"_s);
        useProfiles({ off, local, fresh, exactlyDue, stale, never, broken, last }, 1);

        awaitTask(_rig.controller->autoUpdateProfiles());
        // One after another, in stored order; a failure does not stop the run.
        QCOMPARE(_downloads->urls,
            (QStringList { u"https://a.example/stale"_s, u"https://a.example/never"_s, u"https://a.example/broken"_s,
                u"https://a.example/last"_s }));
        QVERIFY(_logLines.contains(u"[APP] Network exception, please check your connection and try again"_s));
        const QList<Profile> stored = profiles();
        QVERIFY(stored[4].lastUpdateDate.has_value() && *stored[4].lastUpdateDate > *stale.lastUpdateDate);
        QVERIFY(stored[5].lastUpdateDate.has_value());
        QVERIFY(!stored[6].lastUpdateDate.has_value());
        QVERIFY(QFile::exists(appPath().getProfilePath(6)));

        // An hour later the fresh one is due too.
        _downloads->urls.clear();
        _rig.clock.advance(2 * 60 * 1000);
        awaitTask(_rig.controller->autoUpdateProfiles());
        QVERIFY(_downloads->urls.contains(u"https://a.example/fresh"_s));
        QVERIFY(_downloads->urls.contains(u"https://a.example/exact"_s));
    }

    void updateProfileReappliesOnlyTheCurrent_data()
    {
        QTest::addColumn<qint64>("updated");
        QTest::addColumn<bool>("applies");
        QTest::newRow("current") << qint64(1) << true;
        QTest::newRow("another") << qint64(2) << false;
    }

    void updateProfileReappliesOnlyTheCurrent()
    {
        QFETCH(qint64, updated);
        QFETCH(bool, applies);
        useProfiles({ profileOf(1, u"https://a.example/1"_s), profileOf(2, u"https://a.example/2"_s) }, 1);
        Profile profile = profiles()[updated - 1];
        Holder<bool>& updating = _rig.container->app().isUpdating(updatingKey(profile));
        updating.setValue(true);
        awaitTask(_rig.controller->updateProfile(profile));
        QVERIFY(!updating.value());
        QVERIFY(profiles()[updated - 1].lastUpdateDate.has_value());
        QCOMPARE(_rig.debouncer->isPending(FunctionTag::applyProfile), applies);
    }

    void failedUpdateReachesTheCaller()
    {
        const Profile profile = profileOf(1, u"https://a.example/broken"_s);
        useProfiles({ profile }, 1);
        Holder<bool>& updating = _rig.container->app().isUpdating(updatingKey(profile));
        updating.setValue(true);
        QVERIFY_THROWS_EXCEPTION(KarvoError, awaitTask(_rig.controller->updateProfile(profile)));
        QVERIFY(!updating.value());
        QVERIFY(profiles() == QList<Profile> { profile });
        QVERIFY(!_rig.debouncer->isPending(FunctionTag::applyProfile));
    }

    void deleteProfile_data()
    {
        QTest::addColumn<QList<qint64>>("stored");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("deleted");
        QTest::addColumn<std::optional<qint64>>("currentAfter");
        QTest::addColumn<bool>("stops");

        QTest::newRow("the only profile")
            << QList<qint64> { 1 } << qint64(1) << qint64(1) << std::optional<qint64>() << true;
        QTest::newRow("current, others remain")
            << QList<qint64> { 1, 2, 3 } << qint64(2) << qint64(2) << std::optional<qint64>(1) << false;
        QTest::newRow("not current") << QList<qint64> { 1, 2 } << qint64(1) << qint64(2) << std::optional<qint64>(1)
                                     << false;
    }

    void deleteProfile()
    {
        QFETCH(QList<qint64>, stored);
        QFETCH(qint64, current);
        QFETCH(qint64, deleted);
        QFETCH(std::optional<qint64>, currentAfter);
        QFETCH(bool, stops);

        QList<Profile> list;
        for (qint64 id : stored)
            list << profileOf(id);
        useProfiles(list, current);
        QDir().mkpath(appPath().profilesPath());
        QFile file(appPath().getProfilePath(deleted));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        _rig.state->markStarted();

        awaitTask(_rig.controller->deleteProfile(deleted));
        QVERIFY(!idsOf(profiles()).contains(deleted));
        QVERIFY(_rig.container->settings().currentProfileId.value() == currentAfter);
        // The profile's files go: its configuration here, its providers through the core.
        QTRY_VERIFY(!QFile::exists(appPath().getProfilePath(deleted)));
        QTRY_VERIFY(_rig.fake->dataOf(ActionMethod::deleteFile)
            == QList<Json> { Json(appPath().getProvidersDirPath(deleted).toStdString()) });
        QTRY_COMPARE(_rig.fake->count(ActionMethod::resetTraffic), stops ? 1 : 0);
        QCOMPARE(_rig.state->startTime().has_value(), !stops);
    }

    void cleanupRemovesDuplicateSubscriptions_data()
    {
        QTest::addColumn<QList<Profile>>("stored");
        QTest::addColumn<QList<qint64>>("remaining");

        const Profile other = profileOf(2, u"https://old.example/api/v1/client/subscribe?token=old"_s);
        const Profile plain = profileOf(3, u"https://cdn.example/config.yaml"_s);
        const Profile local = profileOf(4);
        QTest::newRow("subscription with a URL") << QList<Profile> {
            profileOf(subscriptionId, u"https://svc.example/api/v1/client/subscribe?token=new"_s), other, plain, local
        } << QList<qint64> { subscriptionId, 3, 4 };
        QTest::newRow("subscription without a URL")
            << QList<Profile> { profileOf(subscriptionId), other, plain } << QList<qint64> { subscriptionId, 2, 3 };
        QTest::newRow("no subscription stored") << QList<Profile> { other, plain } << QList<qint64> { 2, 3 };
    }

    void cleanupRemovesDuplicateSubscriptions()
    {
        QFETCH(QList<Profile>, stored);
        QFETCH(QList<qint64>, remaining);
        useProfiles(stored, stored.first().id);
        awaitTask(_rig.controller->_cleanupDuplicateSubscriptionProfiles());
        QTRY_COMPARE(idsOf(profiles()), remaining);
        // The token of a logged URL is masked.
        for (const QString& line : _logLines)
            QVERIFY2(!line.contains(u"token=old"_s), qPrintable(line));
    }

    void putProfileMakesTheFirstCurrent()
    {
        awaitTask(_rig.controller->putProfile(profileOf(5)));
        QVERIFY(_rig.container->settings().currentProfileId.value() == std::optional<qint64>(5));
        awaitTask(_rig.controller->putProfile(profileOf(6)));
        QVERIFY(_rig.container->settings().currentProfileId.value() == std::optional<qint64>(5));
        QCOMPARE(idsOf(profiles()), (QList<qint64> { 5, 6 }));

        awaitTask(_rig.controller->setProfileAndAutoApply(profileOf(6)));
        QVERIFY(!_rig.debouncer->isPending(FunctionTag::applyProfile));
        awaitTask(_rig.controller->setProfileAndAutoApply(profileOf(5)));
        QVERIFY(_rig.debouncer->isPending(FunctionTag::applyProfile));
    }

    // Profile writes and deletions reach the database when its list is wired in.
    void profileWritesReachTheDatabase()
    {
        DatabaseController stored(_rig, hooks());
        Database& database = stored.database;
        DatabaseProviders& providers = stored.providers;
        ProviderContainer& container = stored.container;
        AppController& controller = stored.controller;

        awaitTask(controller.putProfile(profileOf(1)));
        awaitTask(controller.putProfile(profileOf(2)));
        QCOMPARE(idsOf(container.database().profiles().value()), (QList<qint64> { 1, 2 }));
        const auto storedIds = [&database] { return idsOf(awaitTask(database.get(database.profilesDao().all()))); };
        QTRY_COMPARE(storedIds(), (QList<qint64> { 1, 2 }));
        // The list's query started before the writes: its first answer may still be on its way
        // and would briefly replace the list with the empty one. Once a delivery carries both
        // profiles, nothing older can follow it.
        QTRY_COMPARE(idsOf(providers.profilesProvider().stream().value()), (QList<qint64> { 1, 2 }));
        QCOMPARE(idsOf(container.database().profiles().value()), (QList<qint64> { 1, 2 }));
        awaitTask(controller.deleteProfile(1));
        QVERIFY(container.settings().currentProfileId.value() == std::optional<qint64>(2));
        QTRY_COMPARE(storedIds(), QList<qint64> { 2 });
    }

    // On a database that refuses writes, the profile operations throw its words and change
    // nothing: a new profile is not made current, a deleted one keeps its place and its file,
    // a chosen node is neither stored nor sent to the core, and a write nobody awaits is said.
    void refusedProfileWritesAreSaidAndChangeNothing()
    {
        DatabaseController stored(_rig, hooks());
        Database& database = stored.database;
        DatabaseProviders& providers = stored.providers;
        ProviderContainer& container = stored.container;
        AppController& controller = stored.controller;
        Profile chosen = profileOf(1);
        chosen.selectedMap.insert(u"Proxy"_s, u"jp-01"_s);
        chosen.currentGroupName = u"Proxy"_s;
        awaitTask(controller.putProfile(chosen));
        QTRY_COMPARE(idsOf(providers.profilesProvider().stream().value()), QList<qint64> { 1 });
        QDir().mkpath(appPath().profilesPath());
        QFile file(appPath().getProfilePath(1));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        awaitTask(test::setWritesRefused(database, true));
        const QString refused = u"Could not save database.sqlite: the folder is not writable"_s;
        const auto said = [&](QCoro::Task<> task) {
            try {
                awaitTask(std::move(task));
            } catch (const DatabaseWriteError& error) {
                return error.message();
            }
            return QString();
        };
        const auto shown = [&] { return container.database().profiles().value(); };

        container.settings().currentProfileId.setValue(std::nullopt);
        QCOMPARE(said(controller.putProfile(profileOf(2))), refused);
        QCOMPARE(idsOf(shown()), QList<qint64> { 1 });
        QVERIFY(!container.settings().currentProfileId.value());

        container.settings().currentProfileId.setValue(1);
        QCOMPARE(said(controller.deleteProfile(1)), refused);
        QCOMPARE(idsOf(shown()), QList<qint64> { 1 });
        QVERIFY(container.settings().currentProfileId.value() == std::optional<qint64>(1));
        QVERIFY(QFile::exists(appPath().getProfilePath(1)));

        QCOMPARE(said(controller.selectProxy(u"Proxy"_s, u"hk-01"_s)), refused);
        QCOMPARE(shown().first().selectedMap.value(u"Proxy"_s), u"jp-01"_s);
        _rig.clock.advance(600);
        QCOMPARE(changeProxyCalls(), QStringList());

        _rig.messages->notifiers.clear();
        controller.storeInBackground(controller.updateCurrentGroupName(u"Other"_s), u"updateCurrentGroupName"_s);
        QTRY_COMPARE(_rig.messages->notifiers, QStringList { refused });
        // The log names the write that was refused.
        QVERIFY2(
            _logLines.contains(u"[APP] updateCurrentGroupName ===> "_s + refused), qPrintable(_logLines.join(u'\n')));
        QCOMPARE(shown().first().currentGroupName, std::optional(u"Proxy"_s));
        QFile::remove(appPath().getProfilePath(1));
    }

    // An automatic update runs unasked, so a failed download stays in the log; the database
    // refusing the updated profiles is told, once for the whole run.
    void refusedAutomaticUpdateIsSaidOnce()
    {
        DatabaseController stored(_rig, hooks());
        Database& database = stored.database;
        ProviderContainer& container = stored.container;
        AppController& controller = stored.controller;
        container.settings().currentProfileId.setValue(42); // none of these: nothing is applied
        awaitTask(controller.putProfile(profileOf(1, u"https://a.example/one"_s)));
        awaitTask(controller.putProfile(profileOf(2, u"https://a.example/broken"_s)));
        awaitTask(controller.putProfile(profileOf(3, u"https://a.example/three"_s)));
        QTRY_COMPARE(idsOf(container.database().profiles().value()), (QList<qint64> { 1, 2, 3 }));
        awaitTask(test::setWritesRefused(database, true));
        const QList<Profile> before = container.database().profiles().value();
        _rig.messages->notifiers.clear();
        _downloads->urls.clear();

        awaitTask(controller.autoUpdateProfiles());
        QCOMPARE(_downloads->urls.size(), 3);
        // Profile 1's refusal is told; the broken download of 2 and the refusal of 3 are not.
        QCOMPARE(
            _rig.messages->notifiers, QStringList { u"Could not save database.sqlite: the folder is not writable"_s });
        QVERIFY(container.database().profiles().value() == before);
        for (qint64 id : { 1, 3 })
            QFile::remove(appPath().getProfilePath(id));
    }

    // ---- system switches ----

    void backOrExit_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("minimizeOnExit");
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<int>("processEnds");

        QTest::newRow("blocked") << true << false << QStringList {} << 0;
        QTest::newRow("minimize") << false << true << QStringList { u"hide"_s } << 0;
        QTest::newRow("exit") << false << false << QStringList { u"close"_s } << 1;
    }

    void backOrExit()
    {
        QFETCH(bool, blocked);
        QFETCH(bool, minimizeOnExit);
        QFETCH(QStringList, window);
        QFETCH(int, processEnds);

        if (blocked)
            _rig.controller->backBlock();
        AppSettingProps setting;
        setting.minimizeOnExit = minimizeOnExit;
        _rig.container->settings().appSetting.setValue(setting);
        awaitTask(_rig.controller->handleBackOrExit());
        QCOMPARE(_window->calls, window);
        QCOMPARE(_processEnds, processEnds);
        _rig.controller->unBackBlock();
        QVERIFY(!_rig.container->app().backBlock.value());
    }

    void switchesFlipOneField()
    {
        const NetworkProps network = _rig.container->settings().networkSetting.value();
        _rig.controller->updateSystemProxy();
        QCOMPARE(_rig.container->settings().networkSetting.value().systemProxy, !network.systemProxy);
        _rig.controller->updateSystemProxy();
        QVERIFY(_rig.container->settings().networkSetting.value() == network);

        const AppSettingProps app = _rig.container->settings().appSetting.value();
        _rig.controller->updateAutoLaunch();
        _rig.controller->updateSpeedStatistics();
        AppSettingProps expected = app;
        expected.autoLaunch = !app.autoLaunch;
        expected.showTrayTitle = !app.showTrayTitle;
        QVERIFY(_rig.container->settings().appSetting.value() == expected);

        const ClashConfig patch = _rig.container->settings().patchClashConfig.value();
        _rig.controller->updateTun();
        ClashConfig tun = patch;
        tun.tun.enable = !patch.tun.enable;
        QVERIFY(_rig.container->settings().patchClashConfig.value() == tun);
    }

    void trayShowsZeroTrafficBeforeAnySample()
    {
        _rig.controller->updateTray();
        QCOMPARE(_tray->updates.size(), 1);
        QVERIFY(_tray->updates.last().second == Traffic {});
        QVERIFY(_tray->updates.last().first == _rig.container->derived().trayState().value());

        Traffic sample;
        sample.up = Number(5);
        sample.down = Number(7);
        _rig.container->app().traffics.addTraffic(Traffic {});
        _rig.container->app().traffics.addTraffic(sample);
        _rig.controller->updateTray();
        QVERIFY(_tray->updates.last().second == sample);

        // Without a tray nothing is drawn.
        _shell->setTray(nullptr);
        _rig.controller->updateTray();
        QCOMPARE(_tray->updates.size(), 2);
    }

    void localIpReadsNoneForAMoment()
    {
        _rig.container->app().localIp.setValue(u"10.1.1.1"_s);
        bool done = false;
        auto run = [](AppController* controller, bool& done) -> QCoro::Task<> {
            co_await controller->updateLocalIp();
            done = true;
        };
        auto task = run(_rig.controller.get(), done);
        QVERIFY(!_rig.container->app().localIp.value());
        _rig.clock.advance(299);
        QVERIFY(!done);
        QVERIFY(!_rig.container->app().localIp.value());
        _rig.clock.advance(1);
        QVERIFY(done);
        QVERIFY(_rig.container->app().localIp.value().has_value());

        // A change of the network, as the application root hears of it, reads the address again.
        ApplicationState root(ApplicationState::forController(*_rig.controller, *_rig.container), _rig.clock);
        root.onConnectivityChanged({ u"wifi"_s });
        QVERIFY(!_rig.container->app().localIp.value());
        _rig.clock.advance(300);
        QVERIFY(_rig.container->app().localIp.value().has_value());
    }

    void postFrameWrites()
    {
        _rig.controller->updateViewSize(QSizeF(800, 600));
        QCOMPARE(_rig.container->app().viewSize.value(), QSizeF(0, 0)); // not during the current frame
        QTRY_COMPARE(_rig.container->app().viewSize.value(), QSizeF(800, 600));
    }

    // ---- the orderly exit ----

    void exitEndsEverything_data()
    {
        QTest::addColumn<bool>("hasTray");
        QTest::addColumn<int>("trayMode");
        QTest::addColumn<bool>("fails");

        QTest::newRow("in order") << true << int(FakeTray::Destroy::ok) << false;
        QTest::newRow("no tray") << false << int(FakeTray::Destroy::ok) << false;
        QTest::newRow("a step fails") << true << int(FakeTray::Destroy::fail) << true;
    }

    void exitEndsEverything()
    {
        QFETCH(bool, hasTray);
        QFETCH(int, trayMode);
        QFETCH(bool, fails);

        _tray->destroyMode = FakeTray::Destroy(trayMode);
        if (!hasTray)
            _shell->setTray(nullptr);
        if (fails)
            QVERIFY_THROWS_EXCEPTION(KarvoError, awaitTask(_rig.controller->handleExit()));
        else
            awaitTask(_rig.controller->handleExit());

        QCOMPARE(_dnsCalls, QList<bool> { true });
        QCOMPARE(_proxy.stops, 1);
        QCOMPARE(_tray->destroys, hasTray ? 1 : 0);
        // Whatever failed, the core is gone, the events stop and the application ends once.
        QCOMPARE(_rig.fake->destroys, 1);
        QVERIFY(_rig.events->isDisposed());
        QCOMPARE(_window->calls, QStringList { u"close"_s });
        QCOMPARE(_processEnds, 1);
        QCOMPARE(_logLines.contains(u"[APP] exit"_s), !fails);

        // The watchdog finds the work done; a second request changes nothing.
        _rig.clock.advance(AppController::exitWatchdogMs);
        awaitTask(_rig.controller->handleExit());
        QCOMPARE(_processEnds, 1);
        QCOMPARE(_rig.fake->destroys, 1);
    }

    void exitWatchdogEndsAHangingExit()
    {
        _tray->destroyMode = FakeTray::Destroy::hang;
        _rig.controller->requestExit();
        QCOMPARE(_tray->destroys, 1);
        _rig.clock.advance(AppController::exitWatchdogMs - 1);
        QCOMPARE(_processEnds, 0);
        QCOMPARE(_rig.fake->destroys, 0);
        _rig.clock.advance(1);
        QCOMPARE(_processEnds, 1);
        QCOMPARE(_rig.fake->destroys, 1);
        QVERIFY(_rig.events->isDisposed());
        QCOMPARE(_window->calls, QStringList { u"close"_s });

        // The hanging step ends after all: the exit it belonged to does nothing more.
        _tray->never.complete();
        QCOMPARE(_processEnds, 1);
        QCOMPARE(_rig.fake->destroys, 1);
        QCOMPARE(_window->calls, QStringList { u"close"_s });
    }

    // ---- the update check ----

    void autoCheckFollowsTheSetting()
    {
        AppSettingProps setting;
        setting.autoCheckUpdate = false;
        _rig.container->settings().appSetting.setValue(setting);
        awaitTask(_rig.controller->autoCheckUpdate());
        QCOMPARE(_updateChecks, 0);

        setting.autoCheckUpdate = true;
        _rig.container->settings().appSetting.setValue(setting);
        awaitTask(_rig.controller->autoCheckUpdate());
        QCOMPARE(_updateChecks, 1);
        QVERIFY(_rig.messages->messages.isEmpty()); // no newer version: the automatic check says nothing
    }

    void noUpdateTellsOnlyTheUser()
    {
        awaitTask(_rig.controller->checkUpdateResultHandle(std::nullopt, true));
        QCOMPARE(_rig.messages->messages,
            QStringList { u"Check for updates: The current application is already the latest version"_s });
    }

    void updateOffer_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<QString>("offered"); // "version|platform|body"
        QTest::addColumn<QStringList>("launched");
        QTest::addColumn<QStringList>("window");

        const QVariantMap both { { u"version"_s, u"2.0.0"_s }, { u"body"_s, u"notes"_s },
            { u"download_url"_s, u"https://dl.example/arm.dmg"_s },
            { u"download_url_amd"_s, u"https://dl.example/intel.dmg"_s } };
        QVariantMap armOnly = both;
        armOnly.remove(u"download_url_amd"_s);

        QTest::newRow("intel takes the amd link")
            << u"Darwin x86_64"_s << both << std::optional<bool>(true) << u"2.0.0|macOS (Intel)|notes"_s
            << QStringList { u"https://dl.example/intel.dmg"_s } << QStringList {};
        QTest::newRow("intel falls back to the main link")
            << u"Darwin x86_64"_s << armOnly << std::optional<bool>(true) << u"2.0.0|macOS (Intel)|notes"_s
            << QStringList { u"https://dl.example/arm.dmg"_s } << QStringList {};
        QTest::newRow("apple silicon ignores the amd link")
            << u"Darwin arm64"_s << both << std::optional<bool>(true) << u"2.0.0|macOS (Apple Silicon)|notes"_s
            << QStringList { u"https://dl.example/arm.dmg"_s } << QStringList {};
        QTest::newRow("defaults for version and notes")
            << u"Linux aarch64"_s << QVariantMap { { u"download_url"_s, u"https://dl.example/a"_s } }
            << std::optional<bool>(false) << u"New version|macOS (Apple Silicon)|New version available"_s
            << QStringList {} << QStringList {};
        QTest::newRow("cancelled") << u"Darwin x86_64"_s << both << std::optional<bool>()
                                   << u"2.0.0|macOS (Intel)|notes"_s << QStringList {} << QStringList {};
        QTest::newRow("no link") << u"Darwin x86_64"_s << QVariantMap { { u"download_url"_s, QString() } }
                                 << std::optional<bool>(true) << u"New version|macOS (Intel)|New version available"_s
                                 << QStringList {}
                                 << QStringList {
                                        u"snack: Update API did not provide download link for macOS (Intel) platform"_s
                                    };
        // The manifest is outside input: any other scheme is refused, and the window says so.
        const QString refused = u"snack: "_s + l10n().linkNotOpened();
        for (const QString& link : { u"file:///Applications/Calculator.app"_s, u"javascript:alert(1)"_s,
                 u"smb://host/share/Karvo.dmg"_s, u"x-karvo://install"_s }) {
            QTest::addRow("refused %s", qPrintable(QUrl(link).scheme()))
                << u"Darwin x86_64"_s << QVariantMap { { u"download_url"_s, link } } << std::optional<bool>(true)
                << u"New version|macOS (Intel)|New version available"_s << QStringList {} << QStringList { refused };
        }
    }

    void updateOffer()
    {
        QFETCH(QString, runtime);
        QFETCH(QVariantMap, data);
        QFETCH(std::optional<bool>, answer);
        QFETCH(QString, offered);
        QFETCH(QStringList, launched);
        QFETCH(QStringList, window);

        _runtime = runtime;
        _rig.messages->answer = answer;
        QStringList offers;
        _shell->setUpdateDialog([&offers](const QString& body, const QString& platform, const QString& version) {
            offers << version + u'|' + platform + u'|' + body;
            return AppMessages::ChildBuilder([] { return nullptr; });
        });
        awaitTask(_rig.controller->checkUpdateResultHandle(data, false));
        QCOMPARE(offers, QStringList { offered });
        QCOMPARE(_launcher->launched, launched);
        QCOMPARE(_window->calls, window);
    }

    void unopenableLinkIsReported()
    {
        _shell->setUpdateDialog([](const QString&, const QString&, const QString&) {
            return AppMessages::ChildBuilder([] { return nullptr; });
        });
        _rig.messages->answer = true;
        _launcher->can = false;
        awaitTask(
            _rig.controller->checkUpdateResultHandle(QVariantMap { { u"download_url"_s, u"https://dl.example/a"_s } }));
        QCOMPARE(_window->calls, QStringList { u"snack: Unable to open link"_s });
        QVERIFY(_launcher->launched.isEmpty());

        // Without an interface to show the offer in, only the user's own check hears of it.
        _window->calls.clear();
        _rig.messages->context = false;
        const QVariantMap data { { u"version"_s, u"3.0.0"_s } };
        awaitTask(_rig.controller->checkUpdateResultHandle(data, false));
        QVERIFY(_rig.messages->messages.isEmpty());
        awaitTask(_rig.controller->checkUpdateResultHandle(data, true));
        QCOMPARE(_rig.messages->messages.size(), 1);
        QVERIFY2(_rig.messages->messages.first().startsWith(
                     u"Check for updates: Failed to process the update information: "_s),
            qPrintable(_rig.messages->messages.first()));
    }
};

KARVO_TEST_MAIN(TestControllerOps)
#include "tst_controller_ops.moc"
