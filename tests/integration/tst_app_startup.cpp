#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include "scrambled_config.h"
#include "startup_fixtures.h"
#include "test_main.h"

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// A running Karvo: the real executable in a private home, its output collected.
struct Instance
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray output;

    bool logged(const QByteArray& text) const { return output.contains(text); }
};

// Each wait below ends on its event, or on the end of the process that would have made it:
// this bound only keeps a hung run from waiting for ever. The real executable and its core
// start in a second on a quiet machine and in many more beside parallel builds and sanitizers.
constexpr int hangGuardMs = 240'000;

// Runs the event loop until `done` holds, or until `app` has ended without it holding.
bool waitFor(const Instance& app, const std::function<bool()>& done)
{
    QDeadlineTimer guard(hangGuardMs);
    while (!done()) {
        if (app.process->state() == QProcess::NotRunning || guard.hasExpired()) {
            // What it wrote last has been read by now.
            QCoreApplication::processEvents();
            return done();
        }
        QTest::qWait(20);
    }
    return true;
}

bool waitForOutput(const Instance& app, const QByteArray& text)
{
    return waitFor(app, [&app, &text] { return app.logged(text); });
}

struct ProcInfo
{
    char state = 0;
    qint64 parent = 0;
};

std::optional<ProcInfo> procInfo(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // "pid (name) state ppid ...": the name may hold blanks, so read after its closing bracket.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2 || fields[0].isEmpty())
        return std::nullopt;
    return ProcInfo { fields[0][0], fields[1].toLongLong() };
}

bool isGone(qint64 pid)
{
    const auto info = procInfo(pid);
    return !info || info->state == 'Z';
}

QStringList commandLine(qint64 pid)
{
    QFile file(u"/proc/%1/cmdline"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList parts;
    for (const QByteArray& part : file.readAll().split('\0'))
        if (!part.isEmpty())
            parts << QString::fromLocal8Bit(part);
    return parts;
}

// The KarvoCore processes the given process started.
QList<qint64> coresOf(qint64 parent)
{
    QList<qint64> cores;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const auto info = procInfo(pid);
        if (!info || info->parent != parent || info->state == 'Z')
            continue;
        const QStringList command = commandLine(pid);
        if (!command.isEmpty() && command.first().endsWith(u"/KarvoCore"_s))
            cores << pid;
    }
    return cores;
}

// The live KarvoCore processes whose socket lies under `root`, whoever their parent is.
QList<qint64> coresUnder(const QString& root)
{
    QList<qint64> cores;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || isGone(pid))
            continue;
        const QStringList command = commandLine(pid);
        if (command.size() >= 2 && command.first().endsWith(u"/KarvoCore"_s) && command.at(1).startsWith(root))
            cores << pid;
    }
    return cores;
}

// Stops (or lets go on) a process and everything it started, the process first so that it
// starts nothing new meanwhile.
void setStopped(qint64 root, bool stopped)
{
    const int sent = stopped ? SIGSTOP : SIGCONT;
    ::kill(pid_t(root), sent);
    QList<qint64> parents { root };
    while (!parents.isEmpty()) {
        const qint64 parent = parents.takeFirst();
        const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            bool isPid = false;
            const qint64 pid = entry.toLongLong(&isPid);
            const auto info = isPid ? procInfo(pid) : std::nullopt;
            if (info && info->parent == parent) {
                ::kill(pid_t(pid), sent);
                parents << pid;
            }
        }
    }
}

Json readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    return Json::parse(file.readAll().toStdString(), nullptr, false);
}

} // namespace

