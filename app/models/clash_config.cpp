#include "models/clash_config.h"

#include <algorithm>
#include <type_traits>

#include "common/json.h"

namespace karvo::json {

// Reads a section and, when anything inside it cannot be read, gives `fallback()` as a
// whole instead of failing. A value that is not an object at all is still an error.
template <HasFields T, T (*fallback)()> struct SafeSectionCodec
{
    static void read(const Json& j, T& out, ReadContext& c)
    {
        if (!j.is_object())
            c.fail(QStringLiteral("expected an object, got ") + typeName(j));
        const Strictness saved = c.strictness;
        try {
            T value {};
            WholeNumberCodec<T>::read(j, value, c);
            out = std::move(value);
        } catch (const ReadError&) {
            c.strictness = saved;
            out = fallback();
        }
    }
    static Json write(const T& v) { return WholeNumberCodec<T>::write(v); }
};

template <typename T> T defaultValue()
{
    return T {};
}

template <> struct Fields<karvo::Tun>
{
    using T = karvo::Tun;
    static constexpr std::string_view name = "Tun";
    static constexpr auto list
        = std::make_tuple(field("enable", &T::enable), field("device", &T::device), field("auto-route", &T::autoRoute),
            field("stack", &T::stack), field("dns-hijack", &T::dnsHijack), field("route-address", &T::routeAddress));
};

template <> struct Fields<karvo::FallbackFilter>
{
    using T = karvo::FallbackFilter;
    static constexpr std::string_view name = "FallbackFilter";
    static constexpr auto list = std::make_tuple(field("geoip", &T::geoip), field("geoip-code", &T::geoipCode),
        field("geosite", &T::geosite), field("ipcidr", &T::ipcidr), field("domain", &T::domain));
};

template <> struct Fields<karvo::Dns>
{
    using T = karvo::Dns;
    static constexpr std::string_view name = "Dns";
    static constexpr auto list = std::make_tuple(field("enable", &T::enable), field("listen", &T::listen),
        field("prefer-h3", &T::preferH3), field("use-hosts", &T::useHosts),
        field("use-system-hosts", &T::useSystemHosts), field("respect-rules", &T::respectRules),
        field("ipv6", &T::ipv6), field("default-nameserver", &T::defaultNameserver),
        field("enhanced-mode", &T::enhancedMode), field("fake-ip-range", &T::fakeIpRange),
        field("fake-ip-filter", &T::fakeIpFilter), field("nameserver-policy", &T::nameserverPolicy),
        field("nameserver", &T::nameserver), field("fallback", &T::fallback),
        field("proxy-server-nameserver", &T::proxyServerNameserver), field("fallback-filter", &T::fallbackFilter));
};

template <> struct Fields<karvo::GeoXUrl>
{
    using T = karvo::GeoXUrl;
    static constexpr std::string_view name = "GeoXUrl";
    static constexpr auto list = std::make_tuple(
        field("mmdb", &T::mmdb), field("asn", &T::asn), field("geoip", &T::geoip), field("geosite", &T::geosite));
};

template <> struct Fields<karvo::ProxyGroup>
{
    using T = karvo::ProxyGroup;
    static constexpr std::string_view name = "ProxyGroup";
    static constexpr auto list = std::make_tuple(field("name", &T::name, Required), field("type", &T::type, Required),
        field("proxies", &T::proxies), field("use", &T::use), field("interval", &T::interval), field("lazy", &T::lazy),
        field("url", &T::url), field("timeout", &T::timeout), field("max-failed-times", &T::maxFailedTimes),
        field("filter", &T::filter), field("expected-filter", &T::excludeFilter), // this key, in both directions
        field("exclude-type", &T::excludeType), field("expected-status", &T::expectedStatus),
        field("hidden", &T::hidden), field("icon", &T::icon));
};

// Where a setting goes besides the settings document: `update` is its place in the update
// message (a live setting; 0 for none), `step` and `profile` its place among the keys the
// final configuration sets from the patch. TUN, hosts, DNS and the user agent are merged by
// the builder itself.
struct CorePlace
{
    int update = 0;
    karvo::ProfileStep step = karvo::ProfileStep::none;
    int profile = 0;
};

template <typename M> struct SettingField : Field<karvo::ClashConfig, M>
{
    CorePlace place;
};

template <typename M>
constexpr SettingField<M> setting(std::string_view key, M karvo::ClashConfig::*member, CorePlace place = {})
{
    return { { key, member, NoFlags }, place };
}

template <> struct Fields<karvo::ClashConfig>
{
    using T = karvo::ClashConfig;
    using S = karvo::ProfileStep;
    static constexpr std::string_view name = "ClashConfig";
    static constexpr auto list = std::make_tuple(
        setting("mixed-port", &T::mixedPort, { .update = 2, .step = S::switches, .profile = 8 }),
        setting("socks-port", &T::socksPort, { .step = S::switches, .profile = 6 }),
        setting("port", &T::port, { .step = S::switches, .profile = 5 }),
        setting("redir-port", &T::redirPort, { .step = S::switches, .profile = 9 }),
        setting("tproxy-port", &T::tproxyPort, { .step = S::switches, .profile = 10 }),
        setting("mode", &T::mode, { .update = 5, .step = S::switches, .profile = 13 }),
        setting("allow-lan", &T::allowLan, { .update = 3, .step = S::switches, .profile = 12 }),
        setting("log-level", &T::logLevel, { .update = 6, .step = S::switches, .profile = 4 }),
        setting("ipv6", &T::ipv6, { .update = 7, .step = S::switches, .profile = 3 }),
        setting("find-process-mode", &T::findProcessMode, { .update = 4, .step = S::switches, .profile = 11 }),
        setting("keep-alive-interval", &T::keepAliveInterval, { .step = S::switches, .profile = 7 }),
        setting("unified-delay", &T::unifiedDelay, { .update = 10, .step = S::switches, .profile = 2 }),
        setting("tcp-concurrent", &T::tcpConcurrent, { .update = 8, .step = S::switches, .profile = 1 }),
        setting("tun", &T::tun, { .update = 1 }), setting("dns", &T::dns),
        setting("geox-url", &T::geoXUrl, { .step = S::sources, .profile = 1 }),
        setting("geodata-loader", &T::geodataLoader, { .step = S::loader, .profile = 1 }),
        setting("proxy-groups", &T::proxyGroups), setting("rule", &T::rule), setting("global-ua", &T::globalUa),
        setting("external-controller", &T::externalController, { .update = 9, .step = S::controller, .profile = 1 }),
        setting("hosts", &T::hosts));
};

// Calls `visit` with every row of the settings' table, in table order.
template <typename F> constexpr void forEachSetting(F&& visit)
{
    std::apply([&](const auto&... f) { (visit(f), ...); }, Fields<karvo::ClashConfig>::list);
}

// The update message's places run from 1 without a gap, and no two keys of a step share a
// place: a new row cannot silently reorder what the core reads.
constexpr bool placesAreSound()
{
    constexpr int most = 64;
    int updates[most] = {};
    int profiles[5][most] = {};
    int live = 0;
    bool sound = true;
    forEachSetting([&](const auto& f) {
        const CorePlace& p = f.place;
        if (p.update < 0 || p.update >= most || p.profile < 0 || p.profile >= most)
            sound = false;
        else if (p.update > 0 && updates[p.update]++ > 0)
            sound = false;
        else if ((p.step == karvo::ProfileStep::none) != (p.profile == 0))
            sound = false;
        else if (p.profile > 0 && profiles[int(p.step)][p.profile]++ > 0)
            sound = false;
        live += p.update > 0 ? 1 : 0;
    });
    for (int i = 1; i <= live && i < most; ++i)
        sound = sound && updates[i] == 1;
    return sound;
}
static_assert(placesAreSound());

// A damaged TUN, DNS or geo-data section falls back to its defaults as a whole.
using TunCodec = SafeSectionCodec<karvo::Tun, &defaultValue<karvo::Tun>>;
using DnsCodec = SafeSectionCodec<karvo::Dns, &defaultValue<karvo::Dns>>;
using GeoXUrlCodec = SafeSectionCodec<karvo::GeoXUrl, &defaultValue<karvo::GeoXUrl>>;

} // namespace karvo::json

