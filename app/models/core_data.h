#pragma once

// What the proxy core reports while it runs: proxy groups and their members, traffic,
// tracked connections and log lines, plus the small operations the views need on them.

#include <optional>

#include <QDateTime>
#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/json_fwd.h"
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

KARVO_JSON_TYPE(karvo, Proxy)
KARVO_JSON_TYPE(karvo, Group)
KARVO_JSON_TYPE(karvo, Traffic)
KARVO_JSON_TYPE(karvo, TrafficShow)
KARVO_JSON_TYPE(karvo, Metadata)
KARVO_JSON_TYPE(karvo, TrackerInfo)
KARVO_JSON_TYPE(karvo, Log)
KARVO_JSON_TYPE(karvo, DelayState)

// Made of Qt's shared types and plain values, so a list of them grows and shifts by moving bytes.
Q_DECLARE_TYPEINFO(karvo::Metadata, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(karvo::TrackerInfo, Q_RELOCATABLE_TYPE);
