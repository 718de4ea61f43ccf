#include "models/core_data.h"

#include <QRegularExpression>

#include "common/date_time_ext.h"
#include "models/num_ext.h"

namespace karvo {

namespace {

bool isLogDateTime(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)"));
    return pattern.match(text).hasMatch();
}

} // namespace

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
    // A line is stamped when it is read: the core's own time texts are not used. A stamp of
    // this form is one this type wrote itself and is kept, so a written line reads back unchanged.
    if (!isLogDateTime(out.dateTime))
        out.dateTime = logDateTime();
}

Json Codec<karvo::Log>::write(const karvo::Log& v)
{
    return WholeNumberCodec<karvo::Log>::write(v);
}

} // namespace karvo::json
