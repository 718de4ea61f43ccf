#include "ui/shell/entry_point.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/error.h"
#include "common/file_ext.h"
#include "common/print.h"
#include "common/process_services.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/global_state.h"
#include "controller/shell.h"
#include "database/database.h"
#include "include/karvo/app.h"
#include "l10n/app_localization_delegate.h"
#include "l10n/app_localizations.h"
#include "pipeline/task_library.h"
#include "platform/app_path.h"
#include "platform/http_overrides.h"
#include "platform/launch.h"
#include "platform/single_instance_lock.h"
#include "platform/system.h"
#include "providers/database_providers.h"
#include "providers/provider_container.h"
#include "service/api_service.h"
#include "service/config_service.h"
#include "startup/app_startup.h"
#include "ui/navigation/navigation.h"
#include "ui/shell/application.h"
#include "ui/shell/feature_pages.h"
#include "ui/shell/main_window.h"
#include "ui/theme/theme_binding.h"
#include "ui/views/startup_error/init_error_screen.h"
#include "ui/widgets/animation_controller.h"
#include "window_ext/window_ext.h"

namespace karvo {

namespace {

// SIGTERM and SIGINT become an ordinary event-loop event: the handler only writes one byte to
// a socket pair, and the loop reads it and asks for the orderly exit.
class TerminationSignals
{
public:
    explicit TerminationSignals(std::function<void()> onSignal)
        : _onSignal(std::move(onSignal))
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            commonPrint().log(QStringLiteral("termination signals are not handled"), LogLevel::warning);
            return;
        }
        _notifier = std::make_unique<QSocketNotifier>(fds[1], QSocketNotifier::Read);
        QObject::connect(_notifier.get(), &QSocketNotifier::activated, [this] {
            char byte;
            if (::read(fds[1], &byte, 1) == 1)
                _onSignal();
        });
        struct sigaction action = {};
        action.sa_handler = handle;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }

    ~TerminationSignals()
    {
        if (!_notifier)
            return;
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        _notifier.reset();
        ::close(fds[0]);
        ::close(fds[1]);
    }

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    static void handle(int)
    {
        const int savedErrno = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fds[0], &byte, 1);
        errno = savedErrno;
    }

    static inline int fds[2] = { -1, -1 };
    std::function<void()> _onSignal;
    std::unique_ptr<QSocketNotifier> _notifier;
};

QCoro::Task<> restrictHomeToOwner(QString home)
{
    const int changed = co_await runInWorker(&restrictToOwner, home);
    if (changed > 0)
        commonPrint().log(QStringLiteral("made %1 entries of %2 private to their owner").arg(changed).arg(home));
}

enum class InstanceLock
{
    taken,
    heldElsewhere,
    // The data folder cannot hold the lock file: nothing else could be written there either.
    folderUnusable,
};

// One instance at a time, and a second one changes nothing: the lock comes before the
// preferences, the database or the settings are opened. Only the home folder the lock lives
// in may be created.
InstanceLock takeInstanceLock()
{
    // A home folder that cannot even be named (no user home) is as unusable as one that cannot
    // be created: both end on the same screen.
    try {
        const QString home = appPath().homeDirPath();
        if (!QDir().mkpath(home)) {
            commonPrint().log(QStringLiteral("cannot create the home folder ") + home, LogLevel::error);
            return InstanceLock::folderUnusable;
        }
    } catch (...) {
        commonPrint().log(errorText(std::current_exception()), LogLevel::error);
        return InstanceLock::folderUnusable;
    }
    if (singleInstanceLock().acquire())
        return InstanceLock::taken;
    const int failure = singleInstanceLock().failure();
    if (failure == 0)
        return InstanceLock::heldElsewhere;
    commonPrint().log(QStringLiteral("cannot open the lock file: ") + QString::fromLocal8Bit(std::strerror(failure)),
        LogLevel::error);
    return InstanceLock::folderUnusable;
}

// Said on the start-up error screen, in the system's language (no settings could be read),
// until the user closes it.
int showUnusableDataFolder(QApplication& application)
{
    QString folder;
    // The screen still shows when the folder cannot be named: it names the reason instead.
    try {
        folder = QDir::toNativeSeparators(appPath().homeDirPath());
    } catch (...) {
        folder = errorText(std::current_exception());
    }
    AppLocalizations::load(AppLocalizationDelegate::resolve(std::nullopt));
    const QString error = l10n().dataFolderNotWritable(folder);
    commonPrint().log(QStringLiteral("start-up failed: ") + error, LogLevel::error);
    InitErrorScreen screen(error, QStringLiteral("SingleInstanceLock.acquire"));
    screen.resize(680, 580);
    QApplication::setQuitOnLastWindowClosed(true);
    screen.show();
    application.exec();
    return 1;
}

// The start-up sequence and what it leaves running.
class EntryPoint
{
public:
    QCoro::Task<> start();
    void requestExit();
    // Once the event loop has ended, whichever way: what is waiting to be written is written.
    void flushPendingWrites();
    // Once the event loop has ended: the desktop's proxy and DNS are the user's own again. The
    // exit's time limit closes the window and ends the core, but a restore that is still
    // running (a loaded machine runs the desktop's tools slowly) is waited for.
    void finishSystemRestore();

