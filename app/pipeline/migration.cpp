#include "pipeline/migration.h"

#include <map>
#include <set>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "common/error.h"
#include "common/file_ext.h"
#include "common/json.h"
#include "common/print.h"
#include "common/snowflake.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "database/scripts_dao.h"
#include "l10n/app_localizations.h"
#include "models/common.h"
#include "models/profile.h"
#include "models/rule.h"
#include "pipeline/task_library.h"
#include "platform/app_path.h"
#include "platform/preferences.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

using json::Json;

bool has(const Json& map, const char* key)
{
    const auto it = map.find(key);
    return it != map.end() && !it->is_null();
}

Json valueOr(const Json& map, const char* key, Json fallback = nullptr)
{
    const auto it = map.find(key);
    return it != map.end() ? *it : fallback;
}

Json& objectAt(Json& map, const char* key, const QString& path)
{
    Json& value = map[key];
    if (!value.is_object())
        throw ReadError(path, u"expected an object, got "_s + json::typeName(value));
    return value;
}

// The list under `key`; empty when missing or not a list.
Json listAt(const Json& map, const char* key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_array() ? *it : Json::array();
}

std::optional<std::string> textAt(const Json& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// Old ids become file names; one that could leave its folder names no file of ours.
bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos
        && name.find('\0') == std::string::npos;
}

class Converter
{
public:
    explicit Converter(OldToNowInput& input)
        : _input(input)
        , _m(*input.configMap)
        , _ids(std::move(input.ids))
    { }

    ConvertedOld convert()
    {
        if (!_m.is_object())
            throw ReadError(u"config"_s, u"expected an object, got "_s + json::typeName(_m));
        convertSettings();
        convertScripts();
        convertRules();
        convertProfiles();
        convertCurrentProfile();
        return ConvertedOld { MigrationData { std::move(_m), std::move(_rules), std::move(_scripts),
                                  std::move(_profiles), std::move(_links) },
            std::move(_ids) };
    }

private:
    // One id map for every kind: the same old text id gets the same new id, in this attempt
    // and in every later one.
    qint64 newId(const std::string& oldId)
    {
        const auto it = _ids.find(oldId);
        if (it != _ids.end())
            return it->second;
        const qint64 id = _input.nextId();
        _ids.emplace(oldId, id);
        return id;
    }

    std::optional<qint64> knownId(const std::set<std::string>& kind, const std::string& oldId) const
    {
        if (!kind.contains(oldId))
            return std::nullopt;
        return _ids.at(oldId);
    }

    // Sections that moved keys. Each step only acts on the old keys it finds, so a document
    // converted before (and stored, when the version could not be) passes through unchanged.
    void convertSettings()
    {
        if (has(_m, "accessControl")) {
            Json& accessControl = objectAt(_m, "accessControl", u"accessControl"_s);
            accessControl["enable"] = valueOr(_m, "isAccessControl");
            if (has(_m, "vpnProps"))
                objectAt(_m, "vpnProps", u"vpnProps"_s)["accessControl"] = accessControl;
        }
        if (has(_m, "vpnProps")) {
            Json& vpnProps = objectAt(_m, "vpnProps", u"vpnProps"_s);
            if (vpnProps.contains("accessControl"))
                vpnProps["accessControlProps"] = valueOr(vpnProps, "accessControl");
        }
        // Copied first: adding a key may move the map's entries.
        if (_m.contains("dav")) {
            Json dav = _m["dav"];
            _m["davProps"] = std::move(dav);
        }
        if (has(_m, "appSetting") || !has(_m, "appSettingProps")) {
            Json appSetting = has(_m, "appSetting") ? _m["appSetting"] : Json::object();
            if (!appSetting.is_object())
                throw ReadError(u"appSetting"_s, u"expected an object, got "_s + json::typeName(appSetting));
            appSetting["restoreStrategy"] = valueOr(appSetting, "recoveryStrategy");
            _m["appSettingProps"] = std::move(appSetting);
        }
        if (_m.contains("proxiesStyle")) {
            Json proxiesStyle = _m["proxiesStyle"];
            _m["proxiesStyleProps"] = std::move(proxiesStyle);
        }
    }

