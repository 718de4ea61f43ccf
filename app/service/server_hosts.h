#pragma once

// The host names of a profile's proxy servers and their addresses, for pinning them in the
// core's hosts table: a line scan of the profile's text (or, failing that, the configuration
// as the core parsed it), and a race of DNS-over-HTTPS JSON resolvers for each name's A
// record with the system resolver as the last resort.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "common/json_fwd.h"

class QNetworkAccessManager;

namespace karvo::service {

using HostsTable = json::OrderedMap<QString>;

// Whether a server value names a host: not empty, not an IPv4 literal, and not an IPv6 one
// (a colon in more than two characters).
bool isServerHostName(const QString& host);
// Without duplicates, first appearance kept.
QStringList withoutDuplicates(const QStringList& names);

// The server host names of a profile's text, read line by line inside the proxy list (not a
// YAML parse: it also reads one-line maps and JSON-like entries).
QStringList _parseDomainsFromYaml(const QString& text);
// The host of a raw server value: quotes dropped, or cut before the first space, comma, "#"
// or "}".
QString _cleanServerString(const QString& value);
// The server host names of a configuration as the core parsed it ("proxies" list of maps).
QStringList serverDomainsFromCoreConfig(const json::Json& config);

// The core's parsed configuration of a profile; throws when the core fails.
using CoreConfigSource = std::function<QCoro::Task<json::Json>(qint64 profileId)>;

// The names from the core's parsed configuration of the current profile; empty without a
// current profile or on any error.
QCoro::Task<QStringList> _extractDomainsFromGoCore(std::optional<qint64> currentProfileId, CoreConfigSource getConfig);
// The names from the profile file at `path`; when it is missing, empty, unreadable or names
// none, those of `coreRoute`. Never fails. The file is read off the interface thread.
QCoro::Task<QStringList> _extractServerDomainsFromProfile(
    QString path, std::function<QCoro::Task<QStringList>()> coreRoute);

// The resolvers of the service settings (five public ones unless the settings name others).
QStringList defaultHostResolvers();

struct HostResolverOptions
{
    // Full addresses of the JSON resolvers, asked at once for every name.
    QStringList resolvers = defaultHostResolvers();
    std::chrono::milliseconds timeout { 5000 };
    // The system resolver, asked when no resolver gave an address; none uses the system's.
    std::function<QCoro::Task<std::optional<QString>>(QString name)> systemLookup;
    std::chrono::milliseconds systemTimeout { 1000 };
    int batchSize = 15;
    // Borrowed; none uses one kept for the process, so connections are reused.
    QNetworkAccessManager* network = nullptr;
};

class ServerHostResolver
{
public:
    explicit ServerHostResolver(HostResolverOptions options = {});

    // Name → address for every name that resolved, in the order of the names, in batches.
    QCoro::Task<HostsTable> _buildHostsFromDomains(QStringList names);
    // The first A record any resolver gives (the others are then cancelled), else the system
    // resolver's first address; none when neither gives one. Never fails.
    QCoro::Task<std::optional<QString>> _queryDomainIP(QString name);

    const HostResolverOptions& options() const { return _options; }

private:
    HostResolverOptions _options;
};

// The operating system's first address for a name within the time limit; none on failure.
QCoro::Task<std::optional<QString>> systemLookupHost(QString name, std::chrono::milliseconds timeout);

} // namespace karvo::service
