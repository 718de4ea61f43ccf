#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/error.h"
#include "common/json.h"
#include "controller/global_state.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "l10n/app_localizations.h"
#include "l10n/intl.h"
#include "memory_secret_store.h"
#include "pipeline/migration.h"
#include "platform/app_path.h"
#include "platform/preferences.h"
#include "providers/provider_container.h"
#include "startup/app_startup.h"
#include "startup_fixtures.h"
#include "test_main.h"

using namespace karvo;
using namespace karvo::test;
using namespace Qt::StringLiterals;

namespace {
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A store of the current release with the given application settings.
QByteArray currentStore(const QByteArray& appSettingProps)
{
    return "{\"version\": 1, \"config\": \"{\\\"appSettingProps\\\": " + appSettingProps + "}\"}";
}
} // namespace

class TestStateStartup : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> _home;
    std::unique_ptr<Preferences> _preferences;
    std::unique_ptr<Database> _database;
    std::unique_ptr<Migration> _migration;
    std::unique_ptr<GlobalState> _state;

    void openStore(const QByteArray& content)
    {
        const QString path = appPath().sharedPreferencesPath();
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        _preferences = std::make_unique<Preferences>(path, std::make_shared<MemorySecretStore>());
        _database = std::make_unique<Database>(appPath().databasePath());
        _migration = std::make_unique<Migration>(*_preferences);
    }

    StartupServices services(const QString& platformLocale)
    {
        StartupServices services;
        services.database = _database.get();
        services.preferences = _preferences.get();
        services.migration = _migration.get();
        services.platformBrightness = [] { return Brightness::dark; };
        services.platformLocale = [platformLocale] { return Locale::fromTag(platformLocale); };
        return services;
    }

