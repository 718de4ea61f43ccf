#include "models/core_data.h"

#include "common/date_time_ext.h"
#include "common/json.h"
#include "models/num_ext.h"

template <>
struct karvo::json::Fields<karvo::Proxy>
{
    static constexpr std::string_view name = "Proxy";
    static constexpr auto list = std::make_tuple(
        field("name", &Proxy::name, Required),
        field("type", &Proxy::type, Required),
        field("now", &Proxy::now));
};

template <>
struct karvo::json::Fields<karvo::Group>
{
    static constexpr std::string_view name = "Group";
    static constexpr auto list = std::make_tuple(
        field("type", &Group::type, Required),
        field("all", &Group::all),
        field("now", &Group::now),
        field("hidden", &Group::hidden),
        field("testUrl", &Group::testUrl),
        field("icon", &Group::icon),
        field("name", &Group::name, Required));
};

template <>
struct karvo::json::Fields<karvo::Traffic>
{
    static constexpr std::string_view name = "Traffic";
    static constexpr auto list = std::make_tuple(
        field("up", &Traffic::up),
        field("down", &Traffic::down));
};

template <>
struct karvo::json::Fields<karvo::TrafficShow>
{
    static constexpr std::string_view name = "TrafficShow";
    static constexpr auto list = std::make_tuple(
        field("value", &TrafficShow::value),
        field("unit", &TrafficShow::unit));
};

template <>
struct karvo::json::Fields<karvo::Metadata>
{
    static constexpr std::string_view name = "Metadata";
    static constexpr auto list = std::make_tuple(
        field("uid", &Metadata::uid),
        field("network", &Metadata::network),
        field("sourceIP", &Metadata::sourceIP),
        field("sourcePort", &Metadata::sourcePort),
        field("destinationIP", &Metadata::destinationIP),
        field("destinationPort", &Metadata::destinationPort),
        field("host", &Metadata::host),
        field("dnsMode", &Metadata::dnsMode),
        field("process", &Metadata::process),
        field("processPath", &Metadata::processPath),
        field("remoteDestination", &Metadata::remoteDestination),
        field("sourceGeoIP", &Metadata::sourceGeoIP),
        field("destinationGeoIP", &Metadata::destinationGeoIP),
        field("destinationIPASN", &Metadata::destinationIPASN),
        field("sourceIPASN", &Metadata::sourceIPASN),
        field("specialRules", &Metadata::specialRules),
        field("specialProxy", &Metadata::specialProxy));
};
template <>
struct karvo::json::Fields<karvo::TrackerInfo>
{
    static constexpr std::string_view name = "TrackerInfo";
    static constexpr auto list = std::make_tuple(
        field("id", &TrackerInfo::id, Required),
        field("upload", &TrackerInfo::upload),
        field("download", &TrackerInfo::download),
        field("start", &TrackerInfo::start, Required),
        field("metadata", &TrackerInfo::metadata, Required),
        field("chains", &TrackerInfo::chains, Required),
        field("rule", &TrackerInfo::rule, Required),
        field("rulePayload", &TrackerInfo::rulePayload, Required),
        field("downloadSpeed", &TrackerInfo::downloadSpeed),
        field("uploadSpeed", &TrackerInfo::uploadSpeed));
};
template <>
struct karvo::json::Fields<karvo::Log>
{
    static constexpr std::string_view name = "Log";
    static constexpr auto list = std::make_tuple(
        field("LogLevel", &Log::logLevel),
        field("Payload", &Log::payload),
        field("dateTime", &Log::dateTime, DefaultOnError));
};
template <>
struct karvo::json::Fields<karvo::DelayState>
{
    static constexpr std::string_view name = "DelayState";
    static constexpr auto list = std::make_tuple(
        field("delay", &DelayState::delay),
        field("group", &DelayState::group));
};

