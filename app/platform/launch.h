#pragma once

#include <functional>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "platform/channel.h"

namespace karvo {

// Whether the application starts when the user logs in. The host program keeps that state
// and serves it on the "launch_at_startup" channel.
class AutoLaunch
{
public:
    static constexpr auto channelName = "launch_at_startup";

    explicit AutoLaunch(MethodChannels& channels = MethodChannels::instance());

    // The resolved path of the running executable, handed to the host side at set-up.
    const QString& appPath() const { return _appPath; }

    // Throws when the host gives an empty answer.
    QCoro::Task<bool> isEnable();
    QCoro::Task<bool> enable();
    QCoro::Task<bool> disable();
    // Starts enable or disable when the state differs, without waiting for it.
    QCoro::Task<> updateStatus(bool isAutoLaunch);

private:
    QCoro::Task<bool> setEnabled(bool value);

    MethodChannel _channel;
    QString _appPath;
};

// The process-wide instance, made on first use.
AutoLaunch& autoLaunch();

// The first check that the service's configuration and an API host can be reached.
class InitService
{
public:
    // The service client's availability check; wired once that client exists.
    using CheckAvailability = std::function<QCoro::Task<bool>()>;

    static void setCheckAvailability(CheckAvailability check);

    // Never fails: problems are only logged.
    static QCoro::Task<> initApp();
};

// Whether an embedded web view can be built; it always can on this platform.
class WebView2Checker
{
public:
    static QCoro::Task<bool> isWebView2Available();

private:
    static std::optional<bool> _isAvailable;
};

} // namespace karvo