    ~EntryPoint()
    {
        // The root uses the runtime; the error screen stands alone.
        const bool wired = _root != nullptr;
        _root.reset();
        _window.reset();
        if (_runtime) {
            // The process-wide services outlive the run's state, and the requests they cancel
            // at shutdown still log and look up their proxy: none may reach into it once gone.
            if (wired)
                appController().unbind();
            VeltoHttpOverrides::setSources({});
        }
        _runtime.reset();
    }

private:
    void showWindowFirst();
    void showError(const QString& error, const QString& trace);
    void wireServices();

    // The main window shown before the rest of start-up, until the root takes it.
    std::unique_ptr<MainWindow> _window;
    std::unique_ptr<AppRuntime> _runtime;
    std::unique_ptr<Application> _root;
    std::unique_ptr<InitErrorScreen> _errorScreen;
    bool _starting = true;
    bool _exitRequested = false;
};

// The window comes first, drawn on the event loop's first turn; the settings it needs (its
// size, whether to start hidden) are read straight from the file, and everything else
// (database, migration, keychain, the core) follows while it is on screen.
void EntryPoint::showWindowFirst()
{
    const Config config = peekStoredConfig();
    if (config.appSettingProps.silentLaunch)
        return;
    QApplication::setStyle(QStringLiteral("Fusion"));
    _window = std::make_unique<MainWindow>();
    _window->setWindowTitle(QString::fromLatin1(Application::title));
    _window->resize(windowSize(config.windowProps).toSize());
    _window->show();
}

QCoro::Task<> EntryPoint::start()
{
    // The pages first: the navigation items the settings produce carry their builders.
    registerFeaturePages();
    shell().setNavigation(std::shared_ptr<NavigationShell>(&navigation(), [](NavigationShell*) {}));
    showWindowFirst();
    // Where a failure happened, outermost first: the closest thing to a stack trace we have.
    // A failed preparation becomes the start-up error screen, and nothing else starts.
    QStringList trace;
    trace << QStringLiteral("runApp") << QStringLiteral("System.version");
    try {
        const int version = co_await system().version();
        trace.last() = QStringLiteral("GlobalState.init");
        _runtime = co_await initGlobalState(globalState(), version);
        trace.last() = QStringLiteral("VeltoHttpOverrides.install");
        ProviderContainer* container = _runtime->container.get();
        VeltoHttpOverrides::Sources sources;
        sources.mixedPort = [container] { return container->settings().patchClashConfig.value().mixedPort; };
        sources.isRunning = [] { return globalState().isStart(); };
        VeltoHttpOverrides::setSources(std::move(sources));
        VeltoHttpOverrides::install();
    } catch (...) {
        _starting = false;
        showError(errorText(std::current_exception()), trace.join(u'\n'));
        co_return;
    }
    _starting = false;

    ApplicationState::Hooks hooks = ApplicationState::forController(appController(), *_runtime->container);
    hooks.exitProcess = [] { QCoreApplication::exit(0); };
    wireServices();
    _root = std::make_unique<Application>(*_runtime, appController(), std::move(hooks), std::move(_window));
    if (_exitRequested) {
        _root->requestExit();
        co_return;
    }
    _root->start();
}

void EntryPoint::wireServices()
{
    // System.exit and System.back act on the shell's window, as the controller's exit does.
    system().setWindowActions(
        []() -> QCoro::Task<> {
            co_await shell().window().close();
            QCoreApplication::exit(0);
        },
        []() -> QCoro::Task<> { co_await shell().window().hide(); });

    ControllerHooks hooks;
    hooks.updateAutoLaunch = [](bool isAutoLaunch) { return autoLaunch().updateStatus(isAutoLaunch); };
    // The service account: the saved token at start-up, host discovery once the core is up,
    // and the update check against its manifest.
    hooks.loadSavedToken = [] { return apiService().loadSavedToken(); };
    hooks.checkForUpdate = [] { return checkServiceForUpdate(apiService()); };
    InitService::setCheckAvailability([] { return configService().checkAvailability(); });
    // The theme replaces the application's palette: the system's appearance is the one read
    // before that and on every platform theme change.
    hooks.platformBrightness = [] { return SystemAppearance::instance().brightness(); };
    // Profile writes go through the database's list.
    hooks.profiles = &_runtime->databaseProviders->profilesProvider();
    appController().setHooks(std::move(hooks));
}

void EntryPoint::showError(const QString& error, const QString& trace)
{
    commonPrint().log(QStringLiteral("start-up failed: ") + error, LogLevel::error);
    _window.reset();
    _errorScreen = std::make_unique<InitErrorScreen>(error, trace);
    _errorScreen->resize(680, 580);
    // Nothing else runs: closing the error screen ends the application.
    QApplication::setQuitOnLastWindowClosed(true);
    _errorScreen->show();
    if (_exitRequested)
        QCoreApplication::exit(0);
}

