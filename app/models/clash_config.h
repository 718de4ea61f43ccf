#pragma once

// The part of the core's configuration that the application decides itself (ports, mode,
// TUN, DNS, geo-data sources...), under the core's own kebab-case keys. It lives in the
// settings document as the user's patch and is laid over every profile.

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "common/json_fwd.h"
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
    json::Value expectedStatus; // stored as it came; null when absent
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

// A setting is one row of ClashConfig's field table (models/clash_config.cpp). Besides its key
// in the settings document, the row says whether the running core takes the setting as it
// changes (a live setting: its place in the update message) and where the final
// configuration sets it from the patch (a step of the builder and its place in that step).

// The steps of the final configuration that set keys from the patch as they are: after the
// external controller, the behaviour switches, ports and modes, the geo-data loader after
// TUN, the geo-data sources after the providers.
enum class ProfileStep
{
    none,
    controller,
    switches,
    loader,
    sources,
};

// The live settings of `patch`; every other setting keeps its default.
ClashConfig liveSettingsOf(const ClashConfig& patch);
// The live settings as the update message carries them, in the order the core reads them.
json::Json liveSettingsJson(const ClashConfig& settings);
// Reads what liveSettingsJson writes; the other settings are left as they are.
void readLiveSettings(const json::Json& j, ClashConfig& out, json::ReadContext& c);
// Sets the keys of one step of the final configuration from the patch, in their order.
void writeProfileSettings(json::Json& config, const ClashConfig& patch, ProfileStep step);

} // namespace karvo

KARVO_JSON_TYPE(karvo, Tun)
KARVO_JSON_TYPE(karvo, FallbackFilter)
KARVO_JSON_TYPE(karvo, Dns)
KARVO_JSON_TYPE(karvo, GeoXUrl)
KARVO_JSON_TYPE(karvo, ProxyGroup)
KARVO_JSON_TYPE(karvo, ClashConfig)
