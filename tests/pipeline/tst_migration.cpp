#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/error.h"
#include "common/json.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "database/rules_dao.h"
#include "database/scripts_dao.h"
#include "memory_secret_store.h"
#include "pipeline/migration.h"
#include "platform/app_path.h"
#include "platform/preferences.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using json::Json;
using karvo::test::awaitTask;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

Json legacyDocument()
{
    return Json::parse(readFile(QFINDTESTDATA("fixtures/legacy_config.json")).toStdString());
}

// A private home with its own preference store and database.
struct Home
{
    QTemporaryDir dir;
    // The keychain outlives reopening the store, as the system's does.
    std::shared_ptr<test::MemorySecretStore> secrets = std::make_shared<test::MemorySecretStore>();
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<Database> database;

    Home()
    {
        appPath().setHomeDirOverride(dir.path());
        reopenPreferences();
        database = std::make_unique<Database>(dir.filePath(u"database.sqlite"_s));
    }
    ~Home() { appPath().setHomeDirOverride(QString()); }

    QString path(const QString& relative) const { return dir.filePath(relative); }

    void reopenPreferences()
    {
        preferences = std::make_unique<Preferences>(dir.filePath(u"shared_preferences.json"_s), secrets);
    }

    // The state of an installation of an older release.
    void seedLegacy()
    {
        awaitTask(preferences->setString(u"config"_s, QString::fromStdString(legacyDocument().dump())));
        awaitTask(preferences->setString(u"clash_config"_s, uR"({"mixed-port":7000,"mode":"global"})"_s));
        writeFile(path(u"profiles/p1.yaml"_s), "proxies: []\n");
    }

    Config migrate(Database& db)
    {
        Migration migration(*preferences);
        const std::optional<Json> stored = awaitTask(preferences->getConfigMap());
        return awaitTask(migration.migrationIfNeeded(stored, migrationSync(db, *preferences)));
    }
    Config migrate() { return migrate(*database); }

    // Everything a failed attempt must leave as it was.
    void verifyLegacyUntouched()
    {
        reopenPreferences();
        QCOMPARE(awaitTask(preferences->getVersion()), 0);
        QVERIFY(awaitTask(preferences->getConfigMap()) == std::optional<Json>(legacyDocument()));
        QVERIFY(awaitTask(preferences->getClashConfigMap()).has_value());
        QCOMPARE(readFile(path(u"profiles/p1.yaml"_s)), QByteArray("proxies: []\n"));
    }
};

qint64 sequentialIds()
{
    static qint64 next = 1000;
    return ++next;
}

} // namespace

class MigrationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convertsOldEntries()
    {
        QTemporaryDir home;
        OldToNowInput input { legacyDocument(), home.path(), home.path(), &sequentialIds };
        const MigrationData data = oldToNow(input);

        // One id map for every kind: the script and the profile called "p1" share an id.
        QCOMPARE(data.scripts.size(), 2); // "s2" has no content
        const qint64 s1 = data.scripts[0].id;
        const qint64 sharedId = data.scripts[1].id;
        QCOMPARE(data.profiles.size(), 2); // the entry without an id is dropped
        const Profile& p1 = data.profiles[0];
        const Profile& p2 = data.profiles[1];
        QCOMPARE(p1.id, sharedId);
        QCOMPARE(p1.label, u"Subscription"_s);
        QCOMPARE(p1.overwriteType, OverwriteType::script);
        QCOMPARE(p1.scriptId, std::optional<qint64>(s1));
        QCOMPARE(p1.selectedMap.value(u"Proxy"_s), u"HK"_s);
        QCOMPARE(p2.scriptId, std::optional<qint64>()); // its script was not migrated
        QCOMPARE(p2.overwriteType, OverwriteType::standard);

        QCOMPARE(data.rules.size(), 2);
        const qint64 r1 = data.rules[0].id;
        const qint64 r2 = data.rules[1].id;
        QCOMPARE(data.rules[1].value, u"IP-CIDR,10.0.0.0/8,DIRECT"_s);
        // Global link, then the profile's added links, then its disabled links; "unknown" is skipped.
        const QList<ProfileRuleLink> links {
            { std::nullopt, r1, std::nullopt, std::nullopt },
            { p1.id, r2, RuleScene::added, std::nullopt },
            { p1.id, r1, RuleScene::disabled, std::nullopt },
        };
        QCOMPARE(data.links, links);

        const Json& config = **data.configMap;
        QVERIFY(config["currentProfileId"] == Json(p1.id));
        QVERIFY(config["appSettingProps"]["restoreStrategy"] == Json("override"));
        QVERIFY(config["vpnProps"]["accessControlProps"]["enable"] == Json(true));
        QVERIFY(config["davProps"]["user"] == Json("me"));
        QVERIFY(config["proxiesStyleProps"]["type"] == Json("list"));
        const Config settings = Config::realFromJson(config);
        QCOMPARE(settings.vpnProps.accessControlProps.acceptList, QStringList { u"com.example"_s });
        QCOMPARE(settings.appSettingProps.locale, std::optional<QString>(u"zh_CN"_s));

        QCOMPARE(readFile(home.filePath(u"scripts/%1.js"_s.arg(s1))),
            QByteArray("function main(config) { return config; }"));
        QCOMPARE(readFile(home.filePath(u"profiles/%1.yaml"_s.arg(p2.id))), QByteArray()); // empty, not missing
    }

    void unknownCurrentProfileAndUnsafeIds()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(u"outside"_s)));
        writeFile(home.filePath(u"outside/secret.yaml"_s), "secret");
        Json old
            = Json::parse(R"({"currentProfileId":"gone","profiles":[{"id":"../outside/secret","autoUpdateDuration":0}],
            "rules":[]})");
        const MigrationData data = oldToNow(OldToNowInput { old, home.path(), home.path(), &sequentialIds });
        QVERIFY((*data.configMap)->at("currentProfileId").is_null());
        // An id that would lead out of the profiles folder copies nothing from there.
        QCOMPARE(readFile(home.filePath(u"profiles/%1.yaml"_s.arg(data.profiles[0].id))), QByteArray());

        old = Json::parse(R"({"rules":[{"id":5,"value":"DOMAIN,a.test,DIRECT"}]})");
        QVERIFY_THROWS_EXCEPTION(ReadError, oldToNow(OldToNowInput { old, home.path(), home.path(), &sequentialIds }));
    }

    void decidesByVersion_data()
    {
        QTest::addColumn<int>("version"); // -1: no version key
        QTest::addColumn<QByteArray>("document"); // empty: no settings
        QTest::addColumn<bool>("synced");
        QTest::addColumn<bool>("converted");
        QTest::addColumn<QString>("error");
        QTest::newRow("current and readable")
            << 1 << QByteArray(R"({"overrideDns":true})") << false << false << QString();
        QTest::newRow("fresh store") << -1 << QByteArray() << true << false << QString();
        QTest::newRow("later release") << 2 << QByteArray(R"({"overrideDns":true,"rules":[{"id":"x"}]})") << true
                                       << false << QString();
        QTest::newRow("current, old format")
            << 1 << QByteArray(R"({"networkProps":5,"proxiesStyle":{}})") << true << true << QString();
        QTest::newRow("current, damaged") << 1 << QByteArray(R"({"networkProps":5})") << false << false
                                          << u"Local data is damaged. A reset is required to fix this issue."_s;
    }

    void decidesByVersion()
    {
        QFETCH(int, version);
        QFETCH(QByteArray, document);
        QFETCH(bool, synced);
        QFETCH(bool, converted);
        QFETCH(QString, error);
        Home home;
        if (version >= 0)
            awaitTask(home.preferences->setVersion(version));
        std::optional<Json> stored;
        if (!document.isEmpty())
            stored = Json::parse(document.toStdString());

        std::optional<MigrationData> received;
        Migration::Sync sync = [&received](MigrationData data) -> QCoro::Task<Config> {
            received = data;
            Config config;
            config.overrideDns = true;
            co_return config;
        };
        Migration migration(*home.preferences);
        try {
            const Config config = awaitTask(migration.migrationIfNeeded(stored, sync));
            QVERIFY(error.isEmpty());
            QCOMPARE(config.overrideDns, true);
        } catch (const KarvoError& e) {
            QCOMPARE(e.message(), error);
        }
        QCOMPARE(received.has_value(), synced);
        if (synced) {
            QVERIFY(received->rules.isEmpty() && received->profiles.isEmpty());
            QCOMPARE(received->configMap.has_value(), stored.has_value());
            QCOMPARE(received->configMap && (*received->configMap)->contains("appSettingProps"), converted);
            if (!converted)
                QVERIFY(received->configMap == stored); // handed over unchanged
        }
        QCOMPARE(awaitTask(home.preferences->getVersion()), error.isEmpty() ? 1 : version);
    }

    void migratesLegacyStore()
    {
        Home home;
        home.seedLegacy();
        const Config config = home.migrate();

        const QList<Profile> profiles = awaitTask(home.database->get(home.database->profilesDao().all()));
        QCOMPARE(profiles.size(), 2);
        const Profile p1 = profiles[0].label == u"Subscription"_s ? profiles[0] : profiles[1];
        QCOMPARE(config.currentProfileId, std::optional<qint64>(p1.id));
        QCOMPARE(awaitTask(home.database->get(home.database->scriptsDao().all())).size(), 2);
        const QList<Rule> global = awaitTask(home.database->get(home.database->rulesDao().allGlobalAddedRules()));
        QCOMPARE(global.size(), 1);
        QCOMPARE(global[0].value, u"DOMAIN,ads.test,REJECT"_s);
        // For the profile the global rule is disabled and its own rule added.
        const QList<Rule> inForce = awaitTask(home.database->get(home.database->rulesDao().allAddedRules(p1.id)));
        QCOMPARE(inForce.size(), 1);
        QCOMPARE(inForce[0].value, u"IP-CIDR,10.0.0.0/8,DIRECT"_s);
        QCOMPARE(readFile(home.path(u"profiles/%1.yaml"_s.arg(p1.id))), QByteArray("proxies: []\n"));
        // Only the files of stored profiles are left.
        QStringList files = QDir(home.path(u"profiles"_s)).entryList({ u"*.yaml"_s }, QDir::Files);
        files.sort();
        QStringList expected { u"%1.yaml"_s.arg(profiles[0].id), u"%1.yaml"_s.arg(profiles[1].id) };
        expected.sort();
        QCOMPARE(files, expected);

        // The legacy patch is part of the stored settings, and only then gone from its key.
        QCOMPARE(config.patchClashConfig.mixedPort, 7000);
        QCOMPARE(config.patchClashConfig.mode, Mode::global);
        home.reopenPreferences();
        QCOMPARE(awaitTask(home.preferences->getVersion()), 1);
        QVERIFY(!awaitTask(home.preferences->getClashConfigMap()).has_value());
        const Config stored = Config::realFromJson(*awaitTask(home.preferences->getConfigMap()));
        QCOMPARE(json::dump(json::toJson(stored)), json::dump(json::toJson(config)));
    }

    void failureHalfWayLosesNothing()
    {
        Home home;
        home.seedLegacy();

        // The conversion cannot write the script files.
        writeFile(home.path(u"scripts"_s), "a file where the folder should be");
        QVERIFY_THROWS_EXCEPTION(KarvoError, home.migrate());
        home.verifyLegacyUntouched();
        QVERIFY(QFile::remove(home.path(u"scripts"_s)));

        // The database cannot be written: the settings document is not replaced either.
        Database broken(home.path(u"profiles"_s)); // a folder, not a database file
        QVERIFY_THROWS_EXCEPTION(std::exception, home.migrate(broken));
        home.verifyLegacyUntouched();

        // The next start migrates everything, and the copies of the attempt cut short go.
        const Config config = home.migrate();
        QCOMPARE(config.patchClashConfig.mixedPort, 7000);
        const QList<Profile> profiles = awaitTask(home.database->get(home.database->profilesDao().all()));
        QCOMPARE(profiles.size(), 2);
        QCOMPARE(awaitTask(home.preferences->getVersion()), 1);
        QStringList files = QDir(home.path(u"profiles"_s)).entryList({ u"*.yaml"_s }, QDir::Files);
        files.sort();
        QStringList expected { u"%1.yaml"_s.arg(profiles[0].id), u"%1.yaml"_s.arg(profiles[1].id) };
        expected.sort();
        QCOMPARE(files, expected);
    }

    // A start cut short at any step (killed, or a store that refused a write) leaves what it
    // left; the next start ends where an uninterrupted one ends: every entry once, each file of
    // a stored profile or script and no other, the settings, the version, nothing of the
    // attempt left in the store.
    void interruptedMigrationEndsAsAnUninterruptedOne_data()
    {
        QTest::addColumn<QString>("cutAfter");
        QTest::newRow("conversion, before its ids are recorded") << u"conversion"_s;
        QTest::newRow("ids recorded, before the database") << u"ids"_s;
        QTest::newRow("database written, before the settings") << u"database"_s;
        QTest::newRow("settings saved, before the version") << u"settings"_s;
    }

    void interruptedMigrationEndsAsAnUninterruptedOne()
    {
        QFETCH(QString, cutAfter);
        Home home;
        home.seedLegacy();
        struct CutShort
        {
        };
        QList<qint64> storedFirst;
        if (cutAfter == u"conversion"_s) {
            // What the conversion writes, and nothing else.
            oldToNow(OldToNowInput { legacyDocument(), home.dir.path(), home.dir.path(), &sequentialIds });
        } else {
            Database& database = *home.database;
            Preferences& preferences = *home.preferences;
            Migration migration(preferences);
            Migration::Sync cut = [&](MigrationData data) -> QCoro::Task<Config> {
                if (cutAfter == u"database"_s)
                    co_await database.restore(data.profiles, data.scripts, data.rules, data.links);
                if (cutAfter == u"settings"_s)
                    co_await syncMigrationData(database, preferences, data);
                throw CutShort {};
            };
            const std::optional<Json> stored = awaitTask(preferences.getConfigMap());
            QVERIFY_THROWS_EXCEPTION(CutShort, awaitTask(migration.migrationIfNeeded(stored, cut)));
            for (const Profile& profile : awaitTask(database.get(database.profilesDao().all())))
                storedFirst << profile.id;
        }

        home.reopenPreferences();
        const Config config = home.migrate();
        const QList<Profile> profiles = awaitTask(home.database->get(home.database->profilesDao().all()));
        QCOMPARE(profiles.size(), 2);
        QList<qint64> ids;
        for (const Profile& profile : profiles)
            ids << profile.id;
        // What was stored before the cut is what stays.
        if (!storedFirst.isEmpty())
            QCOMPARE(ids, storedFirst);
        const Profile p1 = profiles[0].label == u"Subscription"_s ? profiles[0] : profiles[1];
        QCOMPARE(config.currentProfileId, std::optional<qint64>(p1.id));
        QCOMPARE(awaitTask(home.database->get(home.database->rulesDao().allAddedRules(p1.id))).size(), 1);
        QCOMPARE(awaitTask(home.database->get(home.database->rulesDao().allGlobalAddedRules())).size(), 1);
        const QList<Script> scripts = awaitTask(home.database->get(home.database->scriptsDao().all()));
        QCOMPARE(scripts.size(), 2);

        const auto filesOf = [&home](const QString& folder, const QString& pattern) {
            QStringList files = QDir(home.path(folder)).entryList({ pattern }, QDir::Files);
            files.sort();
            return files;
        };
        QStringList expected;
        for (const Profile& profile : profiles)
            expected << u"%1.yaml"_s.arg(profile.id);
        expected.sort();
        QCOMPARE(filesOf(u"profiles"_s, u"*.yaml"_s), expected);
        expected.clear();
        for (const Script& script : scripts)
            expected << u"%1.js"_s.arg(script.id);
        expected.sort();
        QCOMPARE(filesOf(u"scripts"_s, u"*.js"_s), expected);
        QCOMPARE(readFile(home.path(u"profiles/%1.yaml"_s.arg(p1.id))), QByteArray("proxies: []\n"));

        home.reopenPreferences();
        QCOMPARE(awaitTask(home.preferences->getVersion()), 1);
        QVERIFY(!awaitTask(home.preferences->getClashConfigMap()).has_value());
        QVERIFY(!awaitTask(home.preferences->getMigrationIds()).has_value());
        const Config stored = Config::realFromJson(*awaitTask(home.preferences->getConfigMap()));
        QCOMPARE(json::dump(json::toJson(stored)), json::dump(json::toJson(config)));
        QCOMPARE(config.patchClashConfig.mixedPort, 7000);
        QCOMPARE(config.appSettingProps.locale, std::optional<QString>(u"zh_CN"_s));

        // And a start after that has nothing left to do.
        QVERIFY(home.migrate() == config);
        QCOMPARE(awaitTask(home.database->get(home.database->profilesDao().all())).size(), 2);
    }

    // Stored settings whose version write was lost are migrated again without harm.
    void repeatedMigrationChangesNothing()
    {
        Home home;
        home.seedLegacy();
        const Config first = home.migrate();
        awaitTask(home.preferences->setVersion(0));
        const Config second = home.migrate();
        QVERIFY(second == first);
        QCOMPARE(second.appSettingProps.locale, std::optional<QString>(u"zh_CN"_s));
        QCOMPARE(second.vpnProps.accessControlProps.enable, true);
        QVERIFY(second.davProps.has_value());
        QCOMPARE(awaitTask(home.database->get(home.database->profilesDao().all())).size(), 2);
        QCOMPARE(awaitTask(home.preferences->getVersion()), 1);
    }
};

KARVO_TEST_MAIN(MigrationTest)
#include "tst_migration.moc"
