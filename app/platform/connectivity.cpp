#include "platform/connectivity.h"

#include <algorithm>

#include <QNetworkInformation>
#include <QNetworkInterface>

#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#endif

#include "common/print.h"

namespace karvo {

namespace {

bool hasTunnel()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    return std::any_of(interfaces.begin(), interfaces.end(), [](const QNetworkInterface& network) {
        if (!network.flags().testFlag(QNetworkInterface::IsUp))
            return false;
        const QString name = network.name();
        return network.type() == QNetworkInterface::Ppp || name.startsWith(u"tun") || name.startsWith(u"utun")
            || name.startsWith(u"wg") || name.startsWith(u"ppp");
    });
}

// Qt's network information on Linux comes from NetworkManager alone, and asking for it loads
// every backend plugin there is (the GLib one brings GIO and its libraries, about 1 MB). Where
// NetworkManager is not on the system bus it could not work: nothing is loaded there.
bool mayHaveNetworkInformation()
{
#if defined(Q_OS_LINUX)
    const QDBusConnection bus = QDBusConnection::systemBus();
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.NetworkManager")).value();
#else
    return true;
#endif
}

class SystemConnectivity final : public Connectivity
{
public:
    explicit SystemConnectivity(QObject* parent)
        : Connectivity(parent)
    {
        if (!mayHaveNetworkInformation() || !QNetworkInformation::loadDefaultBackend()) {
            commonPrint().log(QStringLiteral("no network information on this system"), LogLevel::info);
            return;
        }
        _info = QNetworkInformation::instance();
        const auto notify = [this] { Q_EMIT changed(current()); };
        connect(_info, &QNetworkInformation::reachabilityChanged, this, notify);
        connect(_info, &QNetworkInformation::transportMediumChanged, this, notify);
    }

    QStringList current() const override
    {
        QStringList kinds;
        if (!_info || _info->reachability() == QNetworkInformation::Reachability::Disconnected)
            return { QStringLiteral("none") };
        switch (_info->transportMedium()) {
        case QNetworkInformation::TransportMedium::Ethernet:
            kinds << QStringLiteral("ethernet");
            break;
        case QNetworkInformation::TransportMedium::Cellular:
            kinds << QStringLiteral("mobile");
            break;
        case QNetworkInformation::TransportMedium::WiFi:
            kinds << QStringLiteral("wifi");
            break;
        case QNetworkInformation::TransportMedium::Bluetooth:
            kinds << QStringLiteral("bluetooth");
            break;
        case QNetworkInformation::TransportMedium::Unknown:
            kinds << QStringLiteral("other");
            break;
        }
        if (hasTunnel())
            kinds << QStringLiteral("vpn");
        return kinds;
    }

private:
    QNetworkInformation* _info = nullptr;
};

} // namespace

std::unique_ptr<Connectivity> systemConnectivity(QObject* parent)
{
    return std::make_unique<SystemConnectivity>(parent);
}

} // namespace karvo

#include "moc_connectivity.cpp"
