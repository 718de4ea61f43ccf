#include "service/config_service.h"

#include <vector>

#include <QSet>

#include "common/error.h"
#include "common/future_ext.h"
#include "common/json.h"
#include "common/print.h"
#include "common/process_services.h"
#include "l10n/app_localizations.h"
#include "platform/service_host.h"
#include "service/api_service.h"
#include "service/dns_over_https.h"
#include "service/http_client.h"
#include "service/race.h"
#include "service/service_settings.h"

using namespace Qt::StringLiterals;
using karvo::service::HttpClient;
using karvo::service::HttpReply;
using karvo::service::HttpRequest;

namespace karvo {

namespace {

constexpr qint64 maxDocumentBytes = 5 * 1024 * 1024;

std::optional<RemoteConfig>& selectedConfig()
{
    static std::optional<RemoteConfig> config;
    return config;
}

// The body's size as the document limit counts it.
qint64 bodySize(const HttpReply& reply)
{
    if (reply.data->is_null())
        return 0;
    if (reply.data->is_string())
        return reply.raw.size();
    if (reply.data->is_array())
        return qint64(reply.data->size());
    return json::dump(*reply.data).size();
}

std::optional<RemoteConfig> readConfig(const std::optional<json::Json>& document)
{
    if (!document)
        return std::nullopt;
    try {
        return RemoteConfig::fromJson(*document);
    } catch (const ReadError& error) {
        commonPrint().log(u"remote configuration unreadable: "_s + error.message(), LogLevel::warning);
        return std::nullopt;
    }
}

} // namespace

struct ConfigService::Private
{
    explicit Private(ApiService& api)
        : api(api)
    {
        service::HttpOptions options;
        options.connectTimeout = std::chrono::seconds(15);
        options.sendTimeout = std::chrono::seconds(15);
        options.receiveTimeout = std::chrono::seconds(20);
        options.deadline = std::chrono::seconds(45);
        // Counted as it arrives: the document's own limit, with room for the Base64 form.
        options.maxRawBytes = maxDocumentBytes * 2;
        options.headers = {
            { "content-type", "application/json" },
            { "accept", "application/json" },
            { "User-Agent", service::serviceUserAgent() },
        };
        client = std::make_unique<HttpClient>(std::move(options));
    }

