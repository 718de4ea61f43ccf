#pragma once

// The layers around the application's content that turn state changes into effects on the
// platform: saving the settings, refreshing the groups, the system DNS and proxy, the
// application's life cycle and the network's changes. Each lives as long as the main window.

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "models/view_state.h"

namespace karvo {

class AppController;
class Connectivity;
class ProviderContainer;

namespace plugins {
class ProxyPlatform;
}

class AppStateManager final : public QObject
{
    Q_OBJECT

public:
    AppStateManager(AppController& controller, ProviderContainer& container, QObject* parent = nullptr);
    ~AppStateManager() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onApplicationStateChanged(Qt::ApplicationState state);
    void onDnsStateChanged();

    AppController& _controller;
    ProviderContainer& _container;
    std::optional<VM2<bool, bool>> _dnsState;
};

// Keeps the system proxy in line with whether the proxy runs and the system-proxy setting:
// at once when created, then on every change of either, the port or the bypass domains.
class ProxyManager final : public QObject
{
    Q_OBJECT

public:
    ProxyManager(AppController& controller, ProviderContainer& container, plugins::ProxyPlatform& proxy,
        QObject* parent = nullptr);

private:
    void _updateProxy(const ProxyState& state);
    QCoro::Task<> _startProxy(int port, QStringList bypassDomain);
    QCoro::Task<> _stopProxy();
    // Says where an unreadable backup of the user's own proxy settings was kept, once.
    void _tellDamagedBackup();

    AppController& _controller;
    plugins::ProxyPlatform& _proxy;
};

// The "PRE" ribbon across the top end corner of a pre-release build's window. It follows the
// window's size and lets every click through.
class PreReleaseBanner final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int size = 80;

    // A banner over `window` when `preRelease`; none otherwise.
    static PreReleaseBanner* install(QWidget& window, bool preRelease);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit PreReleaseBanner(QWidget& window);
    void place();
};

// Hands every change of the network connections to the callback.
class ConnectivityManager final : public QObject
{
    Q_OBJECT

public:
    ConnectivityManager(
        Connectivity& connectivity, std::function<void(const QStringList& kinds)> onChanged, QObject* parent = nullptr);
};

} // namespace karvo
