#include "pipeline/task_library.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "common/string_ext.h"
#include "platform/app_path.h"

namespace karvo {

namespace {

bool isGroupEntry(const json::Json& entry)
{
    if (!entry.is_object())
        return false;
    const auto type = entry.find("type");
    if (type == entry.end() || !type->is_string())
        return false;
    return enumFromText<GroupType>(std::string_view(type->get_ref<const std::string&>())).has_value();
}

QString groupTestUrl(const Group& group, const QString& defaultTestUrl)
{
    const std::optional<QString> fallback = defaultTestUrl;
    return takeFirstValid(group.testUrl, { fallback });
}

void sortOfName(QList<Proxy>& members)
{
    // Code unit by code unit: upper case before lower case, no locale collation.
    std::sort(members.begin(), members.end(),
        [](const Proxy& a, const Proxy& b) { return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0; });
}

void sortOfDelay(QList<Proxy>& members, const QString& testUrl, const QList<Group>& groups,
    const QMap<QString, QString>& selectedMap, const DelayMap& delayMap)
{
    // Each member's state is computed once, not on every comparison.
    QList<std::pair<DelayState, Proxy>> keyed;
    keyed.reserve(members.size());
    for (Proxy& member : members)
        keyed.append(
            { computeProxyDelayState(member.name, testUrl, groups, selectedMap, delayMap), std::move(member) });
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return compareTo(a.first, b.first) < 0; });
    members.clear();
    for (auto& [state, member] : keyed)
        members.append(std::move(member));
}

// The base name without its last extension; a name starting with its only dot is kept whole.
QString baseNameWithoutExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

void scanDirectory(const QString& path, const QList<qint64>& ids, QStringList& found)
{
    const QDir dir(path);
    if (!dir.exists())
        return;
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Plain files only: folders such as "providers" and links (whatever they point at)
        // are never collected.
        if (entry.isSymLink() || !entry.isFile())
            continue;
        bool isNumber = false;
        const qint64 id = baseNameWithoutExtension(entry.fileName()).toLongLong(&isNumber, 10);
        if (!isNumber || !ids.contains(id))
            found.append(entry.filePath());
    }
}

} // namespace

QList<Group> toGroups(const ComputeGroupsState& state)
{
    const QMap<QString, json::Json>& proxies = state.proxiesData.proxies;
    if (proxies.isEmpty())
        return {};
    QList<Group> groups;
    for (const QString& name : state.proxiesData.all) {
        const auto entry = proxies.constFind(name);
        if (entry == proxies.cend() || !isGroupEntry(*entry))
            continue;
        json::Json group = *entry;
        json::Json members = json::Json::array();
        const auto all = group.find("all");
        if (all != group.end() && all->is_array()) {
            for (const json::Json& memberName : *all) {
                if (!memberName.is_string())
                    continue;
                const auto member = proxies.constFind(json::qstr(memberName.get_ref<const std::string&>()));
                if (member != proxies.cend())
                    members.push_back(*member);
            }
        }
        group["all"] = std::move(members);
        groups.append(json::fromJson<Group>(group));
    }
    return computeSort(std::move(groups), state.sortType, state.delayMap, state.selectedMap, state.defaultTestUrl);
}

QCoro::Task<QList<Group>> toGroupsTask(ComputeGroupsState state)
{
    return runInWorker([](ComputeGroupsState input) { return toGroups(input); }, std::move(state));
}

QList<Group> computeSort(QList<Group> groups, ProxiesSortType sortType, const DelayMap& delayMap,
    const QMap<QString, QString>& selectedMap, const QString& defaultTestUrl)
{
    if (sortType == ProxiesSortType::none)
        return groups;
    // The delay of a member that is a group depends on the other groups as they came in.
    const QList<Group> reference = groups;
    for (Group& group : groups) {
        if (sortType == ProxiesSortType::name)
            sortOfName(group.all);
        else
            sortOfDelay(group.all, groupTestUrl(group, defaultTestUrl), reference, selectedMap, delayMap);
    }
    return groups;
}

DelayState computeProxyDelayState(const QString& proxyName, const QString& testUrl, const QList<Group>& groups,
    const QMap<QString, QString>& selectedMap, const DelayMap& delayMap)
{
    const SelectedProxyState state = computeRealSelectedProxyState(proxyName, groups, selectedMap);
    const std::optional<QString> given = testUrl;
    const QString url = takeFirstValid(state.testUrl, { given });
    int delay = 0;
    const auto byName = delayMap.constFind(url);
    if (byName != delayMap.cend()) {
        const auto entry = byName->constFind(state.proxyName);
        if (entry != byName->cend())
            delay = entry->value_or(0);
    }
    return DelayState { delay, state.group };
}

SelectedProxyState computeRealSelectedProxyState(
    const QString& proxyName, const QList<Group>& groups, const QMap<QString, QString>& selectedMap)
{
    return getRealSelectedProxyState(SelectedProxyState { proxyName, false, std::nullopt }, groups, selectedMap);
}

SelectedProxyState getRealSelectedProxyState(
    SelectedProxyState state, const QList<Group>& groups, const QMap<QString, QString>& selectedMap)
{
    // A chain of groups that selects itself in a loop ends after as many steps as there are
    // groups, at the name it reached.
    for (qsizetype step = 0; step <= groups.size(); ++step) {
        if (state.proxyName.isEmpty())
            return state;
        state.group = true;
        const auto group
            = std::find_if(groups.cbegin(), groups.cend(), [&](const Group& g) { return g.name == state.proxyName; });
        if (group == groups.cend())
            return state;
        const QString selected = getCurrentSelectedName(*group, selectedMap.value(group->name));
        if (selected.isEmpty())
            return state;
        state.proxyName = selected;
        state.testUrl = group->testUrl;
    }
    return state;
}

QCoro::Task<QString> encodeYamlTask(json::Json value)
{
    return runInWorker([](json::Json input) { return QString::fromStdString(yaml().encode(input)); }, std::move(value));
}

QString encodeLogs(const QList<Log>& logs)
{
    QStringList lines;
    lines.reserve(logs.size());
    for (const Log& log : logs)
        lines.append(logText(log));
    return lines.join(u'\n');
}

QCoro::Task<QString> encodeLogsTask(QList<Log> logs)
{
    return runInWorker([](QList<Log> input) { return encodeLogs(input); }, std::move(logs));
}

QStringList shakingProfile(
    const ShakingDirectories& directories, const QList<qint64>& profileIds, const QList<qint64>& scriptIds)
{
    QStringList found;
    scanDirectory(directories.profilesDir, profileIds, found);
    scanDirectory(directories.providersDir, profileIds, found);
    scanDirectory(directories.scriptsDir, scriptIds, found);
    return found;
}

QCoro::Task<QStringList> shakingProfileTask(VM2<QList<qint64>, QList<qint64>> ids)
{
    // The folders are resolved here, on the caller's thread, so the job reads only its input.
    using Input = VM2<ShakingDirectories, VM2<QList<qint64>, QList<qint64>>>;
    const ShakingDirectories directories { appPath().profilesPath(), appPath().getProvidersRootPath(),
        appPath().scriptsDirPath() };
    return runInWorker([](Input input) { return shakingProfile(input.a, input.b.a, input.b.b); },
        Input { directories, std::move(ids) });
}

} // namespace karvo
