#include "ui/shell/application.h"

#include <QApplication>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include "common/task.h"
#include "controller/core_manager.h"
#include "controller/shell.h"
#include "core/core_event_manager.h"
#include "l10n/app_localizations.h"
#include "platform/utils.h"
#include "providers/provider_container.h"
#include "startup/app_startup.h"
#include "ui/shell/main_window.h"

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
        if (_window) {
            _window->show();
            _window->raise();
            _window->activateWindow();
        }
        co_return;
    }

    QCoro::Task<> hide() override
    {
        if (_window)
            _window->hide();
        co_return;
    }

    QCoro::Task<> close() override
    {
        if (_window)
            _window->close();
        co_return;
    }

    void showSnackBar(const QString& text, std::chrono::milliseconds duration) override
    {
        if (_window)
            _window->statusBar()->showMessage(text, int(duration.count()));
    }

private:
    QPointer<MainWindow> _window;
};

} // namespace

Brightness themeBrightness(ThemeMode mode, Brightness systemBrightness)
{
    switch (mode) {
    case ThemeMode::light:
        return Brightness::light;
    case ThemeMode::dark:
        return Brightness::dark;
    case ThemeMode::system:
        break;
    }
    return systemBrightness;
}

QPalette themePalette(QPalette palette, const ThemeProps& theme, Brightness systemBrightness, const QColor& seed)
{
    if (themeBrightness(theme.themeMode, systemBrightness) == Brightness::dark) {
        const QColor surface = theme.pureBlack ? QColor(Qt::black) : QColor(0x1c, 0x1b, 0x1f);
        const QColor raised = theme.pureBlack ? QColor(Qt::black) : QColor(0x2b, 0x29, 0x30);
        const QColor text(0xe6, 0xe1, 0xe5);
        palette.setColor(QPalette::Window, surface);
        palette.setColor(QPalette::Base, surface);
        palette.setColor(QPalette::AlternateBase, raised);
        palette.setColor(QPalette::Button, raised);
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::ButtonText, text);
        palette.setColor(QPalette::ToolTipBase, raised);
        palette.setColor(QPalette::ToolTipText, text);
    }
    palette.setColor(QPalette::Highlight, seed);
    palette.setColor(QPalette::Link, seed);
    return palette;
}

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
    _coreManager = std::make_unique<CoreManager>(controller, *runtime.container, coreEventManager());

    SettingsProviders& settings = runtime.container->settings();
    _locale = settings.appSetting.value().locale;
    // Only the language and the theme restyle the whole interface.
    connect(&settings.appSetting, &HolderBase::changed, this, [this] {
        if (_runtime.container->settings().appSetting.value().locale != _locale)
            applyLocale();
    });
    connect(&settings.themeSetting, &HolderBase::changed, this, &Application::applyTheme);
    connect(&runtime.container->app().systemBrightness, &HolderBase::changed, this, &Application::applyTheme);
    applyTheme();
}

Application::~Application()
{
    _coreManager.reset();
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

void Application::applyTheme()
{
    ProviderContainer& container = *_runtime.container;
    const ThemeProps theme = container.settings().themeSetting.value();
    const Brightness system = container.app().systemBrightness.value();
    const Brightness brightness = themeBrightness(theme.themeMode, system);
    const QColor seed = container.derived().genColorScheme(brightness).value().seed;
    if (QApplication::style()->name() != u"fusion")
        QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(themePalette(QApplication::style()->standardPalette(), theme, system, seed));
}

void Application::applyLocale()
{
    _locale = _runtime.container->settings().appSetting.value().locale;
    AppLocalizations::load(startupLocale(_runtime.container->settings().config.value(), Locale::system()));
}

} // namespace karvo
