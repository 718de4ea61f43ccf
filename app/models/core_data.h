#pragma once

// What the proxy core reports while it runs: proxy groups and their members, traffic,
// tracked connections and log lines, plus the small operations the views need on them.

#include <optional>

#include <QDateTime>
#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/json.h"
#include "enum/enum.h"
#include "models/codecs.h"

namespace karvo {

// One member entry of a group.
struct Proxy
{
    QString name;
    QString type; // the core's word for the proxy kind
    std::optional<QString> now; // for an entry that is itself a group: the member it uses

    bool operator==(const Proxy&) const = default;
};

// One proxy group as the core reports it.
struct Group
{
    GroupType type = GroupType::Selector;
    QList<Proxy> all;
    std::optional<QString> now;
    std::optional<bool> hidden;
    std::optional<QString> testUrl;
    QString icon;
    QString name;

    bool operator==(const Group&) const = default;
};

// Bytes per second for a sample, cumulative for the totals; numbers are kept as sent.
struct Traffic
{
    Number up;
    Number down;

    bool operator==(const Traffic&) const = default;
};

// A formatted amount such as "1.5" and "KB".
struct TrafficShow
{
    QString value;
    QString unit;

    bool operator==(const TrafficShow&) const = default;
};

// The addressing facts of a connection; ports are text, as the core sends them.
struct Metadata
{
    qint64 uid = 0;
    QString network;
    QString sourceIP;
    QString sourcePort;
    QString destinationIP;
    QString destinationPort;
    QString host;
    std::optional<DnsMode> dnsMode;
    QString process;
    QString processPath;
    QString remoteDestination;
    QStringList sourceGeoIP;
    QStringList destinationGeoIP;
    QString destinationIPASN;
    QString sourceIPASN;
    QString specialRules;
    QString specialProxy;

    bool operator==(const Metadata&) const = default;
};

// One open connection or finished request tracked by the core.
struct TrackerInfo
{
    QString id;
    qint64 upload = 0;
    qint64 download = 0;
    QDateTime start;
    Metadata metadata;
    QStringList chains;
    QString rule;
    QString rulePayload;
    std::optional<qint64> downloadSpeed;
    std::optional<qint64> uploadSpeed;

    bool operator==(const TrackerInfo&) const = default;
};

// One log line, from the core or from the application itself.
struct Log
{
    LogLevel logLevel = LogLevel::info;
    QString payload;
    QString dateTime; // local "yyyy-MM-dd HH:mm:ss" of when the line was read

    // The application's own line, at level info, stamped now.
    static Log app(const QString& payload);

    bool operator==(const Log&) const = default;
};

// The sort key of a proxy in delay order.
struct DelayState
{
    int delay = 0; // 0: not tested; negative: the test failed
    bool group = false;

    bool operator==(const DelayState&) const = default;
};

// The current local time as "yyyy-MM-dd HH:mm:ss", the stamp of log lines.
QString logDateTime();

// The text form of a log line, which is also its line in an exported log file:
// "Log(logLevel: LogLevel.info, payload: started, dateTime: 2025-01-31 08:15:02)".
QString logText(const Log& log);
QDebug operator<<(QDebug debug, const Log& log);

// GroupExt
QString getCurrentSelectedName(const Group& group, const QString& proposedName);
// GroupsExt: the first group of that name.
std::optional<Group> getGroup(const QList<Group>& groups, const QString& groupName);

// TrafficExt
QString trayTitle(const Traffic& traffic);
QString trafficDesc(const Traffic& traffic);
// TrafficShowExt: the value directly followed by the unit, as in "1.2MB".
QString trafficShowText(const TrafficShow& show);

// TrackerInfoExt
QString progressText(const TrackerInfo& info);
QString trackerDesc(const TrackerInfo& info);

// DelayStateExt: tested proxies fastest first, then untested ones, then failed ones.
int compareTo(const DelayState& a, const DelayState& b);

} // namespace karvo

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
struct karvo::json::Codec<karvo::Metadata> : WholeNumberCodec<karvo::Metadata>
{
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
struct karvo::json::Codec<karvo::TrackerInfo> : WholeNumberCodec<karvo::TrackerInfo>
{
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
// Stamps each line with the time it is read (see core_data.cpp).
template <>
struct karvo::json::Codec<karvo::Log>
{
    static void read(const Json& j, karvo::Log& out, ReadContext& c);
    static Json write(const karvo::Log& v);
};

template <>
struct karvo::json::Fields<karvo::DelayState>
{
    static constexpr std::string_view name = "DelayState";
    static constexpr auto list = std::make_tuple(
        field("delay", &DelayState::delay),
        field("group", &DelayState::group));
};
