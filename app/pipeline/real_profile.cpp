#include "pipeline/real_profile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "common/error.h"
#include "common/print.h"
#include "common/string_ext.h"
#include "common/yaml.h"
#include "models/rule.h"
#include "pipeline/config_encrypt.h"
#include "pipeline/task_library.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

using json::Json;

Json text(const QString& value)
{
    return Json(value.toStdString());
}

Json textList(const QStringList& values)
{
    Json list = Json::array();
    for (const QString& value : values)
        list.push_back(value.toStdString());
    return list;
}

[[noreturn]] void notAMap(const QString& path, const Json& value)
{
    throw ReadError(path, QStringLiteral("expected a map, got ") + json::typeName(value));
}

// The map under `key`, created empty when missing or null.
Json& ensureMap(Json& parent, const char* key, const QString& path)
{
    Json& value = parent[key];
    if (value.is_null())
        value = Json::object();
    else if (!value.is_object())
        notAMap(path, value);
    return value;
}

// The map under `key`; none when missing or null.
Json* optionalMap(Json& parent, const char* key, const QString& path)
{
    const auto it = parent.find(key);
    if (it == parent.end() || it->is_null())
        return nullptr;
    if (!it->is_object())
        notAMap(path, *it);
    return &*it;
}

// A port given as a number or a text, as the text the core expects.
Json portText(const Json& value)
{
    if (value.is_string())
        return value;
    if (value.is_null())
        return "null";
    return value.dump();
}

// Several addresses become a list; a single one keeps its text as written.
Json splitValue(const QString& value)
{
    const QStringList pieces = splitByMultipleSeparators(value);
    return pieces.size() > 1 ? textList(pieces) : text(value);
}

class Builder
{
public:
    explicit Builder(MakeRealProfileState& state)
        : _state(state)
        , _patch(state.realPatchConfig)
        , _homeDir(QDir::cleanPath(QFileInfo(state.profilesPath).path()))
    { }

    RealProfile build()
    {
        Json& config = *_state.rawConfig;
        if (config.is_null())
            config = Json::object();
        if (!config.is_object())
            notAMap(QStringLiteral("config"), config);

        // The settings that pass as they are come from the patch's field table, step by step;
        // a key new to the profile lands in the order written there.
        writeProfileSettings(config, _patch, ProfileStep::controller);
        config["external-ui"] = "";
        config["interface-name"] = "";
        config["external-ui-url"] = "";
        writeProfileSettings(config, _patch, ProfileStep::switches);

        applyTun(config);
        writeProfileSettings(config, _patch, ProfileStep::loader);
        applySnifferPorts(config);
        ensureMap(config, "profile", QStringLiteral("profile"));
        applyProviders(config, "proxy-providers", u"proxies"_s);
        applyProviders(config, "rule-providers", u"rules"_s);
        // Looked up again: adding keys to a map may move its entries.
        config["profile"]["store-selected"] = false;
        writeProfileSettings(config, _patch, ProfileStep::sources);
        config["global-ua"] = text(_patch.globalUa.value_or(_state.defaultUA));
        applyHosts(config);
        applyDns(config);
        applyRules(config);

        return RealProfile { std::move(config), std::move(_rejected) };
    }

private:
    void applyTun(Json& config)
    {
        Json& tun = ensureMap(config, "tun", QStringLiteral("tun"));
        const Tun& patch = _patch.tun;
        tun["enable"] = patch.enable;
        tun["device"] = text(patch.device);
        tun["dns-hijack"] = textList(patch.dnsHijack);
        tun["stack"] = std::string(enumWireText(patch.stack));
        tun["route-address"] = textList(patch.routeAddress);
        tun["auto-route"] = patch.autoRoute;
    }

