#pragma once

#include <optional>

#include <QNetworkInterface>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "platform/command_runner.h"

namespace karvo {

// The default network service and its DNS servers, through the macOS network tools. A tool
// that fails or is missing ends an operation quietly: none, or nothing done.
class MacOS
{
public:
    // The public resolver added to the default service's DNS servers.
    static constexpr auto publicResolver = "223.5.5.5";

    explicit MacOS(CommandRunner& runner);
    static MacOS& instance();

    // The network service carrying the default route, such as "Wi-Fi".
    QCoro::Task<std::optional<QString>> defaultServiceName();
    // The default service's DNS servers (empty means automatic); remembered for a restore.
    QCoro::Task<std::optional<QStringList>> systemDns();
    // Adds the public resolver, or puts back the servers from before it was added.
    QCoro::Task<> updateDns(bool restore);

    const std::optional<QStringList>& savedDns() const { return _savedDns; }

private:
    QCoro::Task<std::optional<QStringList>> readDns(QString serviceName);
    QCoro::Task<> setDns(QString serviceName, QStringList servers);

    CommandRunner& _runner;
    std::optional<QStringList> _savedDns;
};

inline MacOS& macOS()
{
    return MacOS::instance();
}

namespace NetworkInterfaceExt {

bool includesIPv4(const QNetworkInterface& networkInterface);
bool isWifi(const QString& interfaceName);
inline bool isWifi(const QNetworkInterface& networkInterface)
{
    return isWifi(networkInterface.name());
}

} // namespace NetworkInterfaceExt

} // namespace karvo
