#include "service/server_hosts.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include "common/error.h"
#include "common/future_ext.h"
#include "common/json.h"
#include "common/print.h"
#include "service/http_client.h"
#include "service/race.h"
#include "service/service_settings.h"

using namespace Qt::StringLiterals;

namespace karvo::service {

namespace {

// The value after `marker` in a JSON-like line: quotes around it dropped, then every comma
// and closing brace removed.
QString quotedValueAfter(const QString& line, const QString& marker)
{
    QString value = line.mid(line.indexOf(marker) + marker.size()).trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    else if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
        value = value.mid(1, value.size() - 2);
    value.remove(u',');
    value.remove(u'}');
    return value.trimmed();
}

std::optional<QString> serverValueOf(const QString& trimmed)
{
    static const QString plainMarker = u"server:"_s;
    static const QString doubleQuoted = u"\"server\":"_s;
    static const QString singleQuoted = u"'server':"_s;
    static const QString assigned = u"server ="_s;
    if (trimmed.contains(plainMarker))
        return trimmed.split(plainMarker).value(1).trimmed();
    if (trimmed.contains(doubleQuoted))
        return quotedValueAfter(trimmed, doubleQuoted);
    if (trimmed.contains(singleQuoted))
        return quotedValueAfter(trimmed, singleQuoted);
    if (trimmed.contains(assigned))
        return trimmed.mid(trimmed.indexOf(assigned) + assigned.size()).trimmed();
    return std::nullopt;
}

bool isSectionStart(const QString& trimmed)
{
    return trimmed.startsWith(u"proxies:"_s) || trimmed.startsWith(u"Proxy:"_s)
        || trimmed.toLower().startsWith(u"proxy:"_s);
}

// A top-level key other than one about proxies ends the proxy list.
bool isSectionEnd(const QString& line, const QString& trimmed)
{
    return !trimmed.isEmpty() && !line.startsWith(u' ') && !line.startsWith(u'\t') && !trimmed.startsWith(u'#')
        && !trimmed.startsWith(u'-') && trimmed.contains(u':') && !trimmed.toLower().startsWith(u"proxy"_s);
}

QStringList scanProfileFile(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    if (text.trimmed().isEmpty())
        return {};
    return _parseDomainsFromYaml(text);
}

QNetworkAccessManager* _getDnsQueryDio()
{
    // Kept for the process so that connections to the resolvers are reused.
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    return network;
}

// One resolver's A record for the name; none for any other answer or failure.
QCoro::Task<std::optional<QString>> queryResolver(
    std::shared_ptr<HttpClient> client, std::shared_ptr<bool> resolved, QString resolver, QString name)
{
    try {
        QUrl url(resolver);
        // Encoded: a host name from a profile must not add parameters of its own.
        url.setQuery(QString::fromLatin1(encodeQuery({ { u"name"_s, name }, { u"type"_s, u"A"_s } })), QUrl::StrictMode);
        HttpRequest request;
        request.url = url;
        request.acceptAnyStatus = true;
        request.setHeader("Accept", "application/dns-json");
        HttpReply reply = co_await client->send(std::move(request));
        if (*resolved || reply.statusCode != 200)
            co_return std::nullopt;
        json::Json body = *reply.data;
        // Resolvers that answer as text/plain or application/dns-json still send JSON.
        if (body.is_string())
            body = json::parse(json::qstr(body.get_ref<const std::string&>()));
        if (!body.is_object() || !body.contains("Answer") || !body["Answer"].is_array())
            co_return std::nullopt;
        for (const json::Json& answer : body["Answer"]) {
            if (*resolved)
                co_return std::nullopt;
            if (!answer.is_object() || !answer.contains("type") || !answer.contains("data"))
                continue;
            const json::Json& type = answer["type"];
            if (!(type == json::Json(1) || type == json::Json("1")))
                continue;
            const json::Json& data = answer["data"];
            const QString address
                = data.is_string() ? json::qstr(data.get_ref<const std::string&>()) : QString::fromStdString(data.dump());
            // An answer that is no address cannot win the race.
            if (QHostAddress(address).protocol() != QAbstractSocket::IPv4Protocol)
                co_return std::nullopt;
            co_return address;
        }
    } catch (...) {
        // One resolver of a race; the others may still answer.
        commonPrint().log(u"host resolver query failed: "_s + errorText(std::current_exception()), LogLevel::debug);
    }
    co_return std::nullopt;
}

} // namespace

bool isServerHostName(const QString& host)
{
    static const QRegularExpression ipv4(u"^(\\d{1,3}\\.){3}\\d{1,3}$"_s);
    if (host.isEmpty() || ipv4.match(host).hasMatch())
        return false;
    return !(host.contains(u':') && host.size() > 2);
}

QStringList withoutDuplicates(const QStringList& names)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& name : names) {
        if (!seen.contains(name)) {
            seen.insert(name);
            result.append(name);
        }
    }
    return result;
}

QStringList _parseDomainsFromYaml(const QString& text)
{
    QStringList domains;
    bool inProxySection = false;
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (isSectionStart(trimmed)) {
            inProxySection = true;
            continue;
        }
        if (!inProxySection)
            continue;
        if (isSectionEnd(line, trimmed))
            break;
        const std::optional<QString> value = serverValueOf(trimmed);
        if (!value || value->isEmpty())
            continue;
        const QString host = _cleanServerString(*value);
        if (isServerHostName(host))
            domains.append(host);
    }
    return withoutDuplicates(domains);
}

