#include "platform/connectivity.h"

#include <algorithm>

#include <QNetworkInformation>
#include <QNetworkInterface>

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

class SystemConnectivity final : public Connectivity
{
public:
    explicit SystemConnectivity(QObject* parent)
        : Connectivity(parent)
    {
        if (!QNetworkInformation::loadDefaultBackend()) {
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