    static void applySnifferPorts(Json& config)
    {
        Json* sniffer = optionalMap(config, "sniffer", QStringLiteral("sniffer"));
        if (!sniffer)
            return;
        Json* sniff = optionalMap(*sniffer, "sniff", QStringLiteral("sniffer.sniff"));
        if (!sniff)
            return;
        for (auto it = sniff->begin(); it != sniff->end(); ++it) {
            // An entry without a value ("QUIC:") asks for the core's defaults.
            if (it->is_null())
                continue;
            if (!it->is_object())
                notAMap(QStringLiteral("sniffer.sniff.") + json::qstr(it.key()), *it);
            const auto ports = it->find("ports");
            if (ports == it->end() || !ports->is_array())
                continue;
            for (Json& port : *ports)
                port = portText(port);
        }
    }

    void applyProviders(Json& config, const char* key, const QString& kind)
    {
        Json* providers = optionalMap(config, key, QString::fromLatin1(key));
        if (!providers)
            return;
        const QString folder = _state.profilesPath + QDir::separator() + u"providers"_s + QDir::separator()
            + QString::number(_state.profileId) + QDir::separator() + kind + QDir::separator();
        for (auto it = providers->begin(); it != providers->end(); ++it) {
            const QString where = QString::fromLatin1(key) + u'.' + json::qstr(it.key());
            if (it->is_null())
                continue; // the core's "unset": nothing to place
            if (!it->is_object())
                notAMap(where, *it);
            Json& provider = *it;
            const auto type = provider.find("type");
            const auto url = provider.find("url");
            const bool http
                = type != provider.end() && type->is_string() && type->get_ref<const std::string&>() == "http";
            if (http && url != provider.end() && !url->is_null()) {
                if (!url->is_string())
                    throw ReadError(where + u".url"_s, QStringLiteral("expected a text, got ") + json::typeName(*url));
                // The file name is a digest, so the URL can never steer the path.
                provider["path"] = text(folder + toMd5(json::qstr(url->get_ref<const std::string&>())));
                continue;
            }
            checkOwnPath(provider, where);
        }
    }

    // A path the profile chose itself must stay inside the home directory, where the core
    // resolves relative paths; anything else is dropped rather than handed to the core.
    void checkOwnPath(Json& provider, const QString& where)
    {
        const auto path = provider.find("path");
        if (path == provider.end() || path->is_null())
            return;
        if (path->is_string()) {
            const QString value = json::qstr(path->get_ref<const std::string&>());
            if (value.isEmpty() || staysInsideHome(value))
                return;
        }
        _rejected.append(
            QStringLiteral("Provider path outside the home directory rejected: %1: %2")
                .arg(where,
                    path->is_string() ? json::qstr(path->get_ref<const std::string&>()) : json::qstr(path->dump())));
        provider.erase("path");
    }