QString _cleanServerString(const QString& value)
{
    QString text = value.trimmed();
    for (const QChar quote : { u'"', u'\'' }) {
        if (text.startsWith(quote)) {
            const qsizetype end = text.indexOf(quote, 1);
            if (end >= 0)
                text = text.mid(1, end - 1);
            return text.trimmed();
        }
    }
    qsizetype cut = -1;
    // A closing brace too: a one-line map whose last key is the server leaves one behind.
    for (const QChar stop : { u' ', u',', u'#', u'}' }) {
        const qsizetype at = text.indexOf(stop);
        if (at > 0 && (cut < 0 || at < cut))
            cut = at;
    }
    if (cut > 0)
        text = text.left(cut);
    return text.trimmed();
}

QStringList serverDomainsFromCoreConfig(const json::Json& config)
{
    QStringList domains;
    if (!config.is_object() || !config.contains("proxies") || !config["proxies"].is_array())
        return domains;
    for (const json::Json& proxy : config["proxies"]) {
        if (!proxy.is_object() || !proxy.contains("server") || !proxy["server"].is_string())
            continue;
        const QString server = json::qstr(proxy["server"].get_ref<const std::string&>());
        if (server.isEmpty())
            continue;
        const QString host = _cleanServerString(server);
        if (isServerHostName(host))
            domains.append(host);
    }
    return withoutDuplicates(domains);
}

QCoro::Task<QStringList> _extractDomainsFromGoCore(std::optional<qint64> currentProfileId, CoreConfigSource getConfig)
{
    if (!currentProfileId)
        co_return QStringList();
    try {
        auto pending = getConfig(*currentProfileId);
        const json::Json config = co_await pending;
        co_return serverDomainsFromCoreConfig(config);
    } catch (...) {
        commonPrint().log(
            u"server names from the core unavailable: "_s + errorText(std::current_exception()), LogLevel::warning);
        co_return QStringList();
    }
}

QCoro::Task<QStringList> _extractServerDomainsFromProfile(
    QString path, std::function<QCoro::Task<QStringList>()> coreRoute)
{
    QStringList domains;
    try {
        domains = co_await QtConcurrent::run(scanProfileFile, path);
    } catch (...) {
        // The core's view of the profile is asked next.
        commonPrint().log(
            u"profile scan for server names failed: "_s + errorText(std::current_exception()), LogLevel::warning);
        domains.clear();
    }
    if (!domains.isEmpty())
        co_return domains;
    auto fallback = coreRoute();
    co_return co_await fallback;
}

QStringList defaultHostResolvers()
{
    return serviceSettings().hostResolvers;
}

ServerHostResolver::ServerHostResolver(HostResolverOptions options)
    : _options(std::move(options))
{
    if (!_options.systemLookup) {
        const auto timeout = _options.systemTimeout;
        _options.systemLookup = [timeout](QString name) { return systemLookupHost(std::move(name), timeout); };
    }
    _options.batchSize = std::max(1, _options.batchSize);
}

QCoro::Task<HostsTable> ServerHostResolver::_buildHostsFromDomains(QStringList names)
{
    HostsTable table;
    for (qsizetype start = 0; start < names.size(); start += _options.batchSize) {
        const QStringList batch = names.mid(start, _options.batchSize);
        std::vector<QCoro::Task<std::optional<QString>>> queries;
        for (const QString& name : batch)
            queries.push_back(_queryDomainIP(name));
        // Started together, collected in order.
        for (qsizetype i = 0; i < batch.size(); ++i) {
            std::optional<QString> address;
            try {
                address = co_await std::move(queries[size_t(i)]);
            } catch (...) {
                commonPrint().log(
                    u"address lookup failed: "_s + errorText(std::current_exception()), LogLevel::warning);
                address.reset();
            }
            if (address && !address->isEmpty())
                table.append({ batch[i], *address });
        }
    }
    co_return table;
}

QCoro::Task<std::optional<QString>> ServerHostResolver::_queryDomainIP(QString name)
{
    if (name.trimmed().isEmpty())
        co_return std::nullopt;
    HttpOptions http;
    http.connectTimeout = _options.timeout;
    http.sendTimeout = _options.timeout;
    http.receiveTimeout = _options.timeout;
    http.maxRedirects = 3;
    // DNS answers are small; a resolver that sends more is not answering.
    http.maxRawBytes = 64 * 1024;
    // One client per name over the shared connections, so that closing it cancels exactly
    // this name's other requests.
    auto client = std::make_shared<HttpClient>(http, _options.network ? _options.network : _getDnsQueryDio());
    auto resolved = std::make_shared<bool>(false);
    std::vector<QCoro::Task<std::optional<QString>>> queries;
    for (const QString& resolver : _options.resolvers)
        queries.push_back(queryResolver(client, resolved, resolver, name));
    auto race = firstNonNull<QString>(std::move(queries));
    std::optional<QString> address = co_await race;
    *resolved = true;
    client->close();
    if (address)
        co_return address;
    auto system = _options.systemLookup(name);
    co_return co_await system;
}

QCoro::Task<std::optional<QString>> systemLookupHost(QString name, std::chrono::milliseconds timeout)
{
    Completer<std::optional<QString>> done;
    auto* context = new QObject();
    const int id = QHostInfo::lookupHost(name, context, [done](const QHostInfo& info) mutable {
        std::optional<QString> address;
        if (info.error() == QHostInfo::NoError && !info.addresses().isEmpty())
            address = info.addresses().first().toString();
        safeCompleter(done, address);
    });
    QTimer::singleShot(timeout, context, [done]() mutable { safeCompleter(done, std::optional<QString>()); });
    std::optional<QString> result = co_await done.future();
    QHostInfo::abortHostLookup(id);
    context->deleteLater();
    co_return result;
}

} // namespace karvo::service
