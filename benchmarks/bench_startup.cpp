// Time from starting Karvo to its first window on screen, measured from outside: the
// benchmark starts the program and watches the X server for the first top-level window it
// maps. Run it under a private X server:
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/ci/bin/karvo_bench_startup [--runs N] [--karvo PATH]
//
// Each run starts Karvo in the same private home (prepared by one run that is not counted,
// as a second start after installation), without a session bus, and ends it with SIGTERM.
// It prints every run and the median, and exits with 1 when the target is missed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double targetMs = 250.0;
constexpr auto windowTimeout = std::chrono::seconds(20);

// The X server's notices of windows mapped on the root window, read one by one.
class MapWatcher
{
public:
    MapWatcher()
        : _connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(_connection))
            return;
        _root = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(_connection, _root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(_connection);
        _ready = true;
    }

    ~MapWatcher() { xcb_disconnect(_connection); }

    bool ready() const { return _ready; }

    // Drops what came before, so a run sees only its own windows.
    void drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(_connection))
            std::free(event);
    }

    // The moment the next top-level window was mapped, or none before the deadline.
    std::optional<Clock::time_point> waitForMap(Clock::time_point deadline)
    {
        pollfd descriptor { xcb_get_file_descriptor(_connection), POLLIN, 0 };
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(_connection)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                    && reinterpret_cast<xcb_map_notify_event_t*>(event)->event == _root;
                std::free(event);
                if (mapped)
                    return Clock::now();
            }
            ::poll(&descriptor, 1, 5);
        }
        return std::nullopt;
    }

private:
    xcb_connection_t* _connection;
    xcb_window_t _root = 0;
    bool _ready = false;
};

QProcessEnvironment privateEnvironment(const QTemporaryDir& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = root.filePath(QStringLiteral("home"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // As on a machine without a desktop session: no keychain to ask.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

// One start: the time to the first mapped window in milliseconds, or none.
std::optional<double> timeOneStart(const QString& karvo, const QProcessEnvironment& env, MapWatcher& watcher)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    watcher.drain();
    const Clock::time_point started = Clock::now();
    process.start(karvo, QStringList());
    if (!process.waitForStarted())
        return std::nullopt;
    const std::optional<Clock::time_point> shown = watcher.waitForMap(started + windowTimeout);
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(15'000)) {
        process.kill();
        process.waitForFinished();
    }
    if (!shown)
        return std::nullopt;
    return std::chrono::duration<double, std::milli>(*shown - started).count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString karvo = QCoreApplication::applicationDirPath() + QStringLiteral("/Karvo");
    int runs = 9;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QStringLiteral("--runs"))
            runs = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == QStringLiteral("--karvo"))
            karvo = arguments[i + 1];
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("no X display: run under xvfb-run (see the top of bench_startup.cpp)\n", stderr);
        return 2;
    }
    MapWatcher watcher;
    if (!watcher.ready()) {
        std::fputs("cannot connect to the X display\n", stderr);
        return 2;
    }
    QTemporaryDir root;
    QDir().mkpath(root.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QProcessEnvironment env = privateEnvironment(root);

    // The first start lays out the home (settings, database, geo data) and is not counted.
    if (!timeOneStart(karvo, env, watcher)) {
        std::fprintf(stderr, "%s showed no window\n", qPrintable(karvo));
        return 2;
    }
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const std::optional<double> ms = timeOneStart(karvo, env, watcher);
        if (!ms) {
            std::fprintf(
                stderr, "run %d: no window within %lld s\n", run + 1, static_cast<long long>(windowTimeout.count()));
            return 1;
        }
        std::printf("run %d: first window after %.1f ms\n", run + 1, *ms);
        times.push_back(*ms);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const bool met = median < targetMs;
    std::printf("start to first window: median %.1f ms of %d runs (min %.1f, max %.1f; target < %.0f ms): %s\n", median,
        runs, times.front(), times.back(), targetMs, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
