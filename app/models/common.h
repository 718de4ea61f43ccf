#pragma once

// Small shared records: the operation result, override scripts, input fields, file facts,
// navigation entries, the remote-backup settings section and the list states of the log
// and connection views with their filters.

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/json_fwd.h"
#include "enum/enum.h"
#include "models/codecs.h"
#include "models/core_data.h"

class QWidget;

namespace karvo {

// ---- Result ------------------------------------------------------------------------------

// The name a Result's text form gives its data type, as in "Result<int>(...)".
template <typename T>
struct ResultTypeName
{
    static QString get()
    {
        if constexpr (requires { json::TypeName<T>::name; }) {
            const std::string_view name = json::TypeName<T>::name;
            return QString::fromUtf8(name.data(), qsizetype(name.size()));
        } else if constexpr (std::is_same_v<T, bool>) {
            return QStringLiteral("bool");
        } else if constexpr (std::is_integral_v<T>) {
            return QStringLiteral("int");
        } else if constexpr (std::is_floating_point_v<T>) {
            return QStringLiteral("double");
        } else if constexpr (std::is_same_v<T, QString>) {
            return QStringLiteral("String");
        } else {
            return QStringLiteral("dynamic");
        }
    }
};

// The outcome of an operation: data on success, a message on error.
template <typename T>
struct Result
{
    std::optional<T> data;
    ResultType type = ResultType::success;
    QString message;

    static Result success(T data) { return Result { std::move(data), ResultType::success, QString() }; }
    static Result error(QString message) { return Result { std::nullopt, ResultType::error, std::move(message) }; }

    bool isSuccess() const { return type == ResultType::success; }

    bool operator==(const Result&) const = default;
};

// The data of a Result as text: its JSON form for the types that have one, else the type's
// name. Printing a Result needs common/json.h in sight, so that every codec is seen.
template <typename T>
QString resultDataText(const std::optional<T>& data)
{
    using JsonInSight = std::conditional_t<true, json::Json, T>;
    static_assert(sizeof(JsonInSight) > 0, "include common/json.h to print a Result");
    if (!data)
        return QStringLiteral("null");
    if constexpr (requires(const T& value) { json::Codec<T>::write(value); })
        return json::describeJson(json::Codec<T>::write(*data));
    else
        return QStringLiteral("Instance of '%1'").arg(ResultTypeName<T>::get());
}

template <typename T>
QDebug operator<<(QDebug debug, const Result<T>& result)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "Result<" << ResultTypeName<T>::get() << ">(data: " << resultDataText(result.data)
                              << ", type: " << resultTypeText(result.type) << ", message: " << result.message << ')';
    return debug;
}

// ---- Script ------------------------------------------------------------------------------

// A user override script: the record holds its identity, the text lives in its own file.
struct Script
{
    qint64 id = 0;
    QString label;
    QDateTime lastUpdateTime;

    // A new script with a fresh id, stamped now.
    static Script create(const QString& label);

    bool operator==(const Script&) const = default;
};

// ScriptExt
QString scriptPath(const Script& script);
// The script's text; none when its file does not exist (an empty file gives "").
std::optional<QString> scriptContent(const Script& script);
// Writes the text as the whole file (creating the folder) and answers the script stamped now.
// File-system failures throw.
Script saveScript(const Script& script, const QString& content);
// ScriptsExt: the first script with that id; none for no id or no match.
std::optional<Script> getScript(const QList<Script>& scripts, std::optional<qint64> id);

// ---- Field, FileInfo, NavigationItem -----------------------------------------------------

// One labelled input value of an input page. The validator answers an error text, or none
// when the input is valid; validators compare by identity.
struct Field
{
    using Validator = std::function<std::optional<QString>(const QString&)>;

    QString label;
    QString value;
    std::shared_ptr<const Validator> validator;

    std::optional<QString> validate() const { return validator && *validator ? (*validator)(value) : std::nullopt; }

    bool operator==(const Field&) const = default;
};

struct FileInfo
{
    qint64 size = 0;
    QDateTime lastModified;

    bool operator==(const FileInfo&) const = default;
};

// FileInfoExt: the size, "  ·  " and how long ago the file changed.
QString fileInfoDesc(const FileInfo& info);

// One page of the navigation. The icon is its symbol name; the builder creates the page
// widget and compares by identity.
struct NavigationItem
{
    using Builder = std::function<QWidget*(QWidget* parent)>;

    QString icon;
    PageLabel label = PageLabel::dashboard;
    std::optional<QString> description; // message key of the page's one-line description
    std::shared_ptr<const Builder> builder;
    bool keep = true;
    std::optional<QString> path;
    QList<NavigationItemMode> modes { NavigationItemMode::mobile, NavigationItemMode::desktop };

    bool operator==(const NavigationItem&) const = default;
};

// ---- DAVProps ----------------------------------------------------------------------------

// The remote-backup section of the settings document.
struct DAVProps
{
    QString uri;
    QString user;
    QString password;
    QString fileName = QStringLiteral("backup.zip");

    bool operator==(const DAVProps&) const = default;
};

// The text form, with the password masked.
QDebug operator<<(QDebug debug, const DAVProps& props);

// ---- list states -------------------------------------------------------------------------

struct LogsState
{
    QList<Log> logs;
    QStringList keywords;
    QString query;
    bool autoScrollToEnd = true;

    bool operator==(const LogsState&) const = default;
};

struct TrackerInfosState
{
    QList<TrackerInfo> trackerInfos;
    QStringList keywords;
    QString query;
    bool autoScrollToEnd = true;

    bool operator==(const TrackerInfosState&) const = default;
};

// LogsStateExt.list: the lines the log view shows.
QList<Log> filteredLogs(const LogsState& state);
// TrackerInfosStateExt.list: the connections the connection and request views show.
QList<TrackerInfo> filteredTrackerInfos(const TrackerInfosState& state);

} // namespace karvo

KARVO_JSON_TYPE(karvo, Script)
KARVO_JSON_TYPE(karvo, FileInfo)
KARVO_JSON_TYPE(karvo, DAVProps)
KARVO_JSON_TYPE(karvo, LogsState)
KARVO_JSON_TYPE(karvo, TrackerInfosState)
