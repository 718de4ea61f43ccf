#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "common/json_fwd.h"

namespace karvo::service {

class HttpClient;

// The two DNS-over-HTTPS JSON resolvers the client asks at once (addresses in
// ServiceSettings).
enum class DnsProvider
{
    aliDns,
    cloudflare,
};

QString dnsProviderText(DnsProvider provider); // "_DnsProvider.aliDns"

// One question to one resolver: the JSON answer when it replied 200 with "Status" 0, else
// none. Never throws. `acceptHeader` adds "accept: application/dns-json".
QCoro::Task<std::optional<json::Json>> queryDns(
    HttpClient& client, DnsProvider provider, QString name, QString type, bool acceptHeader);

// The TXT answers of a resolver's reply joined in answer order, with every double quote and
// space removed (a long record comes as several quoted chunks); empty when there are none.
QString joinedTxtRecords(const json::Json& reply);

// A name without a leading "http://" or "https://".
QString withoutScheme(const QString& name);

// A published document: a JSON object as it is, or text holding JSON or Base64 of JSON;
// none for anything else. Base64 whose content is not a JSON object is not read as JSON text.
std::optional<json::Json> decodeDocument(const json::Json& value);

} // namespace karvo::service
