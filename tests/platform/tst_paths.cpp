#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "common/print.h"
#include "platform/app_path.h"
#include "platform/service_host.h"
#include "platform/single_instance_lock.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;

class TestPaths : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _home;
    QStringList _logged;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        commonPrint().setAppLogSink([this](const QString& line, LogLevel) { _logged << line; });
    }

    void cleanupTestCase() { commonPrint().setAppLogSink({}); }

    void init()
    {
        appPath().setHomeDirOverride(_home.path());
        setSelectedServiceBaseUrl(std::nullopt);
        _logged.clear();
    }

    void homeDefaultsToTheApplicationDataDirectory()
    {
        appPath().setHomeDirOverride(QString());
        QCOMPARE(appPath().homeDirPath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QCOMPARE(appPath().downloadDirPath(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    }

    void layout_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("relative");
        // _data() runs before init(): point the home directory here as well.
        appPath().setHomeDirOverride(_home.path());
        const AppPath& p = appPath();
        QTest::newRow("home") << p.homeDirPath() << QString();
        QTest::newRow("database") << p.databasePath() << u"database.sqlite"_s;
        QTest::newRow("core config") << p.configFilePath() << u"config.yaml"_s;
        QTest::newRow("profiles") << p.profilesPath() << u"profiles"_s;
        QTest::newRow("profile 7") << p.getProfilePath(7) << u"profiles/7.yaml"_s;
        QTest::newRow("providers root") << p.getProvidersRootPath() << u"profiles/providers"_s;
        QTest::newRow("providers of 7") << p.getProvidersDirPath(7) << u"profiles/providers/7"_s;
        QTest::newRow("scripts") << p.scriptsDirPath() << u"scripts"_s;
        QTest::newRow("script 9") << p.getScriptPath(9) << u"scripts/9.js"_s;
        QTest::newRow("preferences") << p.sharedPreferencesPath() << u"shared_preferences.json"_s;
        QTest::newRow("lock") << p.lockFilePath() << u"KarvoCore.lock"_s;
    }

    void layout()
    {
        QFETCH(QString, path);
        QFETCH(QString, relative);
        QCOMPARE(path, relative.isEmpty() ? _home.path() : _home.path() + u'/' + relative);
    }

    void tempFilePathIsFreshOnEveryRead()
    {
        const QString tempDir = _home.path() + u"/temporary"_s;
        const QString first = appPath().tempFilePath();
        const QString second = appPath().tempFilePath();
        QVERIFY(first != second);
        for (const QString& path : { first, second })
            QVERIFY2(QRegularExpression(u"^"_s + QRegularExpression::escape(tempDir) + u"/temp[0-9]{16,}[a-z]{8}$"_s)
                         .match(path)
                         .hasMatch(),
                qPrintable(path));
    }

    // A run cut short between writing a new file and renaming it over the old one leaves the
    // new file beside; the next start removes those of ours, and the copies of the temporary
    // folder, and nothing else.
    void leftoversOfARunCutShortGo_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("ownerOnly");
        QTest::addColumn<bool>("removed");
        const QString legacy = u"<legacy>/"_s;
        QTest::newRow("settings being replaced") << u"shared_preferences.json.tmp-3kq9z0f1lm2"_s << false << true;
        QTest::newRow("profile being replaced") << u"profiles/5.yaml.tmp-x"_s << true << true;
        QTest::newRow("script being replaced") << u"scripts/9.js.tmp-0a1b2c"_s << false << true;
        QTest::newRow("profile copy being checked") << u"temporary/temp1765800000123456abcdefgh"_s << true << true;
        QTest::newRow("its unfinished write") << u"temporary/temp1765800000123456abcdefgh.tmp-q1"_s << true << true;
        QTest::newRow("copy an older release left") << legacy + u"temp1765800000123456abcdefgh"_s << true << true;
        QTest::newRow("the settings") << u"shared_preferences.json"_s << false << false;
        QTest::newRow("a damaged copy") << u"shared_preferences.json.damaged-0123456789abcdef"_s << true << false;
        QTest::newRow("not our suffix") << u"profiles/5.yaml.tmp-X!"_s << false << false;
        QTest::newRow("a folder further down") << u"profiles/providers/5/a.yaml.tmp-x"_s << false << false;
        QTest::newRow("someone else's temporary file") << legacy + u"temp1765800000123456abc"_s << true << false;
        QTest::newRow("readable by others") << legacy + u"temp1765800000123456abcdefgh"_s << false << false;
    }

    void leftoversOfARunCutShortGo()
    {
        QFETCH(QString, file);
        QFETCH(bool, ownerOnly);
        QFETCH(bool, removed);
        QTemporaryDir systemTemporary;
        const QByteArray savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(systemTemporary.path()));
        const auto restore = qScopeGuard([&savedTmp] { qputenv("TMPDIR", savedTmp); });
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::TempLocation), systemTemporary.path());

        const QString path
            = file.startsWith(u"<legacy>/"_s) ? systemTemporary.filePath(file.mid(9)) : _home.filePath(file);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile leftover(path);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("password: secret\n");
        leftover.close();
        QVERIFY(leftover.setPermissions(ownerOnly
                ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        // What the unfinished write was replacing stays as it was.
        QFile settings(appPath().sharedPreferencesPath());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("{}");
        settings.close();

        QCOMPARE(removeLeftoverFiles(), removed ? 1 : 0);
        QCOMPARE(QFileInfo::exists(path), !removed);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(settings.readAll(), QByteArray("{}"));
        QFile::remove(path);
    }

    void coreSitsNextToTheExecutable()
    {
        QCOMPARE(appPath().executableDirPath(), QCoreApplication::applicationDirPath());
        QCOMPARE(appPath().corePath(), QCoreApplication::applicationDirPath() + u"/KarvoCore"_s);
    }

    // The socket lives in a folder no other user may enter, so none can take or block its name.
    void socketPathIsDrawnOnceInAPrivateFolder()
    {
        const QString path = unixSocketPath();
        const QString dir = unixSocketDir();
        QVERIFY(!dir.isEmpty());
        QVERIFY2(QRegularExpression(
                     u"^"_s + QRegularExpression::escape(dir) + u"/KarvoCoreSocket_(0|[1-9][0-9]{0,3})\\.sock$"_s)
                     .match(path)
                     .hasMatch(),
            qPrintable(path));
        QCOMPARE(unixSocketPath(), path);
        const QFileInfo info(dir);
        QVERIFY(info.isDir() && !info.isSymLink());
        QCOMPARE(info.ownerId(), uint(::geteuid()));
        QCOMPARE(info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QString other = nextUnixSocketPath(path);
        while (other == path)
            other = nextUnixSocketPath(path);
        QCOMPARE(QFileInfo(other).path(), dir);
        releaseUnixSocketDir();
    }

    void replaceSubscribeUrlDomain_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QVariant>("baseUrl"); // null: nothing selected yet
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("log"); // empty: nothing logged

        const QString sub = u"http://a.example.com/api/v1/client/subscribe?token=abc"_s;
        QTest::newRow("empty url") << QString() << QVariant(u"https://b.example.org"_s) << QString() << QString();
        QTest::newRow("nothing selected") << sub << QVariant() << sub << QString();
        QTest::newRow("empty selection") << sub << QVariant(QString()) << sub << QString();
        QTest::newRow("base without host") << sub << QVariant(u"/api"_s) << sub << QString();
        QTest::newRow("moved onto secure host b") << sub << QVariant(u"https://b.example.org"_s)
                                                  << u"https://b.example.org/api/v1/client/subscribe?token=abc"_s
                                                  << u"[APP] 订阅URL已替换: a.example.com -> b.example.org"_s;
        QTest::newRow("base port is kept")
            << u"http://a.example.com/s?x=1"_s << QVariant(u"https://b.example.org:8443"_s)
            << u"https://b.example.org:8443/s?x=1"_s << u"[APP] 订阅URL已替换: a.example.com -> b.example.org"_s;
        QTest::newRow("url port is dropped")
            << u"http://a.example.com:8080/s"_s << QVariant(u"https://b.example.org"_s) << u"https://b.example.org/s"_s
            << u"[APP] 订阅URL已替换: a.example.com -> b.example.org"_s;
        QTest::newRow("base without scheme keeps the url's")
            << u"http://a.example.com/s"_s << QVariant(u"//b.example.org"_s) << u"http://b.example.org/s"_s
            << u"[APP] 订阅URL已替换: a.example.com -> b.example.org"_s;
        QTest::newRow("already there") << u"https://b.example.org/s?token=abc"_s << QVariant(u"https://b.example.org"_s)
                                       << u"https://b.example.org/s?token=abc"_s << QString();
        QTest::newRow("repeated keys collapse, user info and fragment")
            << u"http://me:pw@a.example.com/s?a=1&b=2&a=3#top"_s << QVariant(u"https://b.example.org"_s)
            << u"https://b.example.org/s?a=3&b=2#top"_s << u"[APP] 订阅URL已替换: a.example.com -> b.example.org"_s;
        QTest::newRow("unparsable url") << u"sub://[broken/s?token=abc"_s << QVariant(u"https://b.example.org"_s)
                                        << u"sub://[broken/s?token=abc"_s << u"[APP] URL解析失败: "_s;
    }

    void replaceSubscribeUrlDomain()
    {
        QFETCH(QString, url);
        QFETCH(QVariant, baseUrl);
        QFETCH(QString, expected);
        QFETCH(QString, log);
        if (!baseUrl.isNull())
            setSelectedServiceBaseUrl(baseUrl.toString());
        QCOMPARE(karvo::replaceSubscribeUrlDomain(url), expected);
        QVERIFY2(!_logged.join(u'\n').contains(u"token"_s), qPrintable(_logged.join(u'\n')));
        if (log.isEmpty()) {
            QCOMPARE(_logged, QStringList());
        } else {
            QCOMPARE(_logged.size(), 1);
            QVERIFY2(_logged.first().startsWith(log), qPrintable(_logged.first()));
        }
    }

    // Two real processes: the lock is the operating system's, so a killed holder frees it.
    void lockIsHeldUntilTheHolderDies()
    {
        const QString lockFile = appPath().lockFilePath();
        QProcess first;
        first.start(QStringLiteral(LOCK_HOLDER), { lockFile });
        QVERIFY(first.waitForReadyRead(10000));
        QCOMPARE(first.readAll(), QByteArray("locked\n"));

        QProcess second;
        second.start(QStringLiteral(LOCK_HOLDER), { lockFile });
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(second.readAll(), QByteArray("busy\n"));

        first.kill(); // SIGKILL: no chance to clean up, as in a crash
        QVERIFY(first.waitForFinished(10000));

        QVERIFY(singleInstanceLock().acquire());
        QVERIFY(singleInstanceLock().acquire()); // taken once per process

        QProcess third;
        third.start(QStringLiteral(LOCK_HOLDER), { lockFile });
        QVERIFY(third.waitForFinished(10000));
        QCOMPARE(third.readAll(), QByteArray("busy\n"));
    }

    // A lock file that cannot be made is not a second instance: the folder is at fault.
    void lockFileThatCannotBeOpenedIsNotABusyLock_data()
    {
        QTest::addColumn<QString>("lockFile");
        QTest::newRow("missing folder") << u"/missing/dir/KarvoCore.lock"_s;
        QTest::newRow("folder is a file") << u"/blocker/KarvoCore.lock"_s;
    }

    void lockFileThatCannotBeOpenedIsNotABusyLock()
    {
        QFETCH(QString, lockFile);
        QFile blocker(_home.path() + u"/blocker"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcess holder;
        holder.start(QStringLiteral(LOCK_HOLDER), { _home.path() + lockFile });
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(holder.readAll(), QByteArray("unusable\n"));
        QCOMPARE(holder.exitCode(), 3);
    }
};

KARVO_TEST_MAIN(TestPaths)
#include "tst_paths.moc"
