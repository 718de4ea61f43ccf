#include "models/common.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/date_time_ext.h"
#include "common/error.h"
#include "common/file_ext.h"
#include "common/json.h"
#include "common/snowflake.h"
#include "models/num_ext.h"
#include "platform/app_path.h"

template <>
struct karvo::json::Fields<karvo::Script>
{
    static constexpr std::string_view name = "Script";
    static constexpr auto list = std::make_tuple(
        field("id", &Script::id),
        field("label", &Script::label),
        field("lastUpdateTime", &Script::lastUpdateTime));
};

template <>
struct karvo::json::Fields<karvo::FileInfo>
{
    static constexpr std::string_view name = "FileInfo";
    static constexpr auto list = std::make_tuple(
        field("size", &FileInfo::size),
        field("lastModified", &FileInfo::lastModified));
};

template <>
struct karvo::json::Fields<karvo::DAVProps>
{
    static constexpr std::string_view name = "DAVProps";
    static constexpr auto list = std::make_tuple(
        field("uri", &DAVProps::uri, Required),
        field("user", &DAVProps::user, Required),
        field("password", &DAVProps::password, Required),
        field("fileName", &DAVProps::fileName));
};

template <>
struct karvo::json::Fields<karvo::LogsState>
{
    static constexpr std::string_view name = "LogsState";
    static constexpr auto list = std::make_tuple(
        field("logs", &LogsState::logs),
        field("keywords", &LogsState::keywords),
        field("query", &LogsState::query),
        field("autoScrollToEnd", &LogsState::autoScrollToEnd));
};

template <>
struct karvo::json::Fields<karvo::TrackerInfosState>
{
    static constexpr std::string_view name = "TrackerInfosState";
    static constexpr auto list = std::make_tuple(
        field("trackerInfos", &TrackerInfosState::trackerInfos),
        field("keywords", &TrackerInfosState::keywords),
        field("query", &TrackerInfosState::query),
        field("autoScrollToEnd", &TrackerInfosState::autoScrollToEnd));
};

KARVO_JSON_TYPE_CODEC(karvo, Script, FieldTableCodec<karvo::Script>)
KARVO_JSON_TYPE_CODEC(karvo, FileInfo, FieldTableCodec<karvo::FileInfo>)
// The password is masked in the debug text (see below).
KARVO_JSON_TYPE_READ(karvo, DAVProps, FieldTableCodec<karvo::DAVProps>)
KARVO_JSON_TYPE_WRITE(karvo, DAVProps, FieldTableCodec<karvo::DAVProps>)
KARVO_JSON_TYPE_DESCRIBE(karvo, DAVProps)
KARVO_JSON_TYPE_CODEC(karvo, LogsState, FieldTableCodec<karvo::LogsState>)
KARVO_JSON_TYPE_CODEC(karvo, TrackerInfosState, FieldTableCodec<karvo::TrackerInfosState>)

namespace karvo {

Script Script::create(const QString& label)
{
    return Script { snowflake().id(), label, QDateTime::currentDateTime() };
}

QString scriptPath(const Script& script)
{
    return appPath().getScriptPath(script.id);
}

std::optional<QString> scriptContent(const Script& script)
{
    QFile file(scriptPath(script));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw KarvoError(file.errorString());
    return QString::fromUtf8(file.readAll());
}

Script saveScript(const Script& script, const QString& content)
{
    writeFileAtomically(scriptPath(script), content.toUtf8());
    Script saved = script;
    saved.lastUpdateTime = QDateTime::currentDateTime();
    return saved;
}

std::optional<Script> getScript(const QList<Script>& scripts, std::optional<qint64> id)
{
    if (!id)
        return std::nullopt;
    for (const Script& script : scripts) {
        if (script.id == *id)
            return script;
    }
    return std::nullopt;
}

QString fileInfoDesc(const FileInfo& info)
{
    return trafficShowText(traffic(double(info.size))) + QStringLiteral("  ·  ")
        + lastUpdateTimeDesc(info.lastModified);
}

QDebug operator<<(QDebug debug, const DAVProps& props)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "DAVProps(uri: " << props.uri << ", user: " << props.user
                              << ", password: " << (props.password.isEmpty() ? QString() : QStringLiteral("****"))
                              << ", fileName: " << props.fileName << ')';
    return debug;
}

QList<Log> filteredLogs(const LogsState& state)
{
    const QString query = state.query.toLower();
    QList<Log> shown;
    for (const Log& log : state.logs) {
        const QString level = enumText(log.logLevel);
        const bool keywordsMatch = std::all_of(
            state.keywords.cbegin(), state.keywords.cend(), [&](const QString& keyword) { return keyword == level; });
        if (!keywordsMatch)
            continue;
        if (log.payload.toLower().contains(query) || level.contains(query))
            shown.append(log);
    }
    return shown;
}

QList<TrackerInfo> filteredTrackerInfos(const TrackerInfosState& state)
{
    const QString typed = state.query.toLower();
    const QString trimmed = typed.trimmed();
    QList<TrackerInfo> shown;
    for (const TrackerInfo& info : state.trackerInfos) {
        const Metadata& metadata = info.metadata;
        const bool keywordsMatch = std::all_of(state.keywords.cbegin(), state.keywords.cend(),
            [&](const QString& keyword) { return info.chains.contains(keyword) || metadata.process == keyword; });
        if (!keywordsMatch)
            continue;
        if (metadata.network.toLower().contains(trimmed) || metadata.host.toLower().contains(trimmed)
            || metadata.destinationIP.toLower().contains(typed) || metadata.process.toLower().contains(trimmed)
            || info.chains.join(QString()).toLower().contains(trimmed))
            shown.append(info);
    }
    return shown;
}

} // namespace karvo