    ApiService& api;
    std::unique_ptr<HttpClient> client;
    std::optional<QString> lastError;
    std::optional<QString> discoveredHost;
    // Hosts whose last probe failed. Every discovery probes every host again, so a host that
    // stays down is logged when it goes down, not once per discovery.
    QSet<QString> downHosts;
};

namespace {

using Shared = std::shared_ptr<ConfigService::Private>;

// One GET of the discovery's client; the document limit applies to every reply.
QCoro::Task<HttpReply> fetch(Shared d, HttpRequest request)
{
    request.acceptAnyStatus = true;
    HttpReply reply;
    try {
        reply = co_await d->client->send(std::move(request));
    } catch (const service::HttpFailure& failure) {
        if (failure.tooLarge)
            throw KarvoError(l10n().configDataTooLarge());
        throw;
    }
    if (bodySize(reply) > maxDocumentBytes)
        throw KarvoError(l10n().configDataTooLarge());
    co_return reply;
}

QCoro::Task<std::optional<RemoteConfig>> fetchFromUrl(Shared d, QString url)
{
    try {
        HttpRequest request;
        request.url = QUrl(url);
        request.responseType = service::ResponseType::plain;
        const HttpReply reply = co_await fetch(d, std::move(request));
        if (reply.statusCode != 200)
            co_return std::nullopt;
        co_return readConfig(service::decodeDocument(*reply.data));
    } catch (...) {
        commonPrint().log(
            u"remote configuration source failed: "_s + errorText(std::current_exception()), LogLevel::warning);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<RemoteConfig>> fetchFromDnsProvider(Shared d, QString name, service::DnsProvider provider)
{
    const std::optional<json::Json> reply = co_await service::queryDns(*d->client, provider, name, u"TXT"_s, true);
    if (!reply)
        co_return std::nullopt;
    const QString buffer = service::joinedTxtRecords(*reply);
    if (buffer.isEmpty())
        co_return std::nullopt;
    co_return readConfig(service::decodeDocument(json::Json(json::str(buffer))));
}

QCoro::Task<std::optional<RemoteConfig>> fetchFromDnsTxtRecord(Shared d, QString name)
{
    const QString bare = service::withoutScheme(name);
    std::vector<QCoro::Task<std::optional<RemoteConfig>>> lookups;
    lookups.push_back(fetchFromDnsProvider(d, bare, service::DnsProvider::aliDns));
    lookups.push_back(fetchFromDnsProvider(d, bare, service::DnsProvider::cloudflare));
    co_return co_await service::firstNonNull(std::move(lookups));
}

// A host as a base address: one trailing "/" dropped, "/api/v1" added when it has no path.
QString candidateBaseUrl(const QString& host)
{
    QString text = host.trimmed();
    if (text.endsWith(u'/'))
        text.chop(1);
    qsizetype pathFrom = 0;
    if (text.startsWith(u"https://"_s))
        pathFrom = 8;
    else if (text.startsWith(u"http://"_s))
        pathFrom = 7;
    if (text.indexOf(u'/', pathFrom) < 0)
        text += u"/api/v1"_s;
    return text;
}

QCoro::Task<std::optional<QString>> checkHost(Shared d, QString host)
{
    if (host.isEmpty())
        co_return std::nullopt;
    const QString candidate = candidateBaseUrl(host);
    try {
        HttpRequest request;
        request.url = QUrl(candidate + u"/guest/comm/config"_s);
        const HttpReply reply = co_await fetch(d, std::move(request));
        if (reply.statusCode == 200) {
            if (d->downHosts.remove(candidate))
                commonPrint().log(u"service host answers again"_s);
            co_return candidate;
        }
        d->downHosts.insert(candidate);
    } catch (...) {
        if (!d->downHosts.contains(candidate)) {
            d->downHosts.insert(candidate);
            commonPrint().log(
                u"service host check failed: "_s + errorText(std::current_exception()), LogLevel::warning);
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> firstAvailableHostUrl(Shared d, QStringList hosts)
{
    std::vector<QCoro::Task<std::optional<QString>>> probes;
    for (const QString& host : hosts)
        probes.push_back(checkHost(d, host));
    co_return co_await service::firstNonNull(std::move(probes));
}

} // namespace

ConfigService& ConfigService::instance()
{
    static ConfigService* const service = ProcessServices::keep(std::make_unique<ConfigService>(apiService()));
    return *service;
}

ConfigService::ConfigService(ApiService& api)
    : d(std::make_shared<Private>(api))
{ }

ConfigService::~ConfigService() = default;

std::optional<QString> ConfigService::lastError() const
{
    return d->lastError;
}

std::optional<RemoteConfig> ConfigService::remoteConfig()
{
    return selectedConfig();
}

service::HttpOptions& ConfigService::httpOptions()
{
    return d->client->options();
}

QCoro::Task<QString> ConfigService::fetchCrispWebsiteId()
{
    auto fetching = fetchConfig();
    const RemoteConfig config = co_await std::move(fetching);
    if (config.crisp.isEmpty())
        throw KarvoError(l10n().noFoundSubscription());
    co_return config.crisp;
}

QCoro::Task<RemoteConfig> ConfigService::fetchConfig()
{
    struct Race
    {
        Completer<RemoteConfig> result;
        size_t finished = 0;
        size_t total = 0;
        QList<RemoteConfig> fallbacks;
    };
    auto race = std::make_shared<Race>();
    QStringList urls, names;
    for (const QString& source : serviceSettings().configSources)
        (source.startsWith(u"http://"_s) || source.startsWith(u"https://"_s) ? urls : names).append(source);
    race->total = size_t(urls.size() + names.size());
    if (race->total == 0)
        throw KarvoError(l10n().allConfigSourcesFailed());

    // Each source probes its document's hosts as soon as it has one: the first document
    // with a live host wins, however late it came.
    const auto handle
        = [](Shared d, std::shared_ptr<Race> race, QCoro::Task<std::optional<RemoteConfig>> source) -> QCoro::Task<> {
        const std::optional<RemoteConfig> document = co_await std::move(source);
        if (race->result.isCompleted())
            co_return;
        if (document) {
            std::optional<QString> host;
            try {
                host = co_await firstAvailableHostUrl(d, document->hosts);
            } catch (...) {
                commonPrint().log(
                    u"service host probe failed: "_s + errorText(std::current_exception()), LogLevel::warning);
            }
            if (race->result.isCompleted())
                co_return;
            if (host) {
                selectedConfig() = *document;
                d->discoveredHost = host;
                race->result.complete(*document);
                co_return;
            }
            race->fallbacks.append(*document);
        }
        if (++race->finished < race->total || race->result.isCompleted())
            co_return;
        if (race->fallbacks.isEmpty()) {
            race->result.completeError(std::make_exception_ptr(KarvoError(l10n().allConfigSourcesFailed())));
            co_return;
        }
        selectedConfig() = race->fallbacks.first();
        d->discoveredHost.reset();
        race->result.complete(race->fallbacks.first());
    };
    for (const QString& url : urls)
        [[maybe_unused]] auto running = handle(d, race, fetchFromUrl(d, url));
    for (const QString& name : names)
        [[maybe_unused]] auto running = handle(d, race, fetchFromDnsTxtRecord(d, name));
    co_return co_await race->result.future();
}

QCoro::Task<std::optional<QString>> ConfigService::findAvailableHost()
{
    const Shared shared = d;
    try {
        if (!selectedConfig())
            co_await fetchConfig();
        const std::optional<RemoteConfig> config = selectedConfig();
        if (!config || config->hosts.isEmpty())
            co_return std::nullopt;
        std::optional<QString> host = std::exchange(shared->discoveredHost, std::nullopt);
        if (!host)
            host = co_await firstAvailableHostUrl(shared, config->hosts);
        if (!host)
            co_return std::nullopt;
        setSelectedServiceBaseUrl(*host);
        shared->api.updateBaseUrl();
        co_return host;
    } catch (...) {
        commonPrint().log(u"no service host: "_s + errorText(std::current_exception()), LogLevel::warning);
        co_return std::nullopt;
    }
}

QCoro::Task<bool> ConfigService::checkAvailability()
{
    const Shared shared = d;
    try {
        try {
            co_await fetchConfig();
        } catch (const KarvoError& error) {
            commonPrint().log(u"remote configuration unavailable: "_s + error.message(), LogLevel::warning);
            shared->lastError = u"CONFIG_ERROR"_s;
            co_return false;
        }
        const std::optional<QString> host = co_await findAvailableHost();
        if (!host) {
            shared->lastError = u"API_HOST_ERROR"_s;
            co_return false;
        }
        shared->lastError.reset();
        co_return true;
    } catch (...) {
        commonPrint().log(u"availability check failed: "_s + errorText(std::current_exception()), LogLevel::warning);
        shared->lastError = u"UNKNOWN_ERROR"_s;
        co_return false;
    }
}

} // namespace karvo
