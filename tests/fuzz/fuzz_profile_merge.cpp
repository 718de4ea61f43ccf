// The user's own settings laid over a downloaded profile: the final configuration the core
// runs with. The input is the profile (YAML, as the core reads it), then optionally a line
// "%%" and the stored settings document (JSON), then optionally a line "%%" and the added
// rules, one a line (empty lines skipped). Any input ends in a configuration or in the
// builder's own words; a configuration ends in its rules (the added ones and the profile's),
// keeps every provider file inside the home directory and is written as text that reads back
// to it.

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QDir>
#include <QString>

#include "common/error.h"
#include "common/json.h"
#include "common/yaml.h"
#include "common/yaml_reader.h"
#include "fuzz_target.h"
#include "models/config.h"
#include "pipeline/real_profile.h"

using namespace karvo;
using json::Json;

namespace {

constexpr std::string_view home = "/home/u";

// The input's parts (three at most), cut at each line that is "%%" alone.
QList<QByteArray> parts(const QByteArray& text)
{
    QList<QByteArray> out;
    qsizetype from = 0;
    while (out.size() < 2) {
        // The newline that ends one mark may begin the next: an empty part between them.
        const qsizetype mark = text.indexOf("\n%%\n", std::max<qsizetype>(from - 1, 0));
        if (mark < 0)
            break;
        out.append(text.mid(from, std::max<qsizetype>(mark - from, 0)));
        from = mark + 4;
    }
    out.append(text.mid(from));
    return out;
}

size_t listSize(const Json& map, const char* key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_array() ? it->size() : 0;
}

bool insideHome(const QString& path)
{
    const QString homeDir = QString::fromLatin1(home.data(), qsizetype(home.size()));
    const QString resolved = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : homeDir + u'/' + path);
    return resolved.startsWith(homeDir + u'/');
}

void expectProviderPathsInsideHome(const Json& config, const char* key)
{
    const auto providers = config.find(key);
    if (providers == config.end() || !providers->is_object())
        return;
    for (const Json& provider : *providers) {
        if (!provider.is_object())
            continue;
        const auto path = provider.find("path");
        if (path == provider.end() || path->is_null())
            continue;
        fuzz::fuzzExpect(path->is_string(), "a provider path left in place is a text");
        const QString value = json::qstr(path->get_ref<const std::string&>());
        fuzz::fuzzExpect(value.isEmpty() || insideHome(value), "a provider file stays inside the home directory");
    }
}

} // namespace

KARVO_FUZZ_TARGET(profile_merge)
{
    const QList<QByteArray> input = parts(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    MakeRealProfileState state;
    state.profilesPath = QString::fromLatin1(home.data(), qsizetype(home.size())) + QStringLiteral("/profiles");
    state.profileId = 7;
    state.defaultUA = QStringLiteral("karvo/fuzz");
    try {
        state.rawConfig = parseYaml(input[0]);
        const bool ownSettings = input.size() > 1 && !input[1].trimmed().isEmpty();
        const Config settings = Config::realFromJson(ownSettings ? json::parse(input[1]) : Json());
        state.realPatchConfig = settings.patchClashConfig;
        state.realPatchConfig.tun = getRealTun(settings.patchClashConfig.tun, settings.networkProps.routeMode);
        state.overrideDns = settings.overrideDns;
        state.appendSystemDns = settings.networkProps.appendSystemDns;
    } catch (const KarvoError&) {
        return 0; // not a profile or not a settings document: nothing to merge
    }
    if (input.size() > 2) {
        qint64 id = 1;
        for (const QByteArray& line : input[2].split('\n')) {
            if (line.isEmpty())
                continue;
            state.addedRules.append(Rule { id++, QString::fromUtf8(line), std::nullopt });
        }
    }

    const size_t profileRules = state.rawConfig->is_object() ? listSize(*state.rawConfig, "rules") : 0;
    RealProfile profile;
    try {
        profile = makeRealProfile(state);
    } catch (const KarvoError&) {
        return 0;
    }
    const Json& config = profile.config;
    fuzz::fuzzExpect(config.is_object() && !config.empty(), "the final configuration is a map");
    fuzz::fuzzExpect(std::prev(config.end()).key() == "rules", "\"rules\" comes last");
    const Json& rules = config["rules"];
    fuzz::fuzzExpect(rules.is_array(), "\"rules\" is a list");
    fuzz::fuzzExpect(rules.size() == size_t(state.addedRules.size()) + profileRules,
        "the added rules come with every rule of the profile");
    expectProviderPathsInsideHome(config, "proxy-providers");
    expectProviderPathsInsideHome(config, "rule-providers");

    // The text the core is handed reads back to the same configuration.
    const std::string written = yaml().encode(config);
    Json back;
    try {
        back = parseYaml(written);
    } catch (const KarvoError&) {
        fuzz::fuzzExpect(false, "the configuration written reads back");
    }
    fuzz::fuzzExpect(json::dump(back) == json::dump(config), "the configuration written reads back as it was");
    fuzz::fuzzExpect(!configFileBytes(config).isEmpty(), "the configuration file has content");
    return 0;
}
