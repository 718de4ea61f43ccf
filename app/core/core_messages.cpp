#include "core/core_messages.h"

#include "platform/utils.h"

namespace karvo {

Result<Json> toResult(const ActionResult& result)
{
    if (result.code == ResultType::success)
        return Result<Json>::success(result.data);
    return Result<Json>::error(json::describeJson(result.data));
}

QString makeRequestId(ActionMethod method)
{
    return enumText(method) + u'#' + id();
}

QByteArray encodeAction(const Action& action)
{
    return json::dump(json::toJson(action));
}

ActionResult decodeActionResult(const Json& document)
{
    if (!document.is_object())
        throw ReadError(QString(), QStringLiteral("expected an object, got ") + json::typeName(document));
    return json::fromJson<ActionResult>(document);
}

ActionResult decodeActionResult(const QByteArray& line)
{
    return decodeActionResult(json::parse(line.trimmed()));
}

std::optional<SubscriptionInfo> subscriptionInfoFormCore(const Json& data)
{
    if (!data.is_object())
        return std::nullopt;
    const auto figure = [&data](const char* key) -> qint64 {
        const auto it = data.find(key);
        if (it == data.end() || it->is_null())
            return 0;
        if (!it->is_number())
            throw ReadError(QStringLiteral("subscription-info.") + QString::fromLatin1(key),
                QStringLiteral("expected a number, got ") + json::typeName(*it));
        if (it->is_number_float())
            return qint64(it->get<double>());
        return it->get<qint64>();
    };
    SubscriptionInfo info;
    info.upload = figure("Upload");
    info.download = figure("Download");
    info.total = figure("Total");
    info.expire = figure("Expire");
    return info;
}

Json delayTestRequest(const QString& proxyName, const QString& testUrl)
{
    Json request = Json::object();
    request["proxy-name"] = json::str(proxyName);
    request["timeout"] = 5000;
    request["test-url"] = json::str(testUrl);
    return request;
}

} // namespace karvo

void karvo::json::Codec<karvo::ExternalProvider>::read(const Json& j, ExternalProvider& out, ReadContext& c)
{
    Json rest = j;
    if (rest.is_object())
        rest.erase("subscription-info");
    WholeNumberCodec<ExternalProvider>::read(rest, out, c);
    out.subscriptionInfo = subscriptionInfoFormCore(j.value("subscription-info", Json()));
}
