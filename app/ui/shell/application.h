#pragma once

// The application root: the main window with the theme and language of the settings, the
// second half of start-up once the window is up, and the orderly tear-down.

#include <memory>

#include <QObject>

#include "models/config.h"
#include "models/view_state.h"
#include "startup/application_state.h"

namespace karvo {

class AppController;
class CoreManager;
class MainWindow;
class ThemeBinding;
class ShellLayers;
struct AppRuntime;

class Application : public QObject
{
    Q_OBJECT

public:
    static constexpr auto title = "Karvo";

    // The main window (`window`, when start-up already showed one) becomes the shell's
    // window; the core manager listens from now on.
    Application(AppRuntime& runtime, AppController& controller, ApplicationState::Hooks hooks,
        std::unique_ptr<MainWindow> window = nullptr, QObject* parent = nullptr);
    ~Application() override;

    MainWindow& window() const { return *_window; }
    ApplicationState& state() { return _state; }

    // Runs the second half of start-up once the event loop has drawn the first frame.
    void start();
    // The orderly exit: the host's terminate request, a termination signal and a scripted
    // quit all come here.
    void requestExit();

private:
    void applyLocale();

    AppRuntime& _runtime;
    std::unique_ptr<MainWindow> _window;
    ApplicationState _state;
    std::unique_ptr<CoreManager> _coreManager;
    std::unique_ptr<ThemeBinding> _themeBinding;
    std::unique_ptr<ShellLayers> _layers;
    std::optional<QString> _locale;
};

} // namespace karvo