KARVO_JSON_TYPE_CODEC(karvo, Proxy, FieldTableCodec<karvo::Proxy>)
KARVO_JSON_TYPE_CODEC(karvo, Group, FieldTableCodec<karvo::Group>)
KARVO_JSON_TYPE_CODEC(karvo, Traffic, FieldTableCodec<karvo::Traffic>)
KARVO_JSON_TYPE_CODEC(karvo, TrafficShow, FieldTableCodec<karvo::TrafficShow>)
KARVO_JSON_TYPE_CODEC(karvo, Metadata, WholeNumberCodec<karvo::Metadata>)
KARVO_JSON_TYPE_CODEC(karvo, TrackerInfo, WholeNumberCodec<karvo::TrackerInfo>)
// A log line is stamped with the time it is read, and has a text form of its own (below).
KARVO_JSON_TYPE_DESCRIBE(karvo, Log)
KARVO_JSON_TYPE_CODEC(karvo, DelayState, FieldTableCodec<karvo::DelayState>)

namespace karvo {

QString logDateTime()
{
    return showFull(QDateTime::currentDateTime());
}

Log Log::app(const QString& payload)
{
    return Log { LogLevel::info, payload, logDateTime() };
}

QString logText(const Log& log)
{
    return QStringLiteral("Log(logLevel: ") + enumDebugText(log.logLevel) + QStringLiteral(", payload: ") + log.payload
        + QStringLiteral(", dateTime: ") + log.dateTime + u')';
}

QDebug operator<<(QDebug debug, const Log& log)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << logText(log);
    return debug;
}

QString getCurrentSelectedName(const Group& group, const QString& proposedName)
{
    if (isComputedSelected(group.type))
        return group.now && !group.now->isEmpty() ? *group.now : proposedName;
    return !proposedName.isEmpty() ? proposedName : group.now.value_or(QString());
}

std::optional<Group> getGroup(const QList<Group>& groups, const QString& groupName)
{
    for (const Group& group : groups) {
        if (group.name == groupName)
            return group;
    }
    return std::nullopt;
}

QString trafficShowText(const TrafficShow& show)
{
    return show.value + show.unit;
}

QString trayTitle(const Traffic& traffic)
{
    return trafficShowText(shortTraffic(traffic.up.toDouble())) + QStringLiteral("/s \n ")
        + trafficShowText(shortTraffic(traffic.down.toDouble())) + QStringLiteral("/s");
}

QString trafficDesc(const Traffic& traffic)
{
    return trafficShowText(karvo::traffic(traffic.up.toDouble())) + QStringLiteral(" ↑ ")
        + trafficShowText(karvo::traffic(traffic.down.toDouble())) + QStringLiteral(" ↓");
}

QString progressText(const TrackerInfo& info)
{
    const Metadata& metadata = info.metadata;
    if (metadata.uid == 0)
        return metadata.process.trimmed();
    return (metadata.process + u'(' + QString::number(metadata.uid) + u')').trimmed();
}

QString trackerDesc(const TrackerInfo& info)
{
    const Metadata& metadata = info.metadata;
    QStringList addresses;
    for (const QString& part : { metadata.host, metadata.destinationIP }) {
        if (!part.isEmpty())
            addresses << part;
    }
    return metadata.network + QStringLiteral("://") + addresses.join(u'/') + u':' + metadata.destinationPort;
}

int compareTo(const DelayState& a, const DelayState& b)
{
    const auto rank = [](int delay) { return delay > 0 ? 0 : delay == 0 ? 1 : 2; };
    const int rankA = rank(a.delay);
    const int rankB = rank(b.delay);
    if (rankA != rankB)
        return rankA - rankB;
    if (a.delay == b.delay)
        return 0;
    return a.delay < b.delay ? -1 : 1;
}

} // namespace karvo

namespace karvo::json {

void Codec<karvo::Log>::read(const Json& j, karvo::Log& out, ReadContext& c)
{
    WholeNumberCodec<karvo::Log>::read(j, out, c);
    // A line is stamped when it is read: whatever time text came with it is not used.
    out.dateTime = logDateTime();
}

Json Codec<karvo::Log>::write(const karvo::Log& v)
{
    return WholeNumberCodec<karvo::Log>::write(v);
}

} // namespace karvo::json
