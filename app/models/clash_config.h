#pragma once

// The part of the core's configuration that the application decides itself (ports, mode,
// TUN, DNS, geo-data sources...), under the core's own kebab-case keys. It lives in the
// settings document as the user's patch and is laid over every profile.

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "common/json.h"
#include "enum/enum.h"
#include "models/codecs.h"

namespace karvo {

struct Tun
{
    bool enable = false;
    QString device = QStringLiteral("Velto");
    bool autoRoute = false;
    TunStack stack = TunStack::mixed;
    QStringList dnsHijack { QStringLiteral("any:53") };
    QStringList routeAddress;

    bool operator==(const Tun&) const = default;
};

struct FallbackFilter
{
    bool geoip = true;
    QString geoipCode = QStringLiteral("CN");
    QStringList geosite { QStringLiteral("gfw") };
    QStringList ipcidr { QStringLiteral("240.0.0.0/4") };
    QStringList domain { QStringLiteral("+.google.com"), QStringLiteral("+.facebook.com"),
        QStringLiteral("+.youtube.com") };

    bool operator==(const FallbackFilter&) const = default;
};

struct Dns
{
    bool enable = true;
    QString listen = QStringLiteral("0.0.0.0:1053");
    bool preferH3 = false;
    bool useHosts = true;
    bool useSystemHosts = true;
    bool respectRules = false;
    bool ipv6 = true;
    QStringList defaultNameserver { QStringLiteral("223.5.5.5") };
    DnsMode enhancedMode = DnsMode::fakeIp;
    QString fakeIpRange = QStringLiteral("198.18.0.1/16");
    QStringList fakeIpFilter { QStringLiteral("*.lan"), QStringLiteral("localhost.ptlogin2.qq.com") };
    // Resolvers are matched in the order written, so the document's order is kept.
    json::OrderedMap<QString> nameserverPolicy {
        { QStringLiteral("www.baidu.com"), QStringLiteral("114.114.114.114") },
        { QStringLiteral("+.internal.crop.com"), QStringLiteral("10.0.0.1") },
        { QStringLiteral("geosite:cn"), QStringLiteral("https://doh.pub/dns-query") },
    };
    QStringList nameserver { QStringLiteral("https://doh.pub/dns-query"),
        QStringLiteral("https://dns.alidns.com/dns-query") };
    QStringList fallback { QStringLiteral("tls://8.8.4.4"), QStringLiteral("tls://1.1.1.1") };
    QStringList proxyServerNameserver { QStringLiteral("https://doh.pub/dns-query") };
    FallbackFilter fallbackFilter;

    bool operator==(const Dns&) const = default;
};

struct GeoXUrl
{
    QString mmdb = QStringLiteral("https://github.com/MetaCubeX/meta-rules-dat/releases/download/latest/geoip.metadb");
    QString asn
        = QStringLiteral("https://github.com/MetaCubeX/meta-rules-dat/releases/download/latest/GeoLite2-ASN.mmdb");
    QString geoip = QStringLiteral("https://github.com/MetaCubeX/meta-rules-dat/releases/download/latest/geoip.dat");
    QString geosite
        = QStringLiteral("https://github.com/MetaCubeX/meta-rules-dat/releases/download/latest/geosite.dat");

    bool operator==(const GeoXUrl&) const = default;
};

// One proxy-group definition in the profile's own words.
struct ProxyGroup
{
    QString name;
    GroupType type = GroupType::Selector;
    std::optional<QStringList> proxies;
    std::optional<QStringList> use;
    std::optional<int> interval;
    std::optional<bool> lazy;
    std::optional<QString> url;
    std::optional<int> timeout;
    std::optional<int> maxFailedTimes;
    std::optional<QString> filter;
    std::optional<QString> excludeFilter;
    std::optional<QString> excludeType;
    json::Json expectedStatus; // stored as it came; null when absent
    std::optional<bool> hidden;
    std::optional<QString> icon;

    bool operator==(const ProxyGroup&) const = default;
};

struct ClashConfig
{
    int mixedPort = 7892;
    int socksPort = 0;
    int port = 0;
    int redirPort = 0;
    int tproxyPort = 0;
    Mode mode = Mode::rule;
    bool allowLan = false;
    LogLevel logLevel = LogLevel::error;
    bool ipv6 = true;
    FindProcessMode findProcessMode = FindProcessMode::always;
    int keepAliveInterval = 30; // seconds
    bool unifiedDelay = true;
    bool tcpConcurrent = true;
    Tun tun;
    Dns dns;
    GeoXUrl geoXUrl;
    GeodataLoader geodataLoader = GeodataLoader::memconservative;
    QList<ProxyGroup> proxyGroups;
    QStringList rule; // plain rule lines
    std::optional<QString> globalUa;
    ExternalControllerStatus externalController = ExternalControllerStatus::close;
    // A value may hold several addresses separated by commas, blanks or semicolons.
    json::OrderedMap<QString> hosts;

    bool operator==(const ClashConfig&) const = default;
};

// The TUN settings actually sent to the core: routing is always automatic and no custom
// route addresses are used, whatever the route mode.
Tun getRealTun(const Tun& tun, RouteMode routeMode);

} // namespace karvo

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
template <> struct Codec<karvo::Tun> : SafeSectionCodec<karvo::Tun, &defaultValue<karvo::Tun>>
{
};
template <> struct Codec<karvo::Dns> : SafeSectionCodec<karvo::Dns, &defaultValue<karvo::Dns>>
{
};
template <> struct Codec<karvo::GeoXUrl> : SafeSectionCodec<karvo::GeoXUrl, &defaultValue<karvo::GeoXUrl>>
{
};

// Profiles name group types in their own words ("url-test"); the written form is the
// group type's wire text ("URLTest"), which is read back as well.
template <> struct Codec<karvo::ProxyGroup>
{
    static void read(const Json& j, karvo::ProxyGroup& out, ReadContext& c);
    static Json write(const karvo::ProxyGroup& v) { return WholeNumberCodec<karvo::ProxyGroup>::write(v); }
};

template <> struct Codec<karvo::ClashConfig> : WholeNumberCodec<karvo::ClashConfig>
{
};

} // namespace karvo::json