class TestAppStartup : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> _root;
    std::vector<std::unique_ptr<Instance>> _instances;

    QString homePath() const { return _root->filePath(u"home"_s); }
    // Where the application keeps its data under the private home.
    QString appHome() const { return homePath() + u"/.local/share/Karvo/Karvo"_s; }
    QString preferencesPath() const { return appHome() + u"/shared_preferences.json"_s; }

    Instance& start(const QMap<QString, QString>& extraEnv = {})
    {
        auto instance = std::make_unique<Instance>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No session bus: the keychain is simply not there, as on a bare machine.
        env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        env.insert(u"HOME"_s, homePath());
        env.insert(u"XDG_DATA_HOME"_s, homePath() + u"/.local/share"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, homePath() + u"/.config"_s);
        env.insert(u"XDG_CACHE_HOME"_s, homePath() + u"/.cache"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, _root->filePath(u"runtime"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"KARVO_CORE_FAULTS"_s, _root->filePath(u"core-marks.json"_s));
        // The desktop's proxy settings in a file of the private home.
        env.insert(u"GSETTINGS_BACKEND"_s, u"keyfile"_s);
        for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it)
            env.insert(it.key(), it.value());
        QProcess* process = instance->process.get();
        Instance* raw = instance.get();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        connect(process, &QProcess::readyRead, process, [raw] { raw->output += raw->process->readAll(); });
        process->start(qEnvironmentVariable("KARVO_BIN_DIR") + u"/Karvo"_s, QStringList());
        _instances.push_back(std::move(instance));
        return *raw;
    }

    // The desktop's proxy settings as the application sees them, through the real tool.
    QString desktopProxy(const QString& schema, const QString& key) const
    {
        QProcess tool;
        tool.setProcessEnvironment(desktopEnvironment());
        tool.start(u"gsettings"_s, { u"get"_s, schema, key });
        tool.waitForFinished();
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    void setDesktopProxy(const QString& schema, const QString& key, const QString& value) const
    {
        QProcess tool;
        tool.setProcessEnvironment(desktopEnvironment());
        tool.start(u"gsettings"_s, { u"set"_s, schema, key, value });
        tool.waitForFinished();
    }

    QProcessEnvironment desktopEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_CONFIG_HOME"_s, homePath() + u"/.config"_s);
        env.insert(u"GSETTINGS_BACKEND"_s, u"keyfile"_s);
        return env;
    }

    // The user's own proxy: an automatic configuration, which the application must put back.
    void setUsersOwnProxy() const
    {
        setDesktopProxy(u"org.gnome.system.proxy"_s, u"mode"_s, u"'auto'"_s);
        setDesktopProxy(u"org.gnome.system.proxy"_s, u"autoconfig-url"_s, u"'http://pac.corp/proxy.pac'"_s);
    }

    // How the desktop's proxy differs from the user's own, key by key; empty when it is theirs.
    QString differenceFromUsersOwnProxy() const
    {
        const QList<std::tuple<QString, QString, QString>> expected {
            { u"org.gnome.system.proxy"_s, u"mode"_s, u"'auto'"_s },
            { u"org.gnome.system.proxy"_s, u"autoconfig-url"_s, u"'http://pac.corp/proxy.pac'"_s },
            { u"org.gnome.system.proxy.http"_s, u"host"_s, u"''"_s },
            { u"org.gnome.system.proxy.http"_s, u"port"_s, u"8080"_s },
            { u"org.gnome.system.proxy.https"_s, u"host"_s, u"''"_s },
            { u"org.gnome.system.proxy.socks"_s, u"port"_s, u"0"_s },
        };
        QStringList differences;
        for (const auto& [schema, key, value] : expected) {
            const QString actual = desktopProxy(schema, key);
            if (actual != value)
                differences << schema + u' ' + key + u" is "_s + actual;
        }
        return differences.join(u"; "_s);
    }

    // While the application runs, its restore may still be writing one key after the other,
    // and a start it runs before that may still be under way: the user's own proxy is waited
    // for, looked at once each round (QTRY would look again and might catch that start). Once
    // the application has ended, nothing may be left to write.
    void verifyUsersOwnProxy(const Instance& app) const
    {
        if (app.process->state() != QProcess::NotRunning)
            QVERIFY(waitFor(app, [this] { return differenceFromUsersOwnProxy().isEmpty(); }));
        else
            QCOMPARE(differenceFromUsersOwnProxy(), QString());
    }

    // The application's environment with a stand-in for the desktop's tool in front of the real
    // one: it records each change the real tool made, and with `slow` takes its time over each
    // change as on a loaded machine.
    QMap<QString, QString> recordingDesktopTool(bool slow) const
    {
        const QString tools = _root->filePath(u"tools"_s);
        QDir().mkpath(tools);
        QFile script(tools + u"/gsettings"_s);
        if (!script.open(QIODevice::WriteOnly))
            return {};
        const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(u"gsettings"_s));
        const QByteArray changes = QFile::encodeName(changesPath());
        script.write("#!/bin/sh\n");
        if (slow)
            script.write("case \"$1\" in set|reset) sleep 0.4 ;; esac\n");
        script.write("'" + real + "' \"$@\" || exit $?\n");
        script.write("case \"$1\" in set|reset) echo \"$*\" >> '" + changes + "' ;; esac\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return { { u"PATH"_s, tools + u':' + qEnvironmentVariable("PATH") } };
    }

    // For cases about something else: the desktop has no proxy settings, so the application
    // runs its tool once and leaves it (each run is slow on a loaded machine).
    QMap<QString, QString> withoutDesktopProxy() const
    {
        const QString tools = _root->filePath(u"no-desktop"_s);
        QDir().mkpath(tools);
        QFile script(tools + u"/gsettings"_s);
        if (!script.open(QIODevice::WriteOnly))
            return {};
        script.write("#!/bin/sh\nexit 1\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return { { u"PATH"_s, tools + u':' + qEnvironmentVariable("PATH") } };
    }

    QString changesPath() const { return _root->filePath(u"desktop-changes.log"_s); }

    // Waits until the desktop's tool has made `change`, however briefly it then lasted.
    bool waitForChange(const Instance& app, const QByteArray& change) const
    {
        return waitFor(app, [&] {
            QFile file(changesPath());
            return file.open(QIODevice::ReadOnly) && file.readAll().split('\n').contains(change);
        });
    }

    // The mode is written last: once it is there, the other keys are too.
    bool waitForDesktopProxy(const Instance& app, const QString& mode) const
    {
        return waitFor(app, [&] { return desktopProxy(u"org.gnome.system.proxy"_s, u"mode"_s) == mode; });
    }

    static bool waitForExit(Instance& instance)
    {
        // A wait above may have seen the end already; then there is nothing left to wait for.
        if (instance.process->state() != QProcess::NotRunning && !instance.process->waitForFinished(hangGuardMs))
            return false;
        instance.output += instance.process->readAll();
        return true;
    }

    // Every file of the application's data and settings folders with its size, time and content
    // hash. The lock file is left out: taking a lock is what a second instance must do.
    QMap<QString, QString> snapshot() const
    {
        QMap<QString, QString> files;
        const QStringList roots { appHome(), homePath() + u"/.config"_s };
        for (const QString& root : roots) {
            QDirIterator it(
                root, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (path.endsWith(u"/KarvoCore.lock"_s))
                    continue;
                const QFileInfo info(path);
                QString entry
                    = QString::number(info.size()) + u' ' + QString::number(info.lastModified().toMSecsSinceEpoch());
                QFile file(path);
                if (info.isFile() && file.open(QIODevice::ReadOnly))
                    entry += u' '
                        + QString::fromLatin1(
                            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
                files.insert(path, entry);
            }
        }
        return files;
    }

    // Checks that the legacy store was migrated: the settings in the current format with the
    // data version, the profile under its new id in the database and on disk.
    void verifyMigrated()
    {
        const Json store = readJson(preferencesPath());
        QVERIFY(store.is_object());
        QCOMPARE(store.value("version", 0), 1);
        QVERIFY(!store.contains("clash_config"));
        const Json config = Json::parse(store.value("config", std::string("{}")), nullptr, false);
        QVERIFY(config.is_object());
        QVERIFY(config["currentProfileId"].is_number_integer());
        const qint64 profileId = config["currentProfileId"].get<qint64>();
        QCOMPARE(config["patchClashConfig"]["mixed-port"].get<int>(), 17892);
        QVERIFY(config["appSettingProps"]["autoRun"].get<bool>());

        QFile profile(appHome() + u"/profiles/%1.yaml"_s.arg(profileId));
        QVERIFY(profile.open(QIODevice::ReadOnly));
        QCOMPARE(profile.readAll(), legacyProfileYaml());

        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
            db.setDatabaseName(appHome() + u"/database.sqlite"_s);
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(u"SELECT \"id\", \"label\" FROM \"profiles\""_s));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toLongLong(), profileId);
            QCOMPARE(query.value(1).toString(), u"Legacy"_s);
            QVERIFY(!query.next());
        }
        QSqlDatabase::removeDatabase(u"check"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QFileInfo::exists(qEnvironmentVariable("KARVO_BIN_DIR") + u"/KarvoCore"_s));
        QVERIFY2(!QStandardPaths::findExecutable(u"gsettings"_s).isEmpty(), "gsettings is not installed");
    }

    void init()
    {
        _root = std::make_unique<QTemporaryDir>();
        QVERIFY(_root->isValid());
        QVERIFY(QDir().mkpath(appHome() + u"/profiles"_s));
        QVERIFY(QDir().mkpath(_root->filePath(u"runtime"_s)));
        QFile::setPermissions(
            _root->filePath(u"runtime"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QList<std::pair<QString, QByteArray>> files { { preferencesPath(), legacyPreferences() },
            { appHome() + u"/profiles/old-1.yaml"_s, legacyProfileYaml() },
            { _root->filePath(u"core-marks.json"_s), coreMarks() } };
        for (const auto& [path, content] : files) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
    }

    void cleanup()
    {
        for (auto& instance : _instances) {
            if (instance->process->state() != QProcess::NotRunning) {
                instance->process->kill();
                instance->process->waitForFinished(5000);
            }
            // A failure that shows only under load is found from what the application said.
            if (QTest::currentTestFailed())
                qWarning().noquote() << "application output:\n" << instance->output + instance->process->readAll();
        }
        _instances.clear();
        _root.reset();
    }

    // A legacy store is migrated, the current profile applied, the proxy started (auto-run) with
    // the desktop's proxy pointed at it, and every way of asking the application to end takes
    // the orderly exit, which puts the user's own proxy back.
    void legacyStartRunsAndExitsInOrder_data()
    {
        QTest::addColumn<int>("signal"); // 0: the system's quit request through the host
        QTest::newRow("quit request") << 0;
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void legacyStartRunsAndExitsInOrder()
    {
        QFETCH(int, signal);
        QMap<QString, QString> env;
        // The system's quit request goes through the host once start-up has finished: it is
        // sent when this test closes the application's standard input.
        if (signal == 0)
            env.insert(u"KARVO_QUIT_ON_INPUT_END"_s, u"1"_s);
        setUsersOwnProxy();
        Instance& app = start(env);
        QVERIFY(app.process->waitForStarted());
        const qint64 pid = app.process->processId();

        // Configured first, then switched on, as auto-run does at start-up.
        QVERIFY2(waitForOutput(app, "mark: startListener"), app.output.constData());
        QVERIFY(app.output.indexOf("mark: setupConfig") < app.output.indexOf("mark: startListener"));
        const QList<qint64> cores = coresOf(pid);
        QCOMPARE(cores.size(), 1);
        const QStringList coreCommand = commandLine(cores.first());
        QCOMPARE(coreCommand.size(), 2);
        const QString socketPath = coreCommand.at(1);
        QVERIFY(QFileInfo::exists(socketPath));

        // The applied configuration is the migrated profile, scrambled.
        QFile config(appHome() + u"/config.yaml"_s);
        QVERIFY(config.open(QIODevice::ReadOnly));
        const std::optional<QString> clear = karvo::standin::decryptConfig(config.readAll());
        QVERIFY(clear && clear->contains(u"legacy-node"_s));
        QVERIFY(clear->contains(u"mixed-port: 17892"_s));

        QVERIFY2(waitForDesktopProxy(app, u"'manual'"_s), app.output.constData());
        QCOMPARE(desktopProxy(u"org.gnome.system.proxy.http"_s, u"port"_s), u"17892"_s);

        if (signal == 0)
            app.process->closeWriteChannel();
        else
            QCOMPARE(::kill(pid_t(pid), signal), 0);
        QVERIFY2(waitForExit(app), app.output.constData());
        QCOMPARE(app.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process->exitCode(), 0);
        QVERIFY2(app.logged("[APP] exit"), app.output.constData());
        verifyUsersOwnProxy(app);
        QTRY_VERIFY_WITH_TIMEOUT(isGone(cores.first()), hangGuardMs);
        QVERIFY(!QFileInfo::exists(socketPath));
        for (const QString& name : { u"GEOIP.metadb"_s, u"GEOIP.dat"_s, u"GEOSITE.dat"_s, u"ASN.mmdb"_s })
            QVERIFY2(QFileInfo(appHome() + u'/' + name).size() > 0, qPrintable(name));
        verifyMigrated();
    }

    // A data folder that cannot hold the lock file is not a second instance: the start-up error
    // screen says the folder cannot be written, and it stays until the user closes it.
    void unusableDataFolderIsSaidOnScreen_data()
    {
        QTest::addColumn<QString>("blocked"); // relative to the data folder's parent
        QTest::newRow("data folder is a file") << u"Karvo"_s;
        QTest::newRow("lock file is a folder") << u"Karvo/KarvoCore.lock"_s;
    }

    void unusableDataFolderIsSaidOnScreen()
    {
        QFETCH(QString, blocked);
        const QString path = QFileInfo(appHome()).absolutePath() + u'/' + blocked;
        if (blocked.endsWith(u".lock"_s))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QDir(path).removeRecursively() && QFile(path).open(QIODevice::WriteOnly));
        Instance& app = start(withoutDesktopProxy());
        QVERIFY(app.process->waitForStarted());
        QVERIFY2(waitForOutput(app, "Karvo cannot write to its data folder"), app.output.constData());
        QVERIFY2(!app.logged("another instance is running"), app.output.constData());
        QCOMPARE(app.process->state(), QProcess::Running);
        app.process->kill();
        QVERIFY(app.process->waitForFinished(hangGuardMs));
    }

    // A quit request while start-up is still under way is not lost: it ends the application in
    // the orderly way once there is something to end, and the user's own proxy stays.
    void quitDuringStartUpEndsInOrder()
    {
        setUsersOwnProxy();
        Instance& app = start({ { u"KARVO_QUIT_AFTER_MS"_s, u"1"_s } });
        QVERIFY(app.process->waitForStarted());
        QVERIFY2(waitForExit(app), app.output.constData());
        QCOMPARE(app.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process->exitCode(), 0);
        QVERIFY2(app.logged("[APP] exit"), app.output.constData());
        // No core of this home outlives the application.
        QTRY_VERIFY_WITH_TIMEOUT(coresUnder(_root->path()).isEmpty(), hangGuardMs);
        verifyUsersOwnProxy(app);
    }

    // A core that keeps crashing takes the proxy with it: once the application stops starting
    // it again, the desktop's proxy is the user's own and nothing points at the dead port.
    void crashingCoreGivesTheUsersProxyBack()
    {
        {
            QFile faults(_root->filePath(u"core-marks.json"_s));
            QVERIFY(faults.open(QIODevice::WriteOnly | QIODevice::Truncate));
            faults.write("{\"startListener\": {\"stderr\": \"mark: startListener\\n\"}, "
                         "\"getTraffic\": {\"crash\": true, \"after\": 2}}");
        }
        setUsersOwnProxy();
        Instance& app = start(recordingDesktopTool(false));
        QVERIFY(app.process->waitForStarted());
        QVERIFY2(waitForOutput(app, "mark: startListener"), app.output.constData());
        // The core may crash before our proxy is fully on, and then it is on only for a moment:
        // what shows it happened is the change itself.
        QVERIFY2(waitForChange(app, "set org.gnome.system.proxy mode 'manual'"), app.output.constData());

        // Every restart runs the proxy again, and the core crashes again, until the application
        // gives up on it.
        QVERIFY2(waitForOutput(app, "is not started again"), app.output.constData());
        verifyUsersOwnProxy(app);
        QCOMPARE(app.process->state(), QProcess::Running);

        QCOMPARE(::kill(pid_t(app.process->processId()), SIGTERM), 0);
        QVERIFY2(waitForExit(app), app.output.constData());
        QCOMPARE(app.process->exitCode(), 0);
        verifyUsersOwnProxy(app);
    }

    // The exit's time limit does not cut short putting the user's proxy back: on a loaded
    // machine the desktop's tool takes its time over every key, and the quit request may even
    // come while the application is still pointing the desktop at its proxy.
    void slowDesktopToolStillGetsTheUsersProxyBack()
    {
        setUsersOwnProxy();
        Instance& app = start(recordingDesktopTool(true));
        QVERIFY(app.process->waitForStarted());
        QVERIFY2(waitForChange(app, "set org.gnome.system.proxy.http host '127.0.0.1'"), app.output.constData());
        QCOMPARE(::kill(pid_t(app.process->processId()), SIGTERM), 0);
        QVERIFY2(waitForExit(app), app.output.constData());
        QCOMPARE(app.process->exitCode(), 0);
        // The rest of our proxy and then the user's own take longer than the time limit.
        QVERIFY2(app.logged("exit: waiting for the system proxy"), app.output.constData());
        verifyUsersOwnProxy(app);
    }

    // Whatever umask the application inherits, its files and folders are the user's alone,
    // including copies made by the migration and files an older release left open.
    void filesAreOwnerOnly()
    {
        QVERIFY(QFile::setPermissions(appHome() + u"/profiles/old-1.yaml"_s,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const mode_t previous = ::umask(022);
        Instance& app = start();
        ::umask(previous);
        QVERIFY(app.process->waitForStarted());
        QVERIFY2(waitForOutput(app, "mark: startListener"), app.output.constData());
        // The settings and the database are written without waiting; let them land.
        QVERIFY(waitFor(app, [this] { return QFileInfo::exists(appHome() + u"/database.sqlite"_s); }));
        QCOMPARE(::kill(pid_t(app.process->processId()), SIGTERM), 0);
        QVERIFY2(waitForExit(app), app.output.constData());

        int checked = 0;
        QDirIterator it(appHome(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        for (QString path = appHome(); !path.isEmpty(); path = it.hasNext() ? it.next() : QString()) {
            struct stat info
            {
            };
            QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
            QVERIFY2(
                (info.st_mode & 077) == 0, qPrintable(u"%1 has mode %2"_s.arg(path).arg(info.st_mode & 0777, 0, 8)));
            ++checked;
        }
        QVERIFY(checked > 5);
    }

    // However Karvo ends, its core ends with it; the socket it leaves is cleared at the next
    // start.
    void coreEndsWithAKilledApplication()
    {
        Instance& first = start(withoutDesktopProxy());
        QVERIFY(first.process->waitForStarted());
        QVERIFY2(waitForOutput(first, "mark: startListener"), first.output.constData());
        const QList<qint64> cores = coresOf(first.process->processId());
        QCOMPARE(cores.size(), 1);
        const QString socketPath = commandLine(cores.first()).value(1);
        QVERIFY(QFileInfo::exists(socketPath));

        first.process->kill(); // SIGKILL: nothing of Karvo runs any more
        QVERIFY(first.process->waitForFinished(hangGuardMs));
        QTRY_VERIFY_WITH_TIMEOUT(isGone(cores.first()), hangGuardMs);
        QVERIFY(QFileInfo::exists(socketPath));

        Instance& second = start(withoutDesktopProxy());
        QVERIFY(second.process->waitForStarted());
        QVERIFY2(waitForOutput(second, "mark: startListener"), second.output.constData());
        QVERIFY2(second.logged("stale core socket"), second.output.constData());
        QVERIFY(!QFileInfo::exists(socketPath) || coresOf(second.process->processId()).size() == 1);
        QCOMPARE(::kill(pid_t(second.process->processId()), SIGTERM), 0);
        QVERIFY(waitForExit(second));
    }

    // A damaged settings file or database: Karvo keeps a copy beside it, starts (default
    // settings; a fresh database) and says so once, naming the file and the copy. The next
    // start has nothing to say and keeps no second copy.
    void damagedFilesAreKeptAndKarvoRuns_data()
    {
        QTest::addColumn<QString>("damaged");
        QTest::newRow("settings document cut short") << u"document"_s;
        QTest::newRow("settings file of random bytes") << u"settings"_s;
        QTest::newRow("database cut in half") << u"database"_s;
    }

    void damagedFilesAreKeptAndKarvoRuns()
    {
        QFETCH(QString, damaged);
        const QString databasePath = appHome() + u"/database.sqlite"_s;
        QString path = preferencesPath();
        QByteArray content;
        if (damaged == u"document"_s) {
            content = legacyPreferences();
            content.replace("{\\\"autoRun\\\": true}}\"", "{\\\"autoRun\\\": true}\"");
        } else if (damaged == u"settings"_s) {
            content = QByteArray("\x8f\x00\xd3{\"\xff\x17 settings", 16);
        } else {
            // A first run migrates the legacy store into the database.
            Instance& first = start(withoutDesktopProxy());
            QVERIFY(first.process->waitForStarted());
            QVERIFY2(waitForOutput(first, "mark: startListener"), first.output.constData());
            QCOMPARE(::kill(pid_t(first.process->processId()), SIGTERM), 0);
            QVERIFY(waitForExit(first));
            path = databasePath;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            content = file.readAll();
            QVERIFY(content.size() > 4096 * 3);
            content.truncate(content.size() / 2);
        }
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        // The profile files are the user's: none goes with a damaged file.
        const QStringList profileFiles = QDir(appHome() + u"/profiles"_s).entryList({ u"*.yaml"_s });
        QVERIFY(!profileFiles.isEmpty());
        const QByteArray told = damaged == u"database"_s ? "The database " : "The settings file ";
        for (int run = 0; run < 2; ++run) {
            Instance& app = start(withoutDesktopProxy());
            QVERIFY(app.process->waitForStarted());
            QVERIFY2(waitForOutput(app, "init status"), app.output.constData());
            QVERIFY2(!app.logged("start-up failed"), app.output.constData());
            QCOMPARE(app.output.count(told + path.toUtf8() + " is damaged. A copy was kept at "), run == 0 ? 1 : 0);
            QCOMPARE(::kill(pid_t(app.process->processId()), SIGTERM), 0);
            QVERIFY(waitForExit(app));
        }
        const QStringList copies = QDir(appHome()).entryList({ QFileInfo(path).fileName() + u".damaged-*"_s });
        QCOMPARE(copies.size(), 1);
        QFile copy(appHome() + u'/' + copies.first());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), content);
        QCOMPARE(QDir(appHome() + u"/profiles"_s).entryList({ u"*.yaml"_s }), profileFiles);
    }

    // A run killed between writing a new file and renaming it over the old one, or while a
    // copy of a profile was being checked, leaves files behind: the next start removes them
    // (older releases' copies in the system's temporary folder too), and the files they were
    // to replace are whole.
    void leftoversOfAKilledRunGoAtTheNextStart()
    {
        const QString systemTemporary = _root->filePath(u"tmp"_s);
        QVERIFY(QDir().mkpath(systemTemporary));
        QVERIFY(QDir().mkpath(appHome() + u"/temporary"_s));
        const QStringList leftovers { preferencesPath() + u".tmp-2n8yq0vj3kfa"_s,
            appHome() + u"/profiles/old-1.yaml.tmp-z"_s, appHome() + u"/temporary/temp1765800000123456qwertyui"_s,
            systemTemporary + u"/temp1765800000123456asdfghjk"_s };
        for (const QString& path : leftovers) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("proxies: [{name: a, password: secret}]\n");
            file.close();
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        // Not ours, though in the same folder.
        const QString foreign = systemTemporary + u"/temp-of-another-program"_s;
        QFile(foreign).open(QIODevice::WriteOnly);

        QMap<QString, QString> env = withoutDesktopProxy();
        env.insert(u"TMPDIR"_s, systemTemporary);
        Instance& app = start(env);
        QVERIFY(app.process->waitForStarted());
        QVERIFY2(waitForOutput(app, "init status"), app.output.constData());
        for (const QString& path : leftovers)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        QVERIFY(QFileInfo::exists(foreign));
        QCOMPARE(::kill(pid_t(app.process->processId()), SIGTERM), 0);
        QVERIFY(waitForExit(app));
        verifyMigrated();
    }

    // A backup of the user's own proxy that cannot be read is kept beside and said; the
    // desktop's values as found become the backup and come back at the exit.
    void unreadableProxyBackupIsKeptAndSaid()
    {
        const QString backup = appHome() + u"/system_proxy_backup.json"_s;
        const QByteArray damaged = "{\"gnome\": [{\"group\": \"org.gno";
        {
            QFile file(backup);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        setUsersOwnProxy();
        Instance& app = start();
        QVERIFY(app.process->waitForStarted());
        QVERIFY2(waitForDesktopProxy(app, u"'manual'"_s), app.output.constData());
        const QStringList copies = QDir(appHome()).entryList({ u"system_proxy_backup.json.damaged-*"_s }, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QFile copy(appHome() + u'/' + copies.first());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), damaged);
        QVERIFY2(waitForOutput(app,
                     "could not be read, so Karvo cannot put them back. It was kept at "
                         + QFile::encodeName(copy.fileName())),
            app.output.constData());
        QCOMPARE(::kill(pid_t(app.process->processId()), SIGTERM), 0);
        QVERIFY2(waitForExit(app), app.output.constData());
        verifyUsersOwnProxy(app);
        QVERIFY(QFileInfo::exists(copy.fileName()));
    }

    // A second launch while the first runs ends at once with exit code 0 and changes nothing:
    // no file of the first is touched and no second core is started.
    void secondInstanceChangesNothing()
    {
        Instance& first = start(withoutDesktopProxy());
        QVERIFY(first.process->waitForStarted());
        QVERIFY2(waitForOutput(first, "mark: startListener"), first.output.constData());
        const QList<qint64> cores = coresOf(first.process->processId());
        QCOMPARE(cores.size(), 1);
        // The first may still be writing what it writes without waiting (the profile list, the
        // settings): held still, it changes nothing while the second runs, and it keeps its lock.
        const qint64 held = first.process->processId();
        setStopped(held, true);
        const auto resume = qScopeGuard([held] { setStopped(held, false); });
        const QMap<QString, QString> before = snapshot();
        QVERIFY(before.contains(preferencesPath()));

        Instance& second = start(withoutDesktopProxy());
        QVERIFY(waitForExit(second));
        QCOMPARE(second.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process->exitCode(), 0);
        QVERIFY2(!second.logged("init status"), second.output.constData());
        QVERIFY(!second.logged("mark:"));

        QCOMPARE(snapshot(), before);
        QCOMPARE(first.process->state(), QProcess::Running);
        QCOMPARE(coresOf(first.process->processId()), cores);
        setStopped(held, false);

        QCOMPARE(::kill(pid_t(first.process->processId()), SIGTERM), 0);
        QVERIFY(waitForExit(first));
        QCOMPARE(first.process->exitCode(), 0);
    }
};

KARVO_TEST_MAIN(TestAppStartup)
#include "tst_app_startup.moc"
