#include "core/core_messages.h"

#include <cmath>
#include <limits>

#include "platform/utils.h"

namespace karvo::json {

template <> struct Fields<InitParams>
{
    static constexpr std::string_view name = "InitParams";
    static constexpr auto list
        = std::make_tuple(field("home-dir", &InitParams::homeDir), field("version", &InitParams::version));
};

template <> struct Fields<SetupParams>
{
    static constexpr std::string_view name = "SetupParams";
    static constexpr auto list
        = std::make_tuple(field("selected-map", &SetupParams::selectedMap), field("test-url", &SetupParams::testUrl));
};

template <> struct Fields<ChangeProxyParams>
{
    static constexpr std::string_view name = "ChangeProxyParams";
    static constexpr auto list = std::make_tuple(
        field("group-name", &ChangeProxyParams::groupName), field("proxy-name", &ChangeProxyParams::proxyName));
};

template <> struct Fields<UpdateGeoDataParams>
{
    static constexpr std::string_view name = "UpdateGeoDataParams";
    static constexpr auto list = std::make_tuple(
        field("geo-type", &UpdateGeoDataParams::geoType), field("geo-name", &UpdateGeoDataParams::geoName));
};

template <> struct Fields<Delay>
{
    static constexpr std::string_view name = "Delay";
    static constexpr auto list = std::make_tuple(
        field("name", &Delay::name, Required), field("url", &Delay::url, Required), field("value", &Delay::value));
};

template <> struct Fields<ExternalProvider>
{
    static constexpr std::string_view name = "ExternalProvider";
    static constexpr auto list = std::make_tuple(field("name", &ExternalProvider::name, Required),
        field("type", &ExternalProvider::type, Required), field("path", &ExternalProvider::path),
        field("count", &ExternalProvider::count, Required),
        field("subscription-info", &ExternalProvider::subscriptionInfo),
        field("vehicle-type", &ExternalProvider::vehicleType, Required),
        field("update-at", &ExternalProvider::updateAt, Required));
};

} // namespace karvo::json

KARVO_JSON_TYPE_CODEC(karvo, InitParams, FieldTableCodec<karvo::InitParams>)
KARVO_JSON_TYPE_CODEC(karvo, SetupParams, FieldTableCodec<karvo::SetupParams>)
void karvo::json::Codec<karvo::UpdateParams>::read(const Json& j, karvo::UpdateParams& out, ReadContext& c)
{
    karvo::readLiveSettings(j, out, c);
}
karvo::json::Json karvo::json::Codec<karvo::UpdateParams>::write(const karvo::UpdateParams& value)
{
    return karvo::liveSettingsJson(value);
}
QString karvo::json::describe(const karvo::UpdateParams& value)
{
    QStringList parts;
    const Json written = karvo::liveSettingsJson(value);
    for (const auto& [key, field] : written.items())
        parts << qstr(key) + QStringLiteral(": ") + describeJson(field);
    return QStringLiteral("UpdateParams(") + parts.join(QStringLiteral(", ")) + u')';
}
QDebug karvo::operator<<(QDebug debug, const UpdateParams& value)
{
    return karvo::json::debugText(debug, karvo::json::describe(value));
}
KARVO_JSON_TYPE_CODEC(karvo, ChangeProxyParams, FieldTableCodec<karvo::ChangeProxyParams>)
KARVO_JSON_TYPE_CODEC(karvo, UpdateGeoDataParams, FieldTableCodec<karvo::UpdateGeoDataParams>)
KARVO_JSON_TYPE_CODEC(karvo, Delay, WholeNumberCodec<karvo::Delay>)
// The core names a provider's traffic figures in its own style; they are written back in
// ours (the reader is below).
KARVO_JSON_TYPE_WRITE(karvo, ExternalProvider, WholeNumberCodec<karvo::ExternalProvider>)
KARVO_JSON_TYPE_TEXT(karvo, ExternalProvider)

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
        if (const std::optional<qint64> whole = json::int64Value(*it))
            return *whole;
        // Truncated; a figure beyond the integer range (an unlimited total written as the
        // largest unsigned number, say) is held to its nearest end rather than wrapped round.
        const double number = std::trunc(it->get<double>());
        if (number >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (number <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(number);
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
