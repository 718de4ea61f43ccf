#include "ui/shell/application.h"

#include <QApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/core_manager.h"
#include "controller/global_state.h"
#include "controller/shell.h"
#include "core/core_event_manager.h"
#include "platform/utils.h"
#include "providers/provider_container.h"
#include "startup/app_startup.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/navigation/ui_messages.h"
#include "ui/navigation/window_metrics.h"
#include "ui/shell/main_window.h"
#include "ui/shell/shell_layers.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme_binding.h"
#include "ui/views/update/update_dialog.h"
#include "ui/widgets/drag_scroll.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/keyboard_activation.h"
#include "ui/widgets/render.h"
#include "ui/widgets/sheets.h"

namespace karvo {

namespace {

// The controller's window: the main window, for as long as it exists.
class MainWindowShell final : public WindowShell
{
public:
    explicit MainWindowShell(MainWindow* window)
        : _window(window)
    { }

    QCoro::Task<> show() override
    {
        render().resume();
        if (_window) {
            _window->show();
            if (_window->isMinimized())
                _window->showNormal();
            _window->raise();
            _window->activateWindow();
        }
        co_return;
    }

    QCoro::Task<> hide() override
    {
        if (!_window)
            co_return;
        // Without a tray there would be no way back to a hidden window: it is minimised instead.
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            _window->showMinimized();
            co_return;
        }
        render().pause();
        _window->hide();
        co_return;
    }

    QCoro::Task<> close() override
    {
        if (_window)
            _window->closeForExit();
        co_return;
    }

    bool isShown() const override { return _window && _window->isVisible() && !_window->isMinimized(); }

    void showSnackBar(const QString& text, std::chrono::milliseconds duration) override
    {
        if (_window)
            karvo::showSnackBar(_window, text, std::nullopt, duration);
    }

private:
    QPointer<MainWindow> _window;
};

} // namespace

Application::Application(AppRuntime& runtime, AppController& controller, ApplicationState::Hooks hooks,
    std::unique_ptr<MainWindow> window, QObject* parent)
    : QObject(parent)
    , _runtime(runtime)
    , _window(window ? std::move(window) : std::make_unique<MainWindow>())
    , _state(
          [this, hooks]() mutable {
              hooks.hasContext = [this] { return _window != nullptr; };
              return hooks;
          }(),
          Clock::system(), this)
{
    _window->setWindowTitle(QString::fromLatin1(title));
    _window->resize(windowSize(runtime.container->settings().windowSetting.value()).toSize());
    shell().setWindow(std::make_shared<MainWindowShell>(_window.get()));
    shell().setUpdateDialog([](const QString& body, const QString& platform, const QString& version) {
        return AppMessages::ChildBuilder(
            [body, platform, version] { return new UpdateDialog(body, platform, version); });
    });
    _coreManager = std::make_unique<CoreManager>(controller, *runtime.container, coreEventManager());

    SettingsProviders& settings = runtime.container->settings();
    _locale = settings.appSetting.value().locale;
    // Only the language and the theme restyle the whole interface.
    connect(&settings.appSetting, &HolderBase::changed, this, [this] {
        if (_runtime.container->settings().appSetting.value().locale != _locale)
            applyLocale();
    });
    fonts::registerFonts();
    // The catalog was loaded at start-up; the interface's notifier takes it over from here.
    LocaleNotifier::instance().load(startupLocale(settings.config.value(), Locale::system()));
    _themeBinding = std::make_unique<ThemeBinding>(*runtime.container, this);
    setRootWindow(_window.get());
    windowMetrics().attach(_window.get());
    // Outside the mobile layout, pages opened from rows and buttons come as side sheets.
    installSheetPresenter();
    installFocusRing();
    installKeyboardActivation();
    installDragScroll();
    globalState().setMessages(std::make_shared<UiAppMessages>());
    SystemBackBlock::setHooks([&controller] { controller.backBlock(); }, [&controller] { controller.unBackBlock(); });
    // Last: the layers replace the messages above with the status messages and open the first page.
    _layers = std::make_unique<ShellLayers>(*_window, controller, *runtime.container, _state);
}

Application::~Application()
{
    _layers.reset();
    SystemBackBlock::setHooks({}, {});
    globalState().setMessages(std::make_shared<HeadlessAppMessages>());
    setRootWindow(nullptr);
    _coreManager.reset();
    shell().setUpdateDialog({});
    shell().setWindow(std::make_shared<PlaceholderWindow>());
}

void Application::start()
{
    // The first frame is drawn by the event loop; the rest of start-up comes after it.
    QTimer::singleShot(0, this, [this] { runDetached(_state.onFirstFrame(), QStringLiteral("attach")); });
}

void Application::requestExit()
{
    runDetached(_state.dispose(), QStringLiteral("dispose"));
}

void Application::applyLocale()
{
    _locale = _runtime.container->settings().appSetting.value().locale;
    LocaleNotifier::instance().load(startupLocale(_runtime.container->settings().config.value(), Locale::system()));
}

} // namespace karvo

#include "moc_application.cpp"
