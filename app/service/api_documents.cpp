// Two documents the service publishes outside its API: the "more" page's links and the
// update manifest. Either sits at an address or in a DNS TXT record, as JSON or Base64 of it.
// Neither operation throws: what cannot be read is none.

#include <array>

#include <QSysInfo>

#include "common/print.h"
#include "l10n/app_localizations.h"
#include "platform/command_runner.h"
#include "service/api_service.h"
#include "service/config_service.h"
#include "service/dns_over_https.h"
#include "service/fixed_texts.h"
#include "service/race.h"
#include "service/remote_config.h"
#include "service/service_readers.h"
#include "service/service_settings.h"

using namespace Qt::StringLiterals;
using karvo::json::Json;
using karvo::service::DnsProvider;
using karvo::service::HttpClient;
using karvo::service::HttpReply;

namespace karvo {

namespace {

bool isAddress(const QString& source)
{
    return source.startsWith(u"http://"_s) || source.startsWith(u"https://"_s);
}

// The short-lived client of the link document: its own time-outs, nothing else.
service::HttpOptions linkOptions()
{
    service::HttpOptions options;
    options.connectTimeout = std::chrono::seconds(8);
    options.receiveTimeout = std::chrono::seconds(10);
    options.sendTimeout = std::chrono::seconds(8);
    options.deadline = std::chrono::seconds(20);
    options.maxRawBytes = 5 * 1024 * 1024;
    return options;
}

// The document in a name's TXT record, from whichever resolver answers first.
template <typename Query> QCoro::Task<std::optional<Json>> txtDocument(QString name, Query query)
{
    const QString bare = service::withoutScheme(name);
    std::vector<QCoro::Task<std::optional<Json>>> lookups;
    const std::array providers { DnsProvider::aliDns, DnsProvider::cloudflare };
    for (const DnsProvider provider : providers) {
        lookups.push_back([](QString bare, DnsProvider provider, Query query) -> QCoro::Task<std::optional<Json>> {
            const std::optional<Json> reply = co_await query(bare, provider);
            if (!reply)
                co_return std::nullopt;
            const QString buffer = service::joinedTxtRecords(*reply);
            if (buffer.isEmpty())
                co_return std::nullopt;
            co_return service::decodeDocument(Json(json::str(buffer)));
        }(bare, provider, query));
    }
    co_return co_await service::firstNonNull(std::move(lookups));
}

std::optional<QString> textOf(const Json& map, const char* key)
{
    try {
        if (!map.is_object() || !map.contains(key) || map[key].is_null())
            return std::nullopt;
        return service::scalarText(map[key]);
    } catch (...) {
        return std::nullopt;
    }
}

// Only an http(s) address is offered for download.
std::optional<QString> webLinkOrNone(std::optional<QString> link)
{
    if (link && !isWebLink(*link)) {
        commonPrint().log(u"ignored an update address that is not http(s)"_s, LogLevel::warning);
        return std::nullopt;
    }
    return link;
}

UpdateInfo extractUpdateInfo(const Json& manifest, const QString& kind)
{
    UpdateInfo info;
    info.version = textOf(manifest, "version").value_or(u"1.0.0"_s);
    info.body = textOf(manifest, "body").value_or(l10n().newVersionReleased());
    info.downloadUrl = textOf(manifest, "download_url");
    if (manifest.contains("platforms") && manifest["platforms"].is_object()) {
        const Json& platforms = manifest["platforms"];
        if (platforms.contains("macos") && platforms["macos"].is_object()) {
            const Json& macos = platforms["macos"];
            std::optional<QString> address;
            if (kind == u"arm"_s)
                address = textOf(macos, "download_url");
            else if (kind == u"amd"_s)
                address = textOf(macos, "download_url_amd");
            else if (kind.isEmpty())
                address = textOf(macos, "download_url");
            if (address)
                info.downloadUrl = address;
            if (const auto body = textOf(macos, "body"))
                info.body = *body;
            if (const auto version = textOf(macos, "version"))
                info.version = *version;
        }
    }
    info.downloadUrl = webLinkOrNone(info.downloadUrl);
    // Both reach the update dialog's labels.
    info.version = service::boundedText(info.version);
    info.body = service::boundedText(info.body, service::maxMessageCharacters);
    return info;
}

// "arm" on Apple silicon, "amd" everywhere else (also when the machine cannot say).
QCoro::Task<QString> macOSArchitecture()
{
    if (QSysInfo::productType() != u"macos"_s)
        co_return u"amd"_s;
    ProcessCommandRunner runner(5'000);
    const QStringList arguments { u"-m"_s };
    const CommandResult result = co_await runner.run(u"uname"_s, arguments);
    co_return result.ok() && result.standardOutput.trimmed() == u"arm64"_s ? u"arm"_s : u"amd"_s;
}

} // namespace

void ApiService::setArchitectureProbe(std::function<QCoro::Task<QString>()> probe)
{
    _architectureProbe = std::move(probe);
}

QCoro::Task<std::optional<MoreLinkConfig>> ApiService::fetchMoreLinkConfig(QString source)
{
    if (source.isEmpty())
        co_return std::nullopt;
    try {
        std::optional<Json> document;
        if (isAddress(source)) {
            // Closed, with anything still in flight, however the fetch ends.
            HttpClient client(linkOptions());
            service::HttpRequest request;
            request.url = QUrl(source);
            request.acceptAnyStatus = true;
            request.responseType = service::ResponseType::plain;
            const HttpReply reply = co_await client.send(std::move(request));
            if (reply.statusCode != 200)
                throw KarvoError(
                    l10n().serverReturnedError() + u": "_s + QString::number(reply.statusCode));
            document = service::decodeDocument(*reply.data);
            if (!document)
                throw KarvoError(l10n().configParseFailed());
        } else {
            document = co_await txtDocument(
                source, [](QString name, DnsProvider provider) -> QCoro::Task<std::optional<Json>> {
                    HttpClient client(linkOptions());
                    co_return co_await service::queryDns(
                        client, provider, name, u"TXT"_s, provider == DnsProvider::cloudflare);
                });
            if (!document)
                throw KarvoError(l10n().configParseFailed());
        }
        co_return MoreLinkConfig::fromJson(*document);
    } catch (...) {
        commonPrint().log(service::fixed::moreLinkConfigFailedLog() + errorText(std::current_exception()));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<Json>> ApiService::fetchUpdateManifest()
{
    std::optional<RemoteConfig> config = ConfigService::remoteConfig();
    if (!config) {
        try {
            co_await configService().fetchConfig();
        } catch (...) {
            // The fallback address below still serves the manifest.
            commonPrint().log(u"update manifest: no remote configuration: "_s + errorText(std::current_exception()),
                LogLevel::warning);
        }
        config = ConfigService::remoteConfig();
    }
    const QString address = config ? config->updateUrl : serviceSettings().fallbackUpdateUrl;
    if (isAddress(address)) {
        ServiceCall call;
        call.path = address;
        call.acceptAnyStatus = false;
        call.responseType = service::ResponseType::plain;
        const HttpReply reply = co_await send(std::move(call));
        if (reply.data->is_null())
            co_return std::nullopt;
        co_return service::decodeDocument(*reply.data);
    }
    co_return co_await txtDocument(
        address, [this](QString name, DnsProvider provider) -> QCoro::Task<std::optional<Json>> {
            const ServiceSettings& settings = serviceSettings();
            ServiceCall call;
            call.path = provider == DnsProvider::aliDns ? settings.aliDnsUrl : settings.cloudflareDnsUrl;
            call.query = { { u"name"_s, name }, { u"type"_s, u"TXT"_s } };
            call.headers = { { "accept", "application/dns-json" } };
            try {
                const HttpReply reply = co_await send(std::move(call));
                Json body = *reply.data;
                if (reply.statusCode != 200)
                    co_return std::nullopt;
                if (body.is_string())
                    body = json::parse(json::qstr(body.get_ref<const std::string&>()));
                if (!body.is_object() || !body.contains("Status") || body["Status"] != Json(0))
                    co_return std::nullopt;
                co_return body;
            } catch (...) {
                commonPrint().log(
                    u"update manifest: TXT lookup failed: "_s + errorText(std::current_exception()), LogLevel::warning);
                co_return std::nullopt;
            }
        });
}

QCoro::Task<std::optional<UpdateInfo>> ApiService::checkAppUpdate()
{
    QString kind;
    if (_architectureProbe)
        kind = co_await _architectureProbe();
    else
        kind = co_await macOSArchitecture();
    std::optional<Json> manifest;
    try {
        manifest = co_await fetchUpdateManifest();
    } catch (...) {
        commonPrint().log(QStringLiteral("update manifest: ") + errorText(std::current_exception()), LogLevel::warning);
        throw KarvoError(l10n().checkError());
    }
    // No manifest is a check that could not be made, never "up to date".
    if (!manifest || !manifest->is_object())
        throw KarvoError(l10n().checkError());
    // A manifest listing platforms but not this one offers no update.
    if (manifest->contains("platforms") && (*manifest)["platforms"].is_object()
        && !((*manifest)["platforms"].contains("macos") && (*manifest)["platforms"]["macos"].is_object()))
        co_return std::nullopt;
    co_return extractUpdateInfo(*manifest, kind);
}

} // namespace karvo
