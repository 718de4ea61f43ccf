#include "service/dns_over_https.h"

#include <QStringDecoder>

#include "common/error.h"
#include "common/json.h"
#include "common/print.h"
#include "service/http_client.h"
#include "service/service_settings.h"

using namespace Qt::StringLiterals;

namespace karvo::service {

namespace {

// Base64 (standard alphabet) of strict UTF-8, trimmed first; none when either step fails.
std::optional<QString> tryBase64Decode(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QChar ch : trimmed) {
        if (ch.unicode() > 127)
            return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString result = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    return result;
}

std::optional<json::Json> objectFrom(const QString& text)
{
    try {
        json::Json parsed = json::parse(text);
        if (parsed.is_object())
            return parsed;
    } catch (const ReadError&) { }
    return std::nullopt;
}

} // namespace

QString dnsProviderText(DnsProvider provider)
{
    return provider == DnsProvider::aliDns ? u"_DnsProvider.aliDns"_s : u"_DnsProvider.cloudflare"_s;
}

QCoro::Task<std::optional<json::Json>> queryDns(
    HttpClient& client, DnsProvider provider, QString name, QString type, bool acceptHeader)
{
    try {
        const ServiceSettings& settings = serviceSettings();
        QUrl url(provider == DnsProvider::aliDns ? settings.aliDnsUrl : settings.cloudflareDnsUrl);
        // Encoded: a name from a document must not add parameters of its own.
        url.setQuery(QString::fromLatin1(encodeQuery({ { u"name"_s, name }, { u"type"_s, type } })), QUrl::StrictMode);
        HttpRequest request;
        request.url = url;
        request.acceptAnyStatus = true;
        if (acceptHeader)
            request.setHeader("accept", "application/dns-json");
        const HttpReply reply = co_await client.send(std::move(request));
        if (reply.statusCode != 200)
            co_return std::nullopt;
        json::Json body = *reply.data;
        if (body.is_string())
            body = json::parse(json::qstr(body.get_ref<const std::string&>()));
        if (!body.is_object() || !body.contains("Status") || body["Status"] != json::Json(0))
            co_return std::nullopt;
        co_return body;
    } catch (...) {
        commonPrint().log(u"DNS over HTTPS query failed: "_s + errorText(std::current_exception()), LogLevel::warning);
        co_return std::nullopt;
    }
}

QString joinedTxtRecords(const json::Json& reply)
{
    if (!reply.is_object() || !reply.contains("Answer") || !reply["Answer"].is_array())
        return {};
    QString buffer;
    for (const json::Json& answer : reply["Answer"]) {
        if (!answer.is_object() || !answer.contains("type") || answer["type"] != json::Json(16))
            continue;
        if (!answer.contains("data") || !answer["data"].is_string())
            return {};
        QString data = json::qstr(answer["data"].get_ref<const std::string&>());
        data.remove(u'"');
        data.remove(u' ');
        buffer += data;
    }
    return buffer;
}

QString withoutScheme(const QString& name)
{
    if (name.startsWith(u"http://"_s))
        return name.mid(7);
    if (name.startsWith(u"https://"_s))
        return name.mid(8);
    return name;
}

std::optional<json::Json> decodeDocument(const json::Json& value)
{
    if (value.is_object())
        return value;
    const QString text
        = value.is_string() ? json::qstr(value.get_ref<const std::string&>()) : QString::fromUtf8(json::dump(value));
    if (const std::optional<QString> decoded = tryBase64Decode(text))
        return objectFrom(*decoded);
    return objectFrom(text);
}

} // namespace karvo::service