    bool staysInsideHome(const QString& path) const
    {
        if (_homeDir.isEmpty() || path.startsWith(u'~'))
            return false;
        const QString resolved = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : _homeDir + u'/' + path);
        return resolved.startsWith(_homeDir + u'/');
    }

    void applyHosts(Json& config)
    {
        Json& hosts = ensureMap(config, "hosts", QStringLiteral("hosts"));
        for (const auto& [host, value] : _patch.hosts)
            hosts[host.toStdString()] = splitValue(value);
    }

    void applyDns(Json& config)
    {
        Json& dns = ensureMap(config, "dns", QStringLiteral("dns"));
        const auto enable = dns.find("enable");
        const bool profileDnsEnabled = enable != dns.end() && enable->is_boolean() && enable->get<bool>();
        if (_state.overrideDns || !profileDnsEnabled) {
            Dns section = _patch.dns;
            if (!profileDnsEnabled)
                section.nameserver.append(u"system://"_s);
            dns = json::toJson(section);
            Json policy = Json::object();
            for (const auto& [domain, servers] : section.nameserverPolicy)
                policy[domain.toStdString()] = splitValue(servers);
            dns["nameserver-policy"] = std::move(policy);
        }
        if (_state.appendSystemDns) {
            Json& nameserver = dns["nameserver"];
            if (nameserver.is_null())
                nameserver = Json::array();
            if (!nameserver.is_array())
                throw ReadError(
                    u"dns.nameserver"_s, QStringLiteral("expected a list, got ") + json::typeName(nameserver));
            if (std::find(nameserver.begin(), nameserver.end(), Json("system://")) == nameserver.end())
                nameserver.push_back("system://");
        }
    }

    void applyRules(Json& config)
    {
        Json profileRules = Json::array();
        if (const auto it = config.find("rules"); it != config.end()) {
            if (!it->is_null() && !it->is_array())
                throw ReadError(u"rules"_s, QStringLiteral("expected a list, got ") + json::typeName(*it));
            if (it->is_array())
                profileRules = std::move(*it);
            config.erase("rules");
        }
        if (_state.addedRules.isEmpty()) {
            config["rules"] = std::move(profileRules);
            return;
        }

        QList<ParsedRule> parsed;
        parsed.reserve(_state.addedRules.size());
        bool usesPlaceholder = false;
        for (const Rule& rule : std::as_const(_state.addedRules)) {
            parsed.append(ParsedRule::parseString(rule.value));
            usesPlaceholder = usesPlaceholder || isPlaceholder(parsed.last());
        }
        const std::optional<QString> catchAll = usesPlaceholder ? catchAllTarget(profileRules) : std::nullopt;

        Json rules = Json::array();
        rules.get_ref<Json::array_t&>().reserve(size_t(_state.addedRules.size()) + profileRules.size());
        for (qsizetype i = 0; i < _state.addedRules.size(); ++i) {
            if (catchAll && isPlaceholder(parsed[i])) {
                ParsedRule resolved = parsed[i];
                resolved.ruleTarget = *catchAll;
                rules.push_back(resolved.value().toStdString());
            } else {
                rules.push_back(_state.addedRules[i].value.toStdString());
            }
        }
        for (Json& line : profileRules)
            rules.push_back(std::move(line));
        config["rules"] = std::move(rules);
    }

    // "MATCH" in any case stands for the policy of the profile's own catch-all rule.
    static bool isPlaceholder(const ParsedRule& rule)
    {
        return rule.ruleTarget && rule.ruleTarget->toUpper() == u"MATCH"_s;
    }

    // From the end back to the last catch-all rule with a policy; only those lines are parsed.
    static std::optional<QString> catchAllTarget(const Json& profileRules)
    {
        for (auto it = profileRules.rbegin(); it != profileRules.rend(); ++it) {
            if (!it->is_string())
                throw ReadError(u"rules"_s, QStringLiteral("expected a rule line, got ") + json::typeName(*it));
            const ParsedRule rule = ParsedRule::parseString(json::qstr(it->get_ref<const std::string&>()));
            if (rule.ruleAction == RuleAction::MATCH && rule.ruleTarget && !rule.ruleTarget->isEmpty())
                return rule.ruleTarget;
        }
        return std::nullopt;
    }

    MakeRealProfileState& _state;
    const ClashConfig& _patch;
    const QString _homeDir;
    QStringList _rejected;
};

} // namespace

QStringList splitByMultipleSeparators(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

RealProfile makeRealProfile(MakeRealProfileState state)
{
    return Builder(state).build();
}

namespace {
void logRejected(const QStringList& rejectedPaths)
{
    for (const QString& line : rejectedPaths)
        commonPrint().log(line, LogLevel::warning);
}
} // namespace

QCoro::Task<json::Json> makeRealProfileTask(MakeRealProfileState state)
{
    RealProfile result = co_await runInWorker(&makeRealProfile, std::move(state));
    logRejected(result.rejectedPaths);
    co_return std::move(result.config);
}

QByteArray configFileBytes(const json::Json& config)
{
    const std::string text = yaml().encode(config);
    return encryptConfigBytes(QByteArrayView(text.data(), qsizetype(text.size())));
}

QCoro::Task<QByteArray> makeConfigFileTask(MakeRealProfileState state)
{
    struct File
    {
        QByteArray bytes;
        QStringList rejectedPaths;
    };
    File file = co_await runInWorker(
        [](MakeRealProfileState input) {
            RealProfile profile = makeRealProfile(std::move(input));
            return File { configFileBytes(profile.config), std::move(profile.rejectedPaths) };
        },
        std::move(state));
    logRejected(file.rejectedPaths);
    co_return std::move(file.bytes);
}

} // namespace karvo
