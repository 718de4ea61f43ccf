#pragma once

// The background jobs of the application. Each job takes one plain input value, runs on a
// pool thread and hands back one result value; a job reads nothing but its input, so several
// may run at once without sharing anything. The selection functions below are also called
// directly on the interface thread.

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include "common/json.h"
#include "common/worker.h"
#include "common/yaml.h"
#include "core/core_messages.h"
#include "enum/enum.h"
#include "models/core_data.h"
#include "models/view_state.h"

namespace karvo {

// The input of the group job: the core's proxies plus what the sort needs.
struct ComputeGroupsState
{
    ProxiesData proxiesData;
    ProxiesSortType sortType = ProxiesSortType::none;
    DelayMap delayMap;
    QMap<QString, QString> selectedMap;
    QString defaultTestUrl;

    bool operator==(const ComputeGroupsState&) const = default;
};

// ---- groups ------------------------------------------------------------------------------

// The core's groups in the core's order, members converted and sorted.
QList<Group> toGroups(const ComputeGroupsState& state);
QCoro::Task<QList<Group>> toGroupsTask(ComputeGroupsState state);

// Each group with its members reordered by `sortType`; the group order is kept.
QList<Group> computeSort(QList<Group> groups, ProxiesSortType sortType, const DelayMap& delayMap,
    const QMap<QString, QString>& selectedMap, const QString& defaultTestUrl);

// The delay of the proxy that `proxyName` finally leads to, measured with the test URL of the
// innermost group on the way (else `testUrl`).
DelayState computeProxyDelayState(const QString& proxyName, const QString& testUrl, const QList<Group>& groups,
    const QMap<QString, QString>& selectedMap, const DelayMap& delayMap);

SelectedProxyState computeRealSelectedProxyState(
    const QString& proxyName, const QList<Group>& groups, const QMap<QString, QString>& selectedMap);

// Follows the chain of group selections down to the proxy that really carries the traffic.
SelectedProxyState getRealSelectedProxyState(
    SelectedProxyState state, const QList<Group>& groups, const QMap<QString, QString>& selectedMap);

// ---- JSON, YAML and log text -------------------------------------------------------------

// Decodes a JSON text and reads it as T (the raw value for T = Json).
template <typename T = json::Json> QCoro::Task<T> decodeJSONTask(QString text)
{
    return runInWorker(
        [](QString input) -> T {
            json::Json value = json::parse(input);
            if constexpr (std::is_same_v<T, json::Json>)
                return value;
            else
                return json::fromJson<T>(value);
        },
        std::move(text));
}

QCoro::Task<QString> encodeYamlTask(json::Json value);

// A value type is turned into its JSON form inside the job as well.
template <typename T>
requires(!std::is_same_v<std::decay_t<T>, json::Json>) QCoro::Task<QString> encodeYamlTask(T value)
{
    return runInWorker(
        [](T input) { return QString::fromStdString(yaml().encode(json::toJson(input))); }, std::move(value));
}

// The text forms of the entries, one per line, without a final line feed.
QString encodeLogs(const QList<Log>& logs);
QCoro::Task<QString> encodeLogsTask(QList<Log> logs);

// ---- orphaned files ----------------------------------------------------------------------

// The three folders the file scan looks at, resolved before the job starts.
struct ShakingDirectories
{
    QString profilesDir;
    QString providersDir;
    QString scriptsDir;
};

// Files in the profiles and providers folders that no profile id names, and files in the
// scripts folder that no script id names. Nothing is deleted here.
QStringList shakingProfile(
    const ShakingDirectories& directories, const QList<qint64>& profileIds, const QList<qint64>& scriptIds);
// `ids.a` are the profile ids, `ids.b` the script ids; the folders are those of the home directory.
QCoro::Task<QStringList> shakingProfileTask(VM2<QList<qint64>, QList<qint64>> ids);

} // namespace karvo