    void convertScripts()
    {
        Json scripts = listAt(_m, "scripts");
        if (scripts.empty() && has(_m, "scriptProps") && _m["scriptProps"].is_object())
            scripts = listAt(_m["scriptProps"], "scripts");
        const QString folder = _input.targetHome + u"/scripts/"_s;
        for (const Json& entry : scripts) {
            if (!entry.is_object())
                continue;
            const auto oldId = textAt(entry, "id");
            const auto content = textAt(entry, "content");
            const auto label = textAt(entry, "label");
            if (!oldId || !content || !label)
                continue;
            const qint64 id = newId(*oldId);
            safeWriteAsString(folder + QString::number(id) + u".js"_s, json::qstr(*content));
            _scriptIds.insert(*oldId);
            _scripts.append(Script { id, json::qstr(*label), QDateTime::currentDateTime() });
        }
    }

    // Gives the rule entry its new id and answers that id.
    qint64 takeRule(Json& entry, const QString& path)
    {
        if (!entry.is_object())
            throw ReadError(path, u"expected an object, got "_s + json::typeName(entry));
        const auto oldId = textAt(entry, "id");
        if (!oldId)
            throw ReadError(path + u".id"_s, u"expected a text, got "_s + json::typeName(valueOr(entry, "id")));
        const qint64 id = newId(*oldId);
        _ruleIds.insert(*oldId);
        entry["id"] = id;
        _rules.append(json::fromJson<Rule>(entry));
        return id;
    }

    void convertRules()
    {
        Json rules = listAt(_m, "rules");
        for (size_t i = 0; i < rules.size(); ++i) {
            const qint64 id = takeRule(rules[i], u"rules[%1]"_s.arg(i));
            _links.append(ProfileRuleLink { std::nullopt, id, std::nullopt, std::nullopt });
        }
    }

    void convertProfiles()
    {
        Json profiles = listAt(_m, "profiles");
        for (size_t i = 0; i < profiles.size(); ++i) {
            Json& entry = profiles[i];
            if (!entry.is_object())
                continue;
            const auto oldId = textAt(entry, "id");
            if (!oldId)
                continue;
            const qint64 id = newId(*oldId);
            _profileIds.insert(*oldId);
            entry["id"] = id;
            const QString path = u"profiles[%1]"_s.arg(i);
            if (has(entry, "overwrite"))
                convertOverwrite(entry, id, path);
            copyProfileFile(*oldId, id);
            _profiles.append(json::fromJson<Profile>(entry));
        }
    }

    void convertOverwrite(Json& entry, qint64 profileId, const QString& path)
    {
        const Json overwrite = entry["overwrite"];
        if (!overwrite.is_object())
            throw ReadError(path + u".overwrite"_s, u"expected an object, got "_s + json::typeName(overwrite));
        if (has(overwrite, "standardOverwrite")) {
            const Json& standard = overwrite["standardOverwrite"];
            if (!standard.is_object())
                throw ReadError(path + u".overwrite.standardOverwrite"_s, u"expected an object"_s);
            Json added = listAt(standard, "addedRules");
            for (size_t i = 0; i < added.size(); ++i) {
                const qint64 ruleId
                    = takeRule(added[i], path + u".overwrite.standardOverwrite.addedRules[%1]"_s.arg(i));
                _links.append(ProfileRuleLink { profileId, ruleId, RuleScene::added, std::nullopt });
            }
            for (const Json& disabled : listAt(standard, "disabledRuleIds")) {
                // Only ids of rules met so far: a link must name a rule that exists.
                if (!disabled.is_string())
                    continue;
                if (const auto ruleId = knownId(_ruleIds, disabled.get<std::string>()))
                    _links.append(ProfileRuleLink { profileId, *ruleId, RuleScene::disabled, std::nullopt });
            }
        }
        if (has(overwrite, "scriptOverwrite")) {
            const Json& scriptOverwrite = overwrite["scriptOverwrite"];
            std::optional<qint64> scriptId;
            if (scriptOverwrite.is_object()) {
                if (const auto oldScriptId = textAt(scriptOverwrite, "scriptId"))
                    scriptId = knownId(_scriptIds, *oldScriptId);
            }
            entry["scriptId"] = scriptId ? Json(*scriptId) : Json(nullptr);
        }
        entry["overwriteType"] = valueOr(overwrite, "type");
    }

