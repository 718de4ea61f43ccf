#pragma once

// The records of the line protocol spoken with the core: the request envelope, the reply
// envelope, the pushed event, and the records that requests and replies carry. One JSON
// object per line; keys are written in the order of each field table.

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include "common/json.h"
#include "enum/enum.h"
#include "models/clash_config.h"
#include "models/codecs.h"
#include "models/common.h"
#include "models/profile.h"

namespace karvo {

using json::Json;

// One request from the application to the core.
struct Action
{
    ActionMethod method = ActionMethod::message;
    Json data; // written even when empty, as null
    QString id;

    bool operator==(const Action&) const = default;
};

// One line from the core: a reply, or an event when its id is the empty text.
struct ActionResult
{
    ActionMethod method = ActionMethod::message;
    Json data;
    std::optional<QString> id;
    ResultType code = ResultType::success;

    bool operator==(const ActionResult&) const = default;
};

// The payload of an event line.
struct CoreEvent
{
    CoreEventType type = CoreEventType::log;
    Json data;

    bool operator==(const CoreEvent&) const = default;
};

struct InitParams
{
    QString homeDir;
    int version = 0;

    bool operator==(const InitParams&) const = default;
};

struct SetupParams
{
    QMap<QString, QString> selectedMap;
    QString testUrl;

    bool operator==(const SetupParams&) const = default;
};

// The core settings that can change while it runs.
struct UpdateParams
{
    Tun tun;
    int mixedPort = 0;
    bool allowLan = false;
    FindProcessMode findProcessMode = FindProcessMode::always;
    Mode mode = Mode::rule;
    LogLevel logLevel = LogLevel::error;
    bool ipv6 = false;
    bool tcpConcurrent = false;
    ExternalControllerStatus externalController = ExternalControllerStatus::close;
    bool unifiedDelay = false;

    bool operator==(const UpdateParams&) const = default;
};

struct ChangeProxyParams
{
    QString groupName;
    QString proxyName;

    bool operator==(const ChangeProxyParams&) const = default;
};

struct UpdateGeoDataParams
{
    QString geoType;
    QString geoName;

    bool operator==(const UpdateGeoDataParams&) const = default;
};

// The result of one latency test; a value of -1 means the test failed.
struct Delay
{
    QString name;
    QString url;
    std::optional<int> value;

    bool operator==(const Delay&) const = default;
};

// A proxy or rule provider as the core reports it.
struct ExternalProvider
{
    QString name;
    QString type;
    std::optional<QString> path;
    int count = 0;
    std::optional<SubscriptionInfo> subscriptionInfo;
    QString vehicleType;
    QDateTime updateAt;

    bool operator==(const ExternalProvider&) const = default;
};

// The traffic figures of a provider, from the core's "Upload", "Download", "Total" and
// "Expire" numbers (integer parts, 0 when missing); none when there is no object.
std::optional<SubscriptionInfo> subscriptionInfoFormCore(const Json& data);

// The reply of "getProxies": every proxy and group object by name, and all names in the
// core's order.
struct ProxiesData
{
    QMap<QString, Json> proxies;
    QStringList all;

    bool operator==(const ProxiesData&) const = default;
};

// A reply as an operation result: its data on success, else an error whose message is the
// text form of its data.
Result<Json> toResult(const ActionResult& result);

// The request id: the command's name, "#" and a unique id.
QString makeRequestId(ActionMethod method);

// The one line the application writes for a request, without its line feed.
QByteArray encodeAction(const Action& action);

// Reads one line from the core (surrounding white space allowed). Throws ReadError when it is
// not a JSON object or names no known command or result code.
ActionResult decodeActionResult(const QByteArray& line);
ActionResult decodeActionResult(const Json& document);

// The data of "asyncTestDelay": a plain object, not a record.
Json delayTestRequest(const QString& proxyName, const QString& testUrl);

// A record sent as the JSON text of itself inside the envelope.
template <typename T> Json jsonText(const T& record)
{
    return std::string(json::dump(json::toJson(record)).constData());
}

} // namespace karvo

namespace karvo::json {

template <> struct Fields<Action>
{
    static constexpr std::string_view name = "Action";
    static constexpr auto list
        = std::make_tuple(field("method", &Action::method), field("data", &Action::data), field("id", &Action::id));
};

template <> struct Fields<ActionResult>
{
    static constexpr std::string_view name = "ActionResult";
    static constexpr auto list = std::make_tuple(field("method", &ActionResult::method, Required),
        field("data", &ActionResult::data), field("id", &ActionResult::id), field("code", &ActionResult::code));
};

template <> struct Fields<CoreEvent>
{
    static constexpr std::string_view name = "CoreEvent";
    static constexpr auto list
        = std::make_tuple(field("type", &CoreEvent::type, Required), field("data", &CoreEvent::data));
};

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

template <> struct Fields<UpdateParams>
{
    static constexpr std::string_view name = "UpdateParams";
    static constexpr auto list
        = std::make_tuple(field("tun", &UpdateParams::tun), field("mixed-port", &UpdateParams::mixedPort),
            field("allow-lan", &UpdateParams::allowLan), field("find-process-mode", &UpdateParams::findProcessMode),
            field("mode", &UpdateParams::mode), field("log-level", &UpdateParams::logLevel),
            field("ipv6", &UpdateParams::ipv6), field("tcp-concurrent", &UpdateParams::tcpConcurrent),
            field("external-controller", &UpdateParams::externalController),
            field("unified-delay", &UpdateParams::unifiedDelay));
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
template <> struct Codec<Delay> : WholeNumberCodec<Delay>
{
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
// The core names the traffic figures in its own style; they are written back in ours.
template <> struct Codec<ExternalProvider>
{
    static void read(const Json& j, ExternalProvider& out, ReadContext& c);
    static Json write(const ExternalProvider& v) { return WholeNumberCodec<ExternalProvider>::write(v); }
};

template <> struct Fields<ProxiesData>
{
    static constexpr std::string_view name = "ProxiesData";
    static constexpr auto list
        = std::make_tuple(field("proxies", &ProxiesData::proxies, Required), field("all", &ProxiesData::all, Required));
};

} // namespace karvo::json
