#pragma once

#include <memory>

#include <QObject>
#include <QStringList>

namespace karvo {

// Tells when the machine's network connections change, as the list of connection kinds in use
// ("wifi", "ethernet", "mobile", "bluetooth", "vpn"; "none" when offline).
class Connectivity : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QStringList current() const = 0;

Q_SIGNALS:
    void changed(const QStringList& kinds);
};

// The system's network information (QNetworkInformation), with VPN tunnels found among the
// network interfaces. Without a backend on this system it never reports a change.
std::unique_ptr<Connectivity> systemConnectivity(QObject* parent = nullptr);

} // namespace karvo
