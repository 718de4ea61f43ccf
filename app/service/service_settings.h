#pragma once

#include <QString>
#include <QStringList>

namespace karvo {

// Where the client looks for the service before it knows a host: the remote-configuration
// sources (an http(s) address of the document, or a DNS name whose TXT record holds it), the
// two DNS-over-HTTPS JSON resolvers, the update manifest used when the configuration
// names none, and the resolvers that campus network mode asks for the proxy servers' addresses.
//
// KARVO_SERVICE_URL (an http(s) base address, such as the demo service's) points them all at
// one place: sources "<base>/s.json" and the DNS name "karvo.demo", resolvers
// "<base>/resolve" and "<base>/dns-query" (for the host resolvers too), manifest "<base>/sup.json".
struct ServiceSettings
{
    QStringList configSources;
    QString aliDnsUrl; // JSON API, "?name=...&type=..."
    QString cloudflareDnsUrl; // JSON API, with "accept: application/dns-json"
    QString fallbackUpdateUrl;
    // JSON DNS-over-HTTPS addresses ("?name=...&type=A"), raced for each proxy server.
    QStringList hostResolvers;

    // The shipped values, or those of KARVO_SERVICE_URL when it is set.
    static ServiceSettings defaults();
    // Every address relative to one service base address.
    static ServiceSettings forBase(const QString& baseUrl);
};

// The settings in use; tests and the demo replace them.
const ServiceSettings& serviceSettings();
void setServiceSettings(ServiceSettings settings);

} // namespace karvo
