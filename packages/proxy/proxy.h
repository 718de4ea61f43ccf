#pragma once

// The system-proxy plug-in: points the system's web, secure-web and SOCKS proxy of every
// enabled network service at the core's local mixed port, or turns them off, by running the
// network-setup tool (macOS). Linux desktops have their own backend (linux_proxy.h).

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "common/latest_queue.h"
#include "platform/command_runner.h"

namespace karvo::plugins {

class ProxyPlatform
{
public:
    virtual ~ProxyPlatform() = default;

    // True when every command was issued, false when one could not be run.
    virtual QCoro::Task<bool> startProxy(int port, QStringList bypassDomain) = 0;
    virtual QCoro::Task<bool> stopProxy() = 0;
    // Why the latest start left the system's proxy as it was, in the user's words (the backup
    // of their own settings could not be stored); none otherwise.
    virtual std::optional<QString> lastFailure() const { return std::nullopt; }
    // Where a backup of the user's own settings that could not be read was kept, when one was
    // set aside since the last call: their values cannot be put back, and the user should know.
    virtual std::optional<QString> takeDamagedBackup() { return std::nullopt; }
};

// Named as the plug-in is; the proxy model of the core's data is karvo::Proxy.
class Proxy final : public ProxyPlatform
{
public:
    static constexpr auto networksetup = "/usr/sbin/networksetup";

    explicit Proxy(CommandRunner& runner);

    QCoro::Task<bool> startProxy(int port, QStringList bypassDomain) override;
    QCoro::Task<bool> stopProxy() override;

    // The command lines for one service, each an argument list for the tool.
    static QList<QStringList> startArguments(const QString& service, int port, const QStringList& bypassDomain);
    static QList<QStringList> stopArguments(const QString& service);
    // The enabled services of the tool's listing: lines without "*" (the explanatory first
    // line and the disabled services) and not blank.
    static QStringList parseNetworkServices(const QString& listing);

private:
    // None when the listing could not be run.
    QCoro::Task<std::optional<QStringList>> _getNetworkDeviceListWithMacos();
    // Runs every service's commands, the commands of one service at the same time.
    QCoro::Task<bool> runForServices(std::function<QList<QStringList>(const QString& service)> commandsOf);

    CommandRunner& _runner;
};

// Passes changes on to another plug-in one at a time, the last one winning: a start that
// overtakes a stop (or the reverse) can never leave the system in the earlier state. Every
// caller must go through the same instance.
class SerializedProxy final : public ProxyPlatform
{
public:
    explicit SerializedProxy(ProxyPlatform& inner);

    QCoro::Task<bool> startProxy(int port, QStringList bypassDomain) override;
    QCoro::Task<bool> stopProxy() override;
    std::optional<QString> lastFailure() const override { return _inner.lastFailure(); }
    std::optional<QString> takeDamagedBackup() override { return _inner.takeDamagedBackup(); }

private:
    ProxyPlatform& _inner;
    LatestQueue _queue;
};

// The process-wide plug-in of this platform (the network-setup tool on macOS, the desktop's
// settings on Linux), serialised, over the system tools' runner.
ProxyPlatform& proxy();

} // namespace karvo::plugins
