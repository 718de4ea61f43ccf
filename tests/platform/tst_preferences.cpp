#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "await_task.h"
#include "common/error.h"
#include "common/json.h"
#include "memory_secret_store.h"
#include "platform/preferences.h"
#include "test_main.h"
#include "write_faults.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::json::Json;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The permission bits for group and others; "user" bits only mirror the owner's for us.
QFile::Permissions othersPermissions(const QString& path)
{
    return QFile::permissions(path)
        & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
            | QFile::ExeOther);
}

// What the task throws, as text; empty when it completes.
template <typename T> QString thrownBy(QCoro::Task<T> task)
{
    try {
        test::awaitTask(std::move(task));
    } catch (const KarvoError& error) {
        return error.message();
    }
    return QString();
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> _dir;
    std::shared_ptr<test::MemorySecretStore> _keychain;

    QString path() const { return _dir->filePath(u"shared_preferences.json"_s); }
    Preferences store() const { return Preferences(path(), _keychain); }

private Q_SLOTS:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        _keychain = std::make_shared<test::MemorySecretStore>();
    }

    void freshStore()
    {
        Preferences prefs = store();
        QVERIFY(test::awaitTask(prefs.isInit()));
        QCOMPARE(test::awaitTask(prefs.getVersion()), 0);
        QVERIFY(!test::awaitTask(prefs.getConfigMap()));
        QVERIFY(!test::awaitTask(prefs.getString(u"email"_s)));
        QVERIFY(!QFile::exists(path()));
    }

    void roundTripThroughTheFile()
    {
        const Json config
            = Json::parse("{\"currentProfileId\":999999,\"appSetting\":{\"locale\":null,\"autoRun\":true}}");
        {
            Preferences prefs = store();
            QVERIFY(test::awaitTask(prefs.saveConfig(config)));
            QCOMPARE(test::awaitTask(prefs.setVersion(1)), std::optional<bool>(true));
            QVERIFY(test::awaitTask(prefs.setString(u"email"_s, u"me@example.com"_s)));
            QVERIFY(test::awaitTask(prefs.setBool(u"autoLogin"_s, true)));
            QVERIFY(test::awaitTask(prefs.setString(u"auth_token"_s, u"tok-123"_s)));
            QVERIFY(test::awaitTask(prefs.setString(u"password"_s, u"pw-456"_s)));
        }
        QCOMPARE(othersPermissions(path()), QFile::Permissions());
        QVERIFY(QFile::permissions(path()).testFlags(QFile::ReadOwner | QFile::WriteOwner));
        const QByteArray onDisk = readAll(path());
        QVERIFY2(!onDisk.contains("tok-123") && !onDisk.contains("pw-456"), onDisk.constData());

        Preferences reopened = store();
        const auto map = test::awaitTask(reopened.getConfigMap());
        QVERIFY(map && *map == config);
        QCOMPARE(json::dump(*map), json::dump(config)); // key order kept
        QCOMPARE(test::awaitTask(reopened.getVersion()), 1);
        QCOMPARE(test::awaitTask(reopened.getString(u"email"_s)), std::optional<QString>(u"me@example.com"_s));
        QCOMPARE(test::awaitTask(reopened.getBool(u"autoLogin"_s)), std::optional<bool>(true));
        QCOMPARE(test::awaitTask(reopened.getString(u"auth_token"_s)), std::optional<QString>(u"tok-123"_s));
        QCOMPARE(test::awaitTask(reopened.getString(u"password"_s)), std::optional<QString>(u"pw-456"_s));

        // Clearing the saved token empties it for good.
        QVERIFY(test::awaitTask(reopened.setString(u"auth_token"_s, QString())));
        QVERIFY(!test::awaitTask(reopened.getString(u"auth_token"_s)));

        test::awaitTask(reopened.clearPreferences());
        QVERIFY(!test::awaitTask(reopened.getString(u"email"_s)));
        QVERIFY(!test::awaitTask(reopened.getString(u"password"_s)));
        QVERIFY(_keychain->entries().isEmpty());
        QVERIFY(!test::awaitTask(store().getConfigMap()));
    }

    void backupPasswordLivesInTheKeychain()
    {
        const Json config = Json::parse(
            "{\"davProps\":{\"uri\":\"https://dav\",\"user\":\"u\",\"password\":\"dav-789\",\"fileName\":\"b.zip\"}}");
        {
            Preferences prefs = store();
            QVERIFY(test::awaitTask(prefs.saveConfig(config)));
        }
        const QByteArray onDisk = readAll(path());
        QVERIFY2(!onDisk.contains("dav-789"), onDisk.constData());
        QCOMPARE(_keychain->entries().value(u"dav_password"_s), u"dav-789"_s);
        Preferences reopened = store();
        const auto map = test::awaitTask(reopened.getConfigMap());
        QVERIFY(map && *map == config);
        // Clearing the password clears the keychain entry; without a keychain it is not kept.
        Json cleared = config;
        cleared["davProps"]["password"] = "";
        QVERIFY(test::awaitTask(reopened.saveConfig(cleared)));
        QVERIFY(!_keychain->entries().contains(u"dav_password"_s));
        _keychain->setAvailable(false);
        QVERIFY(test::awaitTask(reopened.saveConfig(config)));
        QVERIFY(!readAll(path()).contains("dav-789"));
        const auto forgotten = test::awaitTask(store().getConfigMap());
        QVERIFY(forgotten && (*forgotten)["davProps"]["password"] == "");
    }

    // A settings document that is there but cannot be read is an error, never "no settings":
    // the file is kept aside once, whatever number of times it is read.
    void decodedValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("hasClashConfig");
        QTest::newRow("config not an object") << QByteArray("{\"config\":\"[1,2]\"}") << true << false;
        QTest::newRow("config not json") << QByteArray("{\"config\":\"{oops\"}") << true << false;
        QTest::newRow("config not text") << QByteArray("{\"config\":{\"a\":1}}") << true << false;
        QTest::newRow("legacy patch") << QByteArray("{\"clash_config\":\"{\\\"mixed-port\\\":7890}\"}") << false
                                      << true;
    }

    void decodedValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, damaged);
        QFETCH(bool, hasClashConfig);
        writeAll(path(), file);
        Preferences prefs = store();
        QVERIFY(test::awaitTask(prefs.isInit()));
        if (damaged) {
            for (int read = 0; read < 2; ++read)
                QVERIFY(thrownBy(prefs.getConfigMap()).contains(u"cannot be read. A copy of the file was kept at"_s));
            const QStringList copies = QDir(_dir->path()).entryList({ u"shared_preferences.json.damaged-*"_s });
            QCOMPARE(copies.size(), 1);
            QCOMPARE(readAll(_dir->filePath(copies.first())), file);
        } else {
            QVERIFY(!test::awaitTask(prefs.getConfigMap()).has_value());
        }
        QCOMPARE(test::awaitTask(prefs.getClashConfigMap()).has_value(), hasClashConfig);
        QCOMPARE(test::awaitTask(prefs.clearClashConfig()), std::optional<bool>(true));
        QVERIFY(!test::awaitTask(prefs.getClashConfigMap()));
    }

    void versionOfTheWrongTypeIsAnError()
    {
        writeAll(path(), "{\"version\":\"1\"}");
        Preferences prefs = store();
        QCOMPARE(thrownBy(prefs.getVersion()), u"preference \"version\" is not an integer"_s);
    }

    // A damaged file leaves the store unloaded, is never overwritten, and is copied aside
    // before the start-up check may delete it.
    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("truncated") << QByteArray("{\"config\":\"{}\",\"version\":1,\"email\":\"me@exa");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not an object") << QByteArray("[1,2]");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
    }

    void damagedFile()
    {
        QFETCH(QByteArray, file);
        writeAll(path(), file);
        Preferences prefs = store();
        QVERIFY(!test::awaitTask(prefs.isInit()));
        QVERIFY(!test::awaitTask(prefs.saveConfig(Json::object())));
        QCOMPARE(test::awaitTask(prefs.getVersion()), 0);
        QCOMPARE(test::awaitTask(prefs.setVersion(1)), std::nullopt);
        QVERIFY(!test::awaitTask(prefs.getString(u"email"_s)));
        QVERIFY(!test::awaitTask(prefs.setString(u"auth_token"_s, u"tok"_s)));
        QVERIFY(!test::awaitTask(prefs.getBool(u"autoLogin"_s)));
        QCOMPARE(test::awaitTask(prefs.clearClashConfig()), std::nullopt);
        test::awaitTask(prefs.clearPreferences());

        QCOMPARE(readAll(path()), file);
        QVERIFY(prefs.loadError() && prefs.loadError()->contains(u".damaged-"_s));
        // Opening the same damaged file again keeps no second copy.
        QVERIFY(store().loadError());
        const QStringList copies = QDir(_dir->path()).entryList({ u"shared_preferences.json.damaged-*"_s });
        QCOMPARE(copies.size(), 1);
        const QString copy = _dir->filePath(copies.first());
        QCOMPARE(readAll(copy), file);
        QCOMPARE(othersPermissions(copy), QFile::Permissions());
    }

    // Without a keychain the application goes on; the secret is simply not remembered.
    void noKeychain()
    {
        _keychain->setAvailable(false);
        Preferences prefs = store();
        QVERIFY(!test::awaitTask(prefs.setString(u"auth_token"_s, u"tok-123"_s)));
        QVERIFY(!test::awaitTask(prefs.getString(u"auth_token"_s)));
        QVERIFY(test::awaitTask(prefs.setString(u"auth_token"_s, QString())));
        QVERIFY(test::awaitTask(prefs.setString(u"email"_s, u"me@example.com"_s)));
        QVERIFY(!readAll(path()).contains("tok-123"));
        QCOMPARE(test::awaitTask(store().getString(u"email"_s)), std::optional<QString>(u"me@example.com"_s));
    }

    // The real keychain answers consistently, and where there is none (headless machines)
    // it fails at once instead of hanging or keeping the secret somewhere else.
    void systemKeychainIsConsistent()
    {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("a desktop keychain may prompt the user");
        KeychainSecretStore keychain(u"KarvoTest"_s);
        const bool written = test::awaitTask(keychain.write(u"auth_token"_s, u"tok-123"_s));
        QCOMPARE(test::awaitTask(keychain.read(u"auth_token"_s)),
            written ? std::optional<QString>(u"tok-123"_s) : std::nullopt);
        QVERIFY(test::awaitTask(keychain.remove(u"auth_token"_s)));
        QVERIFY(!test::awaitTask(keychain.read(u"auth_token"_s)));
    }

    void clearSecretInTheFileIsDropped()
    {
        writeAll(path(), "{\"email\":\"me@example.com\",\"auth_token\":\"old-token\",\"password\":\"old-pw\"}");
        Preferences prefs = store();
        QVERIFY(test::awaitTask(prefs.isInit()));
        const QByteArray onDisk = readAll(path());
        QVERIFY2(!onDisk.contains("old-token") && !onDisk.contains("old-pw"), onDisk.constData());
        QCOMPARE(test::awaitTask(prefs.getString(u"email"_s)), std::optional<QString>(u"me@example.com"_s));
    }

    // Every write of the store (a value, the settings document) fails whole: the file keeps the
    // old document byte for byte, the call reports false and the store says why.
    void failedWriteKeepsTheOldValue_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<WriteFailure>("failure");
        QTest::newRow("disk full") << u"full"_s << WriteFailure::diskFull;
        QTest::newRow("folder not usable") << u"folder"_s << WriteFailure::notWritable;
    }

    void failedWriteKeepsTheOldValue()
    {
        QFETCH(QString, fault);
        QFETCH(WriteFailure, failure);
        const QByteArray old = "{\"config\":\"{\\\"overrideDns\\\":true}\",\"email\":\"old@example.com\"}";
        writeAll(path(), old);
        Preferences prefs = store();
        QVERIFY(test::awaitTask(prefs.isInit()));
        if (fault == u"folder"_s) {
            // A file where the directory should be: the store's folder cannot be written.
            QFile::remove(path());
            QVERIFY(QDir(_dir->path()).rmdir(_dir->path()));
            writeAll(_dir->path(), "blocker");
        }
        bool stringSaved = true;
        bool configSaved = true;
        {
            std::optional<test::FileSizeLimit> limit;
            if (fault == u"full"_s)
                limit.emplace(16);
            stringSaved = test::awaitTask(prefs.setString(u"email"_s, u"new@example.com"_s));
            configSaved = test::awaitTask(prefs.saveConfig(Json { { "overrideDns", false } }));
        }
        QVERIFY(!stringSaved);
        QVERIFY(!configSaved);
        QVERIFY(prefs.lastWriteError());
        QCOMPARE(prefs.lastWriteError()->failure(), failure);
        QCOMPARE(test::awaitTask(prefs.getString(u"email"_s)), std::optional<QString>(u"old@example.com"_s));
        if (fault == u"folder"_s) {
            QFile::remove(_dir->path());
            return;
        }
        QCOMPARE(readAll(path()), old);
        // Space again: the next write goes through and the error is gone.
        QVERIFY(test::awaitTask(prefs.setString(u"email"_s, u"new@example.com"_s)));
        QVERIFY(!prefs.lastWriteError());
    }
};

KARVO_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