namespace {
// A desktop tool that hangs still cannot keep the process alive for ever.
constexpr int systemRestoreGuardMs = 60'000;

QCoro::Task<> awaitSystemRestore(std::shared_ptr<bool> ended)
{
    // Ended however it ends: a failure is logged by the detached run.
    const auto end = qScopeGuard([ended] { *ended = true; });
    co_await appController().restoreSystem();
}
} // namespace

void EntryPoint::finishSystemRestore()
{
    // Only a wired run has anything of the user's to put back.
    if (!_runtime || !_root)
        return;
    const auto ended = std::make_shared<bool>(false);
    runDetached(awaitSystemRestore(ended), QStringLiteral("restoreSystem"));
    if (*ended)
        return;
    commonPrint().log(QStringLiteral("exit: waiting for the system proxy and DNS to be put back"));
    // Events by hand: a quit request meanwhile would end a nested event loop at once.
    const QDeadlineTimer guard(systemRestoreGuardMs);
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(systemRestoreGuardMs);
    while (!*ended && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!*ended)
        commonPrint().log(
            QStringLiteral("exit: the system proxy and DNS were not put back in time"), LogLevel::warning);
}

void EntryPoint::flushPendingWrites()
{
    if (_runtime)
        appController().flushPendingSave();
    drainDatabase();
}

void EntryPoint::requestExit()
{
    if (_root) {
        _root->requestExit();
        return;
    }
    _exitRequested = true;
    // Before the root exists there is nothing to tear down, unless start-up is still writing.
    if (!_starting)
        QCoreApplication::exit(0);
}

int runApplication(QApplication& application, HostDelegate* host)
{
    // Test runs that take pictures from outside see every page where its motion ends.
    if (qgetenv("KARVO_ANIMATIONS") == "off")
        AnimationController::turnAnimationsOff();
    EntryPoint entry;
    WindowExt::instance().attach();
    QObject::connect(
        &WindowExt::instance(), &WindowExt::shouldTerminate, &application, [&entry] { entry.requestExit(); });
    TerminationSignals terminationSignals([&entry] { entry.requestExit(); });

    // Scripted runs (screenshots, smoke tests) end the demo on their own, with the quit request
    // the system would send: after KARVO_QUIT_AFTER_MS, or, with KARVO_QUIT_ON_INPUT_END set,
    // when whoever started us closes our standard input (a test asks at the moment it chooses).
    const auto systemQuitRequest = [&entry, host] {
        if (host)
            QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
        else
            entry.requestExit();
    };
    const int quitAfter = qEnvironmentVariableIntValue("KARVO_QUIT_AFTER_MS");
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &application, systemQuitRequest);
    std::unique_ptr<QSocketNotifier> inputEnd;
    if (qEnvironmentVariableIsSet("KARVO_QUIT_ON_INPUT_END")) {
        inputEnd = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(inputEnd.get(), &QSocketNotifier::activated, &application,
            [notifier = inputEnd.get(), systemQuitRequest] {
                char buffer[256];
                const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
                if (read > 0 || (read < 0 && errno == EINTR))
                    return;
                notifier->setEnabled(false);
                systemQuitRequest();
            });
    }

    runDetached(entry.start(), QStringLiteral("start-up"));
    const int exitCode = QApplication::exec();
    entry.finishSystemRestore();
    entry.flushPendingWrites();
    return exitCode;
}

} // namespace

int runEntryPoint(int argc, char** argv, HostDelegate* host)
{
    // Everything the application and its core create (settings, database, profiles with their
    // passwords, the configuration, copies) is the user's alone, whatever umask we inherit.
    ::umask(077);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Karvo"));
    QApplication::setOrganizationName(QStringLiteral("Karvo"));
    // The installed desktop entry (karvo.desktop): the desktop's task bar and tray match the
    // window to it, for its name and icon.
    QApplication::setDesktopFileName(QStringLiteral("karvo"));
    QApplication::setApplicationVersion(QStringLiteral(KARVO_VERSION));
    // The window is hidden to the tray, not closed, so its closing must not end the process.
    QApplication::setQuitOnLastWindowClosed(false);

    switch (takeInstanceLock()) {
    case InstanceLock::taken:
        break;
    case InstanceLock::heldElsewhere:
        commonPrint().log(QStringLiteral("another instance is running"));
        return 0;
    case InstanceLock::folderUnusable:
        return showUnusableDataFolder(application);
    }
    // What a run cut short left (the new files of unfinished writes, copies taken for a
    // moment) goes before anything here writes: the lock says no other run is writing.
    try {
        removeLeftoverFiles();
    } catch (...) {
        commonPrint().log(errorText(std::current_exception()), LogLevel::warning);
    }
    // Files left by older releases may still be open to others.
    runDetached(restrictHomeToOwner(appPath().homeDirPath()), QStringLiteral("restrictToOwner"));
    if (host)
        host->applicationStarted(application);

    const int code = runApplication(application, host);
    // The process-wide services go before the application object does (the database's thread
    // is joined, the core link closed), newest first.
    ProcessServices::shutdown();
    return code;
}

} // namespace karvo