private Q_SLOTS:
    void init()
    {
        _home = std::make_unique<QTemporaryDir>();
        QVERIFY(_home->isValid());
        appPath().setHomeDirOverride(_home->path());
        QVERIFY(QDir().mkpath(appPath().profilesPath()));
        _state = std::make_unique<GlobalState>();
    }

    void cleanup()
    {
        _state.reset();
        _migration.reset();
        _database.reset();
        _preferences.reset();
        appPath().setHomeDirOverride(QString());
        _home.reset();
    }

    // What the container starts with, from each kind of store.
    void startsFromTheStore_data()
    {
        QTest::addColumn<QByteArray>("store"); // empty: no store yet
        QTest::addColumn<QStringList>("profiles");
        QTest::addColumn<bool>("hasCurrentProfile");
        QTest::addColumn<int>("mixedPort");
        QTest::addColumn<QString>("locale");

        QTest::newRow("first start") << QByteArray() << QStringList() << false << 7892 << u"ja"_s;
        QTest::newRow("legacy store") << legacyPreferences() << QStringList { u"Legacy"_s } << true << 17892 << u"ja"_s;
        QTest::newRow("stored locale") << currentStore("{\\\"locale\\\": \\\"zh_CN\\\"}") << QStringList() << false
                                       << 7892 << u"zh_CN"_s;
        QTest::newRow("unreadable stored locale")
            << currentStore("{\\\"locale\\\": \\\"en_US_x_y\\\"}") << QStringList() << false << 7892 << u"ja"_s;
    }

    void startsFromTheStore()
    {
        QFETCH(QByteArray, store);
        QFETCH(QStringList, profiles);
        QFETCH(bool, hasCurrentProfile);
        QFETCH(int, mixedPort);
        QFETCH(QString, locale);
        QFile profileFile(appPath().profilesPath() + u"/old-1.yaml"_s);
        QVERIFY(profileFile.open(QIODevice::WriteOnly));
        profileFile.write(legacyProfileYaml());
        profileFile.close();
        openStore(store);

        std::unique_ptr<AppRuntime> runtime = awaitTask(initGlobalState(*_state, 14, services(u"ja"_s)));
        ProviderContainer& container = *runtime->container;

        // The start-up record: bounded lists, the core connecting, the platform's readings.
        AppProviders& app = container.app();
        QCOMPARE(app.logs.value().maxLength(), 1000);
        QCOMPARE(app.requests.value().maxLength(), 1000);
        QCOMPARE(app.traffics.value().maxLength(), 30);
        QCOMPARE(app.coreStatus.value(), CoreStatus::connecting);
        QCOMPARE(app.version.value(), 14);
        QCOMPARE(app.systemBrightness.value(), Brightness::dark);
        QCOMPARE(_state->coreSHA256(), std::optional<QString>(QString()));
        QVERIFY(!_state->isPreRelease);
        QVERIFY(_state->packageInfo().has_value());
        QCOMPARE(_state->accentColor, std::optional<QColor>(QColor::fromRgba(QRgb(defaultPrimaryColor))));

        // The settings holders carry the (migrated) document, which is stored as version 1.
        SettingsProviders& settings = container.settings();
        QCOMPARE(settings.patchClashConfig.value().mixedPort, mixedPort);
        QVERIFY(settings.config.value() == runtime->config);
        QCOMPARE(awaitTask(_preferences->getVersion()), 1);
        const std::optional<json::Json> saved = awaitTask(_preferences->getConfigMap());
        QVERIFY(saved.has_value());
        QVERIFY(Config::realFromJson(*saved) == runtime->config);

        // The stored profiles are in the list before anything is drawn.
        QStringList labels;
        for (const Profile& profile : container.database().profiles().value())
            labels << profile.label;
        QCOMPARE(labels, profiles);
        QCOMPARE(settings.currentProfileId.value().has_value(), hasCurrentProfile);
        if (hasCurrentProfile)
            QCOMPARE(*settings.currentProfileId.value(), container.database().profiles().value().first().id);

        QCOMPARE(intl::defaultLocale(), std::optional<QString>(locale));
    }

    // The interface's language: the stored choice, else the system's, and English where the
    // system's has no catalog (lookups by message name would otherwise show the names).
    void startupLocaleHasACatalog_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("stored wins") << "zh_CN" << "ru-RU" << "zh_CN";
        QTest::newRow("system with a catalog") << "" << "ru-RU" << "ru";
        QTest::newRow("unsupported system language") << "" << "de-DE" << "en";
        QTest::newRow("C locale") << "" << "C" << "en";
    }

    void startupLocaleHasACatalog()
    {
        QFETCH(QString, stored);
        QFETCH(QString, system);
        QFETCH(QString, resolved);
        Config config;
        if (!stored.isEmpty())
            config.appSettingProps.locale = stored;
        QCOMPARE(startupLocale(config, Locale::fromTag(system)).toString(), resolved);
        AppLocalizations::load(startupLocale(config, Locale::fromTag(system)));
        QVERIFY(AppLocalizations::current()->byName(u"dashboard"_s) != u"dashboard"_s);
    }

    // What the window needs before start-up runs: read as stored, and defaults when the file is
    // missing or of the wrong shape, without throwing (start-up reports that afterwards).
    void windowSettingsArePeekedBeforeStartUp_data()
    {
        QTest::addColumn<QByteArray>("store"); // empty: none
        QTest::addColumn<bool>("silentLaunch");
        QTest::addColumn<double>("width");
        QTest::newRow("stored") << QByteArrayLiteral("{\"version\": 1, \"config\": \"{\\\"appSettingProps\\\": "
                                                     "{\\\"silentLaunch\\\": true}, \\\"windowProps\\\": "
                                                     "{\\\"width\\\": 900, \\\"height\\\": 700}}\"}")
                                << true << 900.0;
        QTest::newRow("none") << QByteArray() << false << Config().windowProps.width;
        QTest::newRow("wrong shape") << QByteArrayLiteral("{\"version\": 1, \"config\": \"{\\\"networkProps\\\": 5}\"}")
                                     << false << Config().windowProps.width;
    }

    void windowSettingsArePeekedBeforeStartUp()
    {
        QFETCH(QByteArray, store);
        openStore(store);
        const Config config = peekStoredConfig(_preferences.get());
        QTEST(config.appSettingProps.silentLaunch, "silentLaunch");
        QTEST(config.windowProps.width, "width");
    }

    // A stored document of the wrong shape stops start-up with what happened: nothing is
    // migrated or recorded and the file stays as it was.
    void wrongShapeFailsStartUp()
    {
        const QByteArray store = QByteArrayLiteral("{\"version\": 1, \"config\": \"{\\\"networkProps\\\": 5}\"}");
        openStore(store);
        QVERIFY_THROWS_EXCEPTION(KarvoError, awaitTask(initGlobalState(*_state, 14, services(u"en"_s))));
        QFile file(appPath().sharedPreferencesPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), store);
    }

    // A damaged settings file or database: a copy of it is kept beside it, start-up goes on
    // (default settings; a fresh database), what is still whole survives, and the user is told
    // once. The next start, over what the first one stored, has nothing to tell.
    void damagedFilesAreKeptAndStartUpGoesOn_data()
    {
        QTest::addColumn<QByteArray>("store"); // empty: a good one
        QTest::addColumn<QString>("database"); // how the database is damaged; empty: not
        QByteArray legacy = legacyPreferences();
        legacy.replace("{\\\"autoRun\\\": true}}\"", "{\\\"autoRun\\\": true}\""); // inner document cut
        QTest::newRow("settings of random bytes") << QByteArray("\x8f\x00\xd3{\"\xff\x17", 7) << QString();
        QTest::newRow("settings file cut short") << currentStore("{\\\"locale\\\": \\\"zh_CN\\\"}").chopped(3)
                                                 << QString();
        QTest::newRow("legacy settings document cut short") << legacy << QString();
        QTest::newRow("database cut in half") << QByteArray() << u"half"_s;
        QTest::newRow("database of random bytes") << QByteArray() << u"random"_s;
    }

    void damagedFilesAreKeptAndStartUpGoesOn()
    {
        QFETCH(QByteArray, store);
        QFETCH(QString, database);
        const bool settingsDamaged = !store.isEmpty();
        const QString databasePath = appPath().databasePath();
        // Profile files, one of them no stored profile names: all the user's.
        for (const QString& name : { u"11.yaml"_s, u"old-1.yaml"_s }) {
            QFile profileFile(appPath().profilesPath() + u'/' + name);
            QVERIFY(profileFile.open(QIODevice::WriteOnly));
            profileFile.write(legacyProfileYaml());
        }
        // A database with profiles, and a settings file that names one of them.
        {
            Database filled(databasePath);
            QList<Profile> profiles;
            for (qint64 id : { 11, 12, 13 }) {
                Profile profile;
                profile.id = id;
                profile.label = u"Profile %1"_s.arg(id);
                profile.url = u"https://example.com/sub/%1"_s.arg(id);
                profile.autoUpdateDuration = std::chrono::hours(24);
                profiles << profile;
            }
            awaitTask(filled.profilesDao().setAll(profiles));
            filled.drain();
        }
        QFile file(databasePath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.size() > 4096 * 3);
        if (database == u"half"_s) {
            QVERIFY(file.resize(file.size() / 2));
        } else if (database == u"random"_s) {
            QByteArray noise(8192, '\0');
            for (qsizetype i = 0; i < noise.size(); ++i)
                noise[i] = char((i * 7919 + 13) % 251);
            QVERIFY(file.resize(0));
            file.write(noise);
        }
        file.close();
        const QByteArray damagedDatabase = readFile(databasePath);
        openStore(settingsDamaged ? store : currentStore("{\\\"locale\\\": \\\"en\\\"}"));

        std::unique_ptr<AppRuntime> runtime = awaitTask(initGlobalState(*_state, 14, services(u"en"_s)));
        QVERIFY(runtime && runtime->container);
        QCOMPARE(_state->startupNotices.size(), 1);
        const QString notice = _state->startupNotices.first();
        const QString kept = settingsDamaged ? appPath().sharedPreferencesPath() : databasePath;
        const QStringList copies = QDir(appPath().homeDirPath()).entryList({ QFileInfo(kept).fileName() + u".damaged-*"_s });
        QCOMPARE(copies.size(), 1);
        const QString copy = appPath().homeDirPath() + u'/' + copies.first();
        QVERIFY2(notice.contains(kept) && notice.contains(copy), qPrintable(notice));
        QCOMPARE(readFile(copy), settingsDamaged ? store : damagedDatabase);
        const QList<Profile> profiles = runtime->container->database().profiles().value();
        if (settingsDamaged) {
            QVERIFY(notice.startsWith(u"The settings file "_s));
            QVERIFY(runtime->config == Config::realFromJson(json::Json::object()));
            QCOMPARE(awaitTask(_preferences->getVersion()), 1);
            QCOMPARE(profiles.size(), 3); // the database is the user's still
        } else {
            QVERIFY(notice.startsWith(u"The database "_s));
            QVERIFY(profiles.isEmpty());
            // The fresh database takes what is stored next.
            Profile profile;
            profile.id = 999999;
            profile.autoUpdateDuration = std::chrono::hours(24);
            awaitTask(_database->profilesDao().setAll({ profile }));
            QCOMPARE(awaitTask(_database->get(_database->profilesDao().all())).size(), 1);
        }

        // Started again, with what the first start stored: no notice, no second copy.
        runtime.reset();
        _database->drain();
        _state = std::make_unique<GlobalState>();
        openStore(QByteArray());
        runtime = awaitTask(initGlobalState(*_state, 14, services(u"en"_s)));
        QVERIFY(_state->startupNotices.isEmpty());
        QCOMPARE(QDir(appPath().homeDirPath()).entryList({ u"*.damaged-*"_s }).size(), 1);
        QCOMPARE(QDir(appPath().profilesPath()).entryList({ u"*.yaml"_s }), QStringList({ u"11.yaml"_s, u"old-1.yaml"_s }));
    }

    void secondInitFails()
    {
        openStore(QByteArray());
        std::unique_ptr<AppRuntime> runtime = awaitTask(initGlobalState(*_state, 14, services(u"en"_s)));
        QVERIFY_THROWS_EXCEPTION(KarvoError, awaitTask(initGlobalState(*_state, 14, services(u"en"_s))));
    }
};

KARVO_TEST_MAIN(TestStateStartup)
#include "tst_state_startup.moc"
