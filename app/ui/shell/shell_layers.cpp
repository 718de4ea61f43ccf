#include "ui/shell/shell_layers.h"

#include "controller/app_controller.h"
#include "controller/shell.h"
#include "platform/connectivity.h"
#include "providers/provider_container.h"
#include "proxy/proxy.h"
#include "startup/application_state.h"
#include "ui/shell/main_window.h"
#include "ui/shell/managers.h"
#include "ui/shell/tray.h"

namespace karvo {

ShellLayers::ShellLayers(MainWindow& window, AppController& controller, ProviderContainer& container,
    ApplicationState& state, std::shared_ptr<TrayBackend> tray, std::unique_ptr<Connectivity> connectivity)
    : _window(window)
{
    window.attach(controller, container);

    _tray = std::make_shared<Tray>(controller, tray ? std::move(tray) : std::make_shared<SystemTrayBackend>());
    shell().setTray(_tray);

    _appState = std::make_unique<AppStateManager>(controller, container);
    _proxy = std::make_unique<ProxyManager>(controller, container, *controller.hooks().systemProxy);
    _trayManager = std::make_unique<TrayManager>(controller, container, *_tray);
    _connectivity = connectivity ? std::move(connectivity) : systemConnectivity();
    _connectivityManager = std::make_unique<ConnectivityManager>(
        *_connectivity, [&state](const QStringList& kinds) { state.onConnectivityChanged(kinds); });
}

ShellLayers::~ShellLayers()
{
    shell().setTray(std::make_shared<PlaceholderTray>());
}

} // namespace karvo
