#pragma once

// Everything around the application's content, assembled once the main window exists: the
// root navigator with the first page, the status messages, the tray, and the managers that
// keep the system proxy, DNS, settings and tray in line with the state, and the window's own
// behaviour. Lives as long as the main window.

#include <memory>

#include <QObject>

#include "platform/connectivity.h"

namespace karvo {

class AppController;
class ApplicationState;
class AppStateManager;
class ConnectivityManager;
class HomePage;
class MainWindow;
class Navigator;
class ProviderContainer;
class ProxyManager;
class StatusManager;
class StatusQueue;
class Tray;
class TrayBackend;
class TrayManager;

class ShellLayers final : public QObject
{
    Q_OBJECT

public:
    // `tray` none: the system tray; `connectivity` none: the system's network information.
    ShellLayers(MainWindow& window, AppController& controller, ProviderContainer& container, ApplicationState& state,
        std::shared_ptr<TrayBackend> tray = {}, std::unique_ptr<Connectivity> connectivity = {});
    ~ShellLayers() override;

    Tray& tray() const { return *_tray; }
    Navigator& rootNavigator() const { return *_root; }
    // The home page, once it has been opened.
    HomePage* home() const;
    StatusQueue& statusQueue() const { return *_status; }

private:
    MainWindow& _window;
    std::unique_ptr<StatusQueue> _status;
    std::shared_ptr<Tray> _tray;
    std::unique_ptr<Connectivity> _connectivity;
    std::unique_ptr<AppStateManager> _appState;
    std::unique_ptr<ProxyManager> _proxy;
    std::unique_ptr<TrayManager> _trayManager;
    std::unique_ptr<ConnectivityManager> _connectivityManager;
    Navigator* _root = nullptr;
    StatusManager* _statusManager = nullptr;
};

} // namespace karvo