    // The old file goes once the migration has been stored; a missing one gives the new
    // profile an empty file.
    void copyProfileFile(const std::string& oldId, qint64 id)
    {
        const QString target = _input.targetHome + u"/profiles/"_s + QString::number(id) + u".yaml"_s;
        const QString source
            = isPlainFileName(oldId) ? _input.sourceHome + u"/profiles/"_s + json::qstr(oldId) + u".yaml"_s : QString();
        if (!source.isEmpty() && QFileInfo(source).isFile())
            safeCopy(source, target);
        else
            safeWriteAsBytes(target, QByteArray());
    }

    void convertCurrentProfile()
    {
        const Json current = valueOr(_m, "currentProfileId");
        if (current.is_number_integer())
            return; // already an id of the current layout
        std::optional<qint64> id;
        if (current.is_string())
            id = knownId(_profileIds, current.get<std::string>());
        _m["currentProfileId"] = id ? Json(*id) : Json(nullptr);
    }

    OldToNowInput& _input;
    Json& _m;
    MigrationIds _ids;
    std::set<std::string> _scriptIds;
    std::set<std::string> _ruleIds;
    std::set<std::string> _profileIds;
    QList<Rule> _rules;
    QList<Script> _scripts;
    QList<Profile> _profiles;
    QList<ProfileRuleLink> _links;
};

// Says why the store refused a write, as the user is told.
[[noreturn]] void throwWriteFailure(const Preferences& preferences)
{
    if (preferences.lastWriteError())
        throw *preferences.lastWriteError();
    throw KarvoError(l10n().settingsNotSaved());
}

// Removes the files of `folder` matching `pattern` that `kept` does not name.
void removeFilesNotIn(const QString& folder, const QString& pattern, const QSet<QString>& kept)
{
    for (const QString& name : QDir(folder).entryList({ pattern }, QDir::Files)) {
        if (!kept.contains(name) && !QFile::remove(folder + u'/' + name))
            commonPrint().log(u"migration: cannot remove the unused file "_s + name, LogLevel::warning);
    }
}

} // namespace

ConvertedOld convertOld(OldToNowInput input)
{
    return Converter(input).convert();
}

MigrationData oldToNow(OldToNowInput input)
{
    return convertOld(std::move(input)).data;
}

QCoro::Task<ConvertedOld> oldToNowTask(json::Json configMap, MigrationIds ids)
{
    const QString home = appPath().homeDirPath();
    // The generator is thread-safe and shared, so migrated ids never collide with ids the
    // rest of the application hands out.
    Snowflake* generator = &snowflake();
    return runInWorker(&convertOld,
        OldToNowInput { std::move(configMap), home, home, [generator] { return generator->id(); }, std::move(ids) });
}

Migration& Migration::instance()
{
    static Migration object(preferences());
    return object;
}

Migration::Migration(Preferences& preferences)
    : _preferences(preferences)
{ }

QCoro::Task<ConvertedOld> Migration::_oldToNow(json::Json configMap, MigrationIds ids)
{
    return oldToNowTask(std::move(configMap), std::move(ids));
}

QCoro::Task<MigrationIds> Migration::recordedIds()
{
    MigrationIds ids;
    const std::optional<json::Json> recorded = co_await _preferences.getMigrationIds();
    if (!recorded)
        co_return ids;
    for (const auto& [oldId, id] : recorded->items()) {
        if (id.is_number_integer())
            ids.emplace(oldId, id.get<qint64>());
    }
    co_return ids;
}

