#include "models/clash_config.h"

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

template <> struct Fields<karvo::ClashConfig>
{
    using T = karvo::ClashConfig;
    static constexpr std::string_view name = "ClashConfig";
    static constexpr auto list = std::make_tuple(field("mixed-port", &T::mixedPort), field("socks-port", &T::socksPort),
        field("port", &T::port), field("redir-port", &T::redirPort), field("tproxy-port", &T::tproxyPort),
        field("mode", &T::mode), field("allow-lan", &T::allowLan), field("log-level", &T::logLevel),
        field("ipv6", &T::ipv6), field("find-process-mode", &T::findProcessMode),
        field("keep-alive-interval", &T::keepAliveInterval), field("unified-delay", &T::unifiedDelay),
        field("tcp-concurrent", &T::tcpConcurrent), field("tun", &T::tun), field("dns", &T::dns),
        field("geox-url", &T::geoXUrl), field("geodata-loader", &T::geodataLoader),
        field("proxy-groups", &T::proxyGroups), field("rule", &T::rule), field("global-ua", &T::globalUa),
        field("external-controller", &T::externalController), field("hosts", &T::hosts));
};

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
