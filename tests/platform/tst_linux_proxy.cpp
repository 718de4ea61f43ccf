#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/future_ext.h"
#include "platform/command_runner.h"
#include "proxy/linux_proxy.h"
#include "recording_command_runner.h"
#include "test_main.h"
#include "write_faults.h"

using namespace karvo;
using namespace karvo::plugins;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;
using karvo::test::RecordingCommandRunner;

namespace {

// The real tool, reading and writing a private settings file.
QString gsettingsGet(const QString& schema, const QString& key)
{
    QProcess process;
    process.start(u"gsettings"_s, { u"get"_s, schema, key });
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A change through the real tool runs it once per key, some sixteen runs, and a loaded machine
// takes a second or more over each: this bound only keeps a hung tool from waiting for ever.
constexpr int toolRunsGuardMs = 240'000;

// A platform whose every change waits until the test lets it finish.
class GatedPlatform final : public ProxyPlatform
{
public:
    QCoro::Task<bool> startProxy(int port, QStringList) override
    {
        co_return co_await run(u"start "_s + QString::number(port));
    }
    QCoro::Task<bool> stopProxy() override { co_return co_await run(u"stop"_s); }

    void release()
    {
        Completer<void> gate = gates.takeFirst();
        gate.complete();
    }

    QStringList started;
    QStringList finished;
    QList<Completer<void>> gates;

private:
    QCoro::Task<bool> run(QString what)
    {
        started.append(what);
        Completer<void> gate;
        gates.append(gate);
        co_await gate.future();
        finished.append(what);
        co_return true;
    }
};

// A desktop's settings tool over a map, which can lose writes the way a busy desktop does: the
// tool reports success and the value is not there.
class FakeGsettings final : public CommandRunner
{
public:
    QCoro::Task<CommandResult> run(QString program, QStringList arguments) override
    {
        if (program != u"gsettings"_s)
            co_return CommandResult {};
        const QString key = arguments.value(1) + u' ' + arguments.value(2);
        const QString verb = arguments.value(0);
        if (verb == u"get"_s)
            co_return CommandResult { true, 0, values.value(key, u"''"_s) + u'\n', {} };
        ++writes;
        if (lostWrites.value(key) > 0)
            --lostWrites[key];
        else
            values[key] = arguments.value(3);
        co_return CommandResult { true, 0, {}, {} };
    }

    QMap<QString, QString> values;
    // How many of the next writes of a key are lost.
    QMap<QString, int> lostWrites;
    int writes = 0;
};

} // namespace

class TestLinuxProxy : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _config;

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"gsettings"_s).isEmpty())
            QSKIP("gsettings is not installed");
        // The keyfile backend keeps the settings in a file of this private folder, so the
        // tool's separate runs share them.
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", _config.path().toUtf8());
        // No KDE here, whatever is installed on the machine.
        qputenv("PATH", "/usr/bin:/bin");
    }

    void init() { QFile::remove(_config.filePath(u"glib-2.0/settings/keyfile"_s)); }

    void startAndStopRestoreTheUsersOwnProxy()
    {
        QProcess::execute(u"gsettings"_s, { u"set"_s, u"org.gnome.system.proxy"_s, u"mode"_s, u"'manual'"_s });
        QProcess::execute(u"gsettings"_s, { u"set"_s, u"org.gnome.system.proxy.http"_s, u"host"_s, u"'proxy.corp'"_s });
        QProcess::execute(
            u"gsettings"_s, { u"set"_s, u"org.gnome.system.proxy"_s, u"ignore-hosts"_s, u"['intra.corp']"_s });

        ProcessCommandRunner runner;
        QTemporaryDir home;
        const QString snapshot = home.filePath(u"backup.json"_s);
        {
            LinuxProxy proxy(runner, [snapshot] { return snapshot; });
            QVERIFY(awaitTask(proxy.startProxy(7892, { u"localhost"_s, u"*.o'neil.test"_s }), toolRunsGuardMs));
            QCOMPARE(gsettingsGet(u"org.gnome.system.proxy"_s, u"mode"_s), u"'manual'"_s);
            QCOMPARE(gsettingsGet(u"org.gnome.system.proxy.http"_s, u"host"_s), u"'127.0.0.1'"_s);
            QCOMPARE(gsettingsGet(u"org.gnome.system.proxy.https"_s, u"port"_s), u"7892"_s);
            QCOMPARE(gsettingsGet(u"org.gnome.system.proxy.socks"_s, u"port"_s), u"7892"_s);
            QCOMPARE(
                gsettingsGet(u"org.gnome.system.proxy"_s, u"ignore-hosts"_s), u"['localhost', \"*.o'neil.test\"]"_s);
            // A second start (a new port) keeps the user's settings, not ours, for the restore.
            QVERIFY(awaitTask(proxy.startProxy(7893, {}), toolRunsGuardMs));
            QCOMPARE(gsettingsGet(u"org.gnome.system.proxy"_s, u"ignore-hosts"_s), u"@as []"_s);
            QVERIFY(QFile::exists(snapshot));
        }
        // A later run (after a crash, say) still knows what to put back.
        LinuxProxy later(runner, [snapshot] { return snapshot; });
        QVERIFY(awaitTask(later.stopProxy(), toolRunsGuardMs));
        QCOMPARE(gsettingsGet(u"org.gnome.system.proxy"_s, u"mode"_s), u"'manual'"_s);
        QCOMPARE(gsettingsGet(u"org.gnome.system.proxy.http"_s, u"host"_s), u"'proxy.corp'"_s);
        QCOMPARE(gsettingsGet(u"org.gnome.system.proxy.http"_s, u"port"_s), u"8080"_s);
        QCOMPARE(gsettingsGet(u"org.gnome.system.proxy.socks"_s, u"host"_s), u"''"_s);
        QCOMPARE(gsettingsGet(u"org.gnome.system.proxy"_s, u"ignore-hosts"_s), u"['intra.corp']"_s);
        QVERIFY(!QFile::exists(snapshot));
    }

    void stopWithoutStartLeavesTheDesktopAlone()
    {
        QProcess::execute(u"gsettings"_s, { u"set"_s, u"org.gnome.system.proxy"_s, u"mode"_s, u"'auto'"_s });
        RecordingCommandRunner recorder;
        LinuxProxy proxy(recorder);
        QVERIFY(awaitTask(proxy.stopProxy()));
        QVERIFY(recorder.calls.isEmpty());
        QCOMPARE(gsettingsGet(u"org.gnome.system.proxy"_s, u"mode"_s), u"'auto'"_s);
    }

    // The in-memory backend accepts every value we write: the schema checks their types.
    void everyValueFitsTheSchema()
    {
        qputenv("GSETTINGS_BACKEND", "memory");
        const auto restore = qScopeGuard([] { qputenv("GSETTINGS_BACKEND", "keyfile"); });
        for (const QStringList& bypass : { QStringList {}, QStringList { u"a.test"_s, u"back\\slash"_s } }) {
            for (const LinuxProxy::Setting& setting : LinuxProxy::gnomeSettings(65535, bypass)) {
                const int status
                    = QProcess::execute(u"gsettings"_s, { u"set"_s, setting.group, setting.key, *setting.value });
                QVERIFY2(status == 0, qPrintable(setting.key + u' ' + *setting.value));
            }
        }
    }

    void noDesktopToolsIsAFailure()
    {
        RecordingCommandRunner recorder;
        recorder.answer(u"gsettings"_s, CommandResult { false, -1, {}, u"gsettings: not found"_s });
        recorder.answer(u"kwriteconfig"_s, CommandResult { false, -1, {}, {} });
        LinuxProxy proxy(recorder);
        QVERIFY(!awaitTask(proxy.startProxy(7892, {})));
        QVERIFY(proxy.saved().isEmpty());
    }

    void kdeSettingsAreKeptAndPutBack()
    {
        RecordingCommandRunner recorder;
        recorder.answer(u"gsettings"_s, CommandResult { false, -1, {}, {} });
        recorder.answer(u"kwriteconfig6"_s, CommandResult { false, -1, {}, {} });
        recorder.answer(u"kreadconfig6"_s, CommandResult { false, -1, {}, {} });
        recorder.answer(u"kreadconfig5 --file kioslaverc --group Proxy Settings --key ProxyType"_s,
            CommandResult { true, 0, u"0\n"_s, {} });
        recorder.answer(u"kreadconfig5 --file kioslaverc --group Proxy Settings --key NoProxyFor"_s,
            CommandResult { true, 0, u"\n"_s, {} });
        LinuxProxy proxy(recorder);
        QVERIFY(awaitTask(proxy.startProxy(7892, { u"a.test"_s, u"b.test"_s })));
        QVERIFY(recorder.lines().contains(
            u"kwriteconfig5 --file kioslaverc --group Proxy Settings --key httpProxy http://127.0.0.1 7892"_s));
        QVERIFY(recorder.lines().contains(
            u"kwriteconfig5 --file kioslaverc --group Proxy Settings --key NoProxyFor a.test,b.test"_s));
        QVERIFY(
            recorder.lines().contains(u"kwriteconfig5 --file kioslaverc --group Proxy Settings --key ProxyType 1"_s));

        recorder.calls.clear();
        QVERIFY(awaitTask(proxy.stopProxy()));
        const QStringList lines = recorder.lines();
        const auto at = [&lines](const QString& line) { return lines.indexOf(line); };
        // The type goes back first; keys the user never had are deleted, not emptied.
        QVERIFY(at(u"kwriteconfig5 --file kioslaverc --group Proxy Settings --key ProxyType 0"_s) >= 0);
        QVERIFY(at(u"kwriteconfig5 --file kioslaverc --group Proxy Settings --key NoProxyFor --delete"_s)
            > at(u"kwriteconfig5 --file kioslaverc --group Proxy Settings --key ProxyType 0"_s));
        QVERIFY(lines.contains(u"kwriteconfig5 --file kioslaverc --group Proxy Settings --key httpProxy --delete"_s));
        QVERIFY(proxy.saved().isEmpty());
    }

    // The user's settings are kept in the file before ours replace them; a file that cannot be
    // written leaves the desktop untouched and says why.
    void unstoredBackupLeavesTheProxyAlone_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("failure");
        QTest::newRow("disk full") << u"full"_s << u"Could not save backup.json: the disk is full"_s;
        QTest::newRow("folder not writable")
            << u"folder"_s << u"Could not save backup.json: the folder is not writable"_s;
    }

    void unstoredBackupLeavesTheProxyAlone()
    {
        QFETCH(QString, fault);
        QFETCH(QString, failure);
        FakeGsettings desktop;
        desktop.values[u"org.gnome.system.proxy mode"_s] = u"'auto'"_s;
        QTemporaryDir home;
        QString folder = home.filePath(u"data"_s);
        if (fault == u"folder"_s) {
            QVERIFY(test::blockFolder(folder));
            folder += u"/inner"_s;
        }
        const QString snapshot = folder + u"/backup.json"_s;
        LinuxProxy proxy(desktop, [snapshot] { return snapshot; });
        bool started = true;
        {
            std::optional<test::FileSizeLimit> limit;
            if (fault == u"full"_s)
                limit.emplace(16);
            started = awaitTask(proxy.startProxy(7892, { u"localhost"_s }));
        }
        QVERIFY(!started);
        QCOMPARE(desktop.writes, 0);
        QCOMPARE(proxy.lastFailure(), std::optional(failure));
        QVERIFY(proxy.saved().isEmpty());
        QVERIFY(!QFileInfo::exists(snapshot));

        // Once the file can be written, the proxy goes on and the failure is forgotten.
        if (fault == u"folder"_s)
            return;
        QVERIFY(awaitTask(proxy.startProxy(7892, { u"localhost"_s })));
        QCOMPARE(desktop.values.value(u"org.gnome.system.proxy mode"_s), u"'manual'"_s);
        QCOMPARE(proxy.lastFailure(), std::nullopt);
        QVERIFY(QFileInfo::exists(snapshot));
    }

    // A backup that cannot be read is kept beside, named by its content as the other damaged
    // files are, before a new one takes its name, and said once. One that can be neither read
    // nor kept is left as it is, and the desktop is not changed.
    void unreadableBackupIsKeptBeside_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: a folder where the file should be
        QTest::addColumn<bool>("kept");
        QTest::newRow("cut short") << QByteArray("{\"gnome\": [{\"group\": \"org.gnome.system.pro") << true;
        QTest::newRow("not a backup") << QByteArray("{\"gnome\": [{\"key\": 7}]}") << true;
        QTest::newRow("random bytes") << QByteArray("\x8f\x00\xd3{\xff", 5) << true;
        QTest::newRow("cannot be read") << QByteArray() << false;
    }

    void unreadableBackupIsKeptBeside()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, kept);
        FakeGsettings desktop;
        desktop.values[u"org.gnome.system.proxy mode"_s] = u"'auto'"_s;
        QTemporaryDir home;
        const QString snapshot = home.filePath(u"backup.json"_s);
        if (content.isEmpty()) {
            QVERIFY(QDir().mkpath(snapshot + u"/inside"_s));
        } else {
            QFile file(snapshot);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        LinuxProxy proxy(desktop, [snapshot] { return snapshot; });

        QCOMPARE(awaitTask(proxy.startProxy(7892, {})), kept);
        const QStringList copies = QDir(home.path()).entryList({ u"backup.json.damaged-*"_s }, QDir::Files);
        if (!kept) {
            QCOMPARE(desktop.writes, 0);
            QVERIFY(proxy.lastFailure().has_value());
            QVERIFY(QFileInfo(snapshot + u"/inside"_s).isDir());
            QVERIFY(copies.isEmpty());
            QCOMPARE(proxy.takeDamagedBackup(), std::nullopt);
            // Stopping neither removes nor replaces it.
            QVERIFY(awaitTask(proxy.stopProxy()));
            QVERIFY(QFileInfo(snapshot + u"/inside"_s).isDir());
            return;
        }
        QCOMPARE(copies.size(), 1);
        QFile copy(home.filePath(copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), content);
        QCOMPARE(proxy.takeDamagedBackup(), std::optional(copy.fileName()));
        QCOMPARE(proxy.takeDamagedBackup(), std::nullopt);
        // The desktop's values as they were found are the backup now, and come back.
        QCOMPARE(desktop.values.value(u"org.gnome.system.proxy mode"_s), u"'manual'"_s);
        QVERIFY(awaitTask(proxy.stopProxy()));
        QCOMPARE(desktop.values.value(u"org.gnome.system.proxy mode"_s), u"'auto'"_s);
        QVERIFY(!QFileInfo::exists(snapshot));
        QVERIFY(QFileInfo::exists(copy.fileName()));
    }

    // The restore reads the desktop's values back: a write the tool reported done but lost is
    // written again, and a desktop that keeps refusing keeps the backup for the next stop.
    void restoreIsReadBackBeforeTheBackupGoes_data()
    {
        QTest::addColumn<int>("lost");
        QTest::addColumn<bool>("restored");
        QTest::newRow("every write lands") << 0 << true;
        QTest::newRow("a write lost once") << 1 << true;
        QTest::newRow("a write always lost") << 100 << false;
    }

    void restoreIsReadBackBeforeTheBackupGoes()
    {
        QFETCH(int, lost);
        QFETCH(bool, restored);
        FakeGsettings desktop;
        desktop.values[u"org.gnome.system.proxy mode"_s] = u"'auto'"_s;
        desktop.values[u"org.gnome.system.proxy.http host"_s] = u"''"_s;
        QTemporaryDir home;
        const QString snapshot = home.filePath(u"backup.json"_s);
        LinuxProxy proxy(desktop, [snapshot] { return snapshot; });
        QVERIFY(awaitTask(proxy.startProxy(7892, {})));
        QCOMPARE(desktop.values.value(u"org.gnome.system.proxy.http host"_s), u"'127.0.0.1'"_s);

        desktop.lostWrites[u"org.gnome.system.proxy.http host"_s] = lost;
        QCOMPARE(awaitTask(proxy.stopProxy()), restored);
        QCOMPARE(desktop.values.value(u"org.gnome.system.proxy mode"_s), u"'auto'"_s);
        QCOMPARE(desktop.values.value(u"org.gnome.system.proxy.http host"_s) == u"''"_s, restored);
        QCOMPARE(proxy.saved().isEmpty(), restored);
        QCOMPARE(QFileInfo::exists(snapshot), !restored);
        if (restored)
            return;
        // The next stop, with a desktop that takes the value again, finishes the restore.
        desktop.lostWrites.clear();
        QVERIFY(awaitTask(proxy.stopProxy()));
        QCOMPARE(desktop.values.value(u"org.gnome.system.proxy.http host"_s), u"''"_s);
        QVERIFY(!QFileInfo::exists(snapshot));
    }

    // On, off, on in quick succession: the waiting "off" is replaced, and the system ends on.
    void changesRunOneAtATimeAndTheLastWins()
    {
        GatedPlatform platform;
        SerializedProxy proxy(platform);
        std::optional<bool> first, second, third;
        auto run
            = [](QCoro::Task<bool> task, std::optional<bool>& out) -> QCoro::Task<> { out = co_await std::move(task); };
        run(proxy.startProxy(1, {}), first);
        run(proxy.stopProxy(), second);
        run(proxy.startProxy(2, {}), third);
        QCOMPARE(platform.started, QStringList { u"start 1"_s });

        platform.release();
        QTRY_COMPARE(platform.started, (QStringList { u"start 1"_s, u"start 2"_s }));
        QVERIFY(first.has_value());
        QVERIFY(!second.has_value());
        platform.release();
        QTRY_VERIFY(third.has_value());
        // The replaced change reports the outcome of the one that ran in its place.
        QVERIFY(second.has_value());
        QCOMPARE(platform.finished, (QStringList { u"start 1"_s, u"start 2"_s }));

        // Idle again: the next change runs at once.
        std::optional<bool> fourth;
        run(proxy.stopProxy(), fourth);
        QCOMPARE(platform.started.last(), u"stop"_s);
        platform.release();
        QTRY_VERIFY(fourth.has_value());
    }
};

KARVO_TEST_MAIN(TestLinuxProxy)
#include "tst_linux_proxy.moc"