KARVO_JSON_TYPE_CODEC(karvo, Tun, TunCodec)
KARVO_JSON_TYPE_CODEC(karvo, FallbackFilter, FieldTableCodec<karvo::FallbackFilter>)
KARVO_JSON_TYPE_CODEC(karvo, Dns, DnsCodec)
KARVO_JSON_TYPE_CODEC(karvo, GeoXUrl, GeoXUrlCodec)
// Profiles name group types in their own words ("url-test"); the written form is the
// group type's wire text ("URLTest"), which is read back as well (the reader is below).
KARVO_JSON_TYPE_WRITE(karvo, ProxyGroup, WholeNumberCodec<karvo::ProxyGroup>)
KARVO_JSON_TYPE_TEXT(karvo, ProxyGroup)
KARVO_JSON_TYPE_CODEC(karvo, ClashConfig, WholeNumberCodec<karvo::ClashConfig>)

namespace karvo {

namespace {

// The rows a predicate picks, in the order `rank` gives them.
template <typename Pick, typename Rank, typename Visit> void forEachRanked(Pick pick, Rank rank, Visit visit)
{
    int most = 0;
    json::forEachSetting([&](const auto& f) {
        if (pick(f.place))
            most = std::max(most, rank(f.place));
    });
    for (int at = 1; at <= most; ++at) {
        json::forEachSetting([&](const auto& f) {
            if (pick(f.place) && rank(f.place) == at)
                visit(f);
        });
    }
}

template <typename Visit> void forEachLive(Visit visit)
{
    forEachRanked([](const json::CorePlace& p) { return p.update > 0; },
        [](const json::CorePlace& p) { return p.update; }, visit);
}

} // namespace

ClashConfig liveSettingsOf(const ClashConfig& patch)
{
    ClashConfig live;
    forEachLive([&](const auto& f) { live.*(f.member) = patch.*(f.member); });
    return live;
}

json::Json liveSettingsJson(const ClashConfig& settings)
{
    json::Json object = json::Json::object();
    forEachLive([&](const auto& f) { object[std::string(f.key)] = json::toJson(settings.*(f.member)); });
    return object;
}

void readLiveSettings(const json::Json& j, ClashConfig& out, json::ReadContext& c)
{
    if (!j.is_object())
        c.fail(QStringLiteral("expected an object, got ") + json::typeName(j));
    forEachLive([&](const auto& f) {
        json::ReadContext::Scope scope(c, f.key);
        const auto it = j.find(f.key);
        if (it != j.end() && !it->is_null())
            json::Codec<std::remove_cvref_t<decltype(out.*(f.member))>>::read(*it, out.*(f.member), c);
    });
}

void writeProfileSettings(json::Json& config, const ClashConfig& patch, ProfileStep step)
{
    forEachRanked([step](const json::CorePlace& p) { return p.step == step; },
        [](const json::CorePlace& p) { return p.profile; },
        [&](const auto& f) { config[std::string(f.key)] = json::toJson(patch.*(f.member)); });
}

Tun getRealTun(const Tun& tun, RouteMode routeMode)
{
    Q_UNUSED(routeMode); // both route modes send the same TUN settings
    Tun real = tun;
    real.autoRoute = true;
    real.routeAddress.clear();
    return real;
}

} // namespace karvo

namespace karvo::json {

void Codec<karvo::ProxyGroup>::read(const Json& j, karvo::ProxyGroup& out, ReadContext& c)
{
    const auto type = j.is_object() ? j.find("type") : j.end();
    if (j.is_object() && type != j.end() && type->is_string()) {
        // A profile word is translated to the wire text the field table reads; any other
        // text goes through unchanged and is judged there.
        std::optional<GroupType> parsed;
        try {
            parsed = parseProfileGroupType(qstr(type->get_ref<const std::string&>()));
        } catch (const KarvoError&) { }
        if (parsed) {
            Json translated = j;
            translated["type"] = std::string(enumWireText(*parsed));
            WholeNumberCodec<karvo::ProxyGroup>::read(translated, out, c);
            return;
        }
    }
    WholeNumberCodec<karvo::ProxyGroup>::read(j, out, c);
}

} // namespace karvo::json
