#pragma once

// The records of the line protocol spoken with the core: the request envelope, the reply
// envelope and the pushed event (the records they carry are in core/core_records.h). One JSON
// object per line; keys are written in the order of each field table.

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include "common/json.h"
#include "core/core_records.h"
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

template <> struct Fields<ProxiesData>
{
    static constexpr std::string_view name = "ProxiesData";
    static constexpr auto list
        = std::make_tuple(field("proxies", &ProxiesData::proxies, Required), field("all", &ProxiesData::all, Required));
};

} // namespace karvo::json