QCoro::Task<Config> Migration::migrationIfNeeded(std::optional<json::Json> configMap, Sync sync)
{
    _oldVersion = co_await _preferences.getVersion();
    if (_oldVersion == currentVersion) {
        try {
            co_return Config::realFromJson(configMap.value_or(json::Json()));
        } catch (const std::exception&) {
            commonPrint().log(
                u"stored settings unreadable: "_s + errorText(std::current_exception()), LogLevel::warning);
            if (!configMap || !has(*configMap, "proxiesStyle"))
                throw KarvoError(l10n().localDataDamaged());
        }
        _oldVersion = 0; // unreadable, but in the old format
    }

    MigrationData data;
    data.configMap = configMap;
    if (_oldVersion == 0 && configMap) {
        std::optional<json::Json> patch = co_await _preferences.getClashConfigMap();
        if (patch) {
            if (configMap->is_object())
                (*configMap)["patchClashConfig"] = std::move(*patch);
        }
        MigrationIds recorded = co_await recordedIds();
        ConvertedOld converted = co_await _oldToNow(std::move(*configMap), recorded);
        // Recorded before anything is stored under them: a start cut short from here on is
        // continued by the next one under the same ids.
        if (converted.ids != recorded) {
            json::Json ids = json::Json::object();
            for (const auto& [oldId, id] : converted.ids)
                ids[oldId] = id;
            const bool recordedNow = co_await _preferences.setMigrationIds(std::move(ids));
            if (!recordedNow)
                throwWriteFailure(_preferences);
        }
        data = std::move(converted.data);
    }

    const Config config = co_await sync(std::move(data));
    // The version, with the legacy patch (it lives in the stored document now) and the
    // recorded ids gone, in one write: nothing in between can be cut short.
    const bool finished = co_await _preferences.finishMigration(currentVersion);
    if (!finished)
        commonPrint().log(
            u"migration: the data version could not be written; the next start migrates again"_s, LogLevel::warning);
    co_return config;
}

QCoro::Task<Config> syncMigrationData(Database& database, Preferences& preferences, MigrationData data)
{
    // Only a conversion of stored data leaves profile files behind. Without any (a first
    // start, or settings set aside as damaged) the folder's files may be all the user has left
    // of profiles the database lost: none is removed.
    const bool converted = data.configMap.has_value();
    const Config config = Config::realFromJson(*data.configMap.value_or(json::Value()));
    co_await database.restore(
        std::move(data.profiles), std::move(data.scripts), std::move(data.rules), std::move(data.links));
    const bool saved = co_await preferences.saveConfig(config);
    // An unloaded store refuses every write; start-up reports that store on its own.
    if (!saved) {
        const bool loaded = co_await preferences.isInit();
        if (loaded)
            throwWriteFailure(preferences);
    }
    if (!converted)
        co_return config;
    // The stored profiles now name every profile file still needed; the others are the old
    // layout's or copies of an attempt that was cut short.
    const QList<Profile> stored = co_await database.get(database.profilesDao().all());
    QSet<QString> kept;
    for (const Profile& profile : stored)
        kept.insert(QString::number(profile.id) + u".yaml"_s);
    removeFilesNotIn(appPath().profilesPath(), u"*.yaml"_s, kept);
    // Likewise the script files: an attempt cut short before it recorded its ids wrote its
    // scripts under ids nothing refers to.
    const QList<Script> storedScripts = co_await database.get(database.scriptsDao().all());
    QSet<QString> scripts;
    for (const Script& script : storedScripts)
        scripts.insert(QString::number(script.id) + u".js"_s);
    removeFilesNotIn(appPath().scriptsDirPath(), u"*.js"_s, scripts);
    co_return config;
}

Migration::Sync migrationSync(Database& database, Preferences& preferences)
{
    return [&database, &preferences](
               MigrationData data) { return syncMigrationData(database, preferences, std::move(data)); };
}

} // namespace karvo
