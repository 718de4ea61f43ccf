#pragma once

// Every enumeration of the application, each with one table of its wire texts: parsing and
// printing go through the table. The text form of a value is "Enumeration.value".

#include <array>

#include <QDebug>
#include <QList>
#include <QString>

#include "enum/enum_table.h"

namespace karvo {

enum class ActionMethod
{
    message,
    initClash,
    getIsInit,
    forceGc,
    shutdown,
    validateConfig,
    updateConfig,
    getConfig,
    getProxies,
    changeProxy,
    getTraffic,
    getTotalTraffic,
    resetTraffic,
    asyncTestDelay,
    getConnections,
    closeConnections,
    resetConnections,
    closeConnection,
    getExternalProviders,
    getExternalProvider,
    updateGeoData,
    updateExternalProvider,
    sideLoadExternalProvider,
    startLog,
    stopLog,
    startListener,
    stopListener,
    getCountryCode,
    getMemory,
    crash,
    setupConfig,
    deleteFile,
    setState,
    startTun,
    stopTun,
    getRunTime,
    updateDns,
    getAndroidVpnOptions,
    getCurrentProfileName
};
enum class CoreEventType
{
    log,
    delay,
    request,
    loaded,
    crash
};
enum class Mode
{
    rule,
    global,
    direct
};
enum class LogLevel
{
    debug,
    info,
    warning,
    error,
    silent
};
enum class FindProcessMode
{
    always,
    off
};
enum class ExternalControllerStatus
{
    close,
    open
};
enum class GeodataLoader
{
    standard,
    memconservative
};
enum class TunStack
{
    gvisor,
    system,
    mixed
};
enum class DnsMode
{
    normal,
    fakeIp,
    redirHost,
    hosts
};
enum class GroupType
{
    Selector,
    URLTest,
    Fallback,
    LoadBalance,
    Relay
};
enum class OverwriteType
{
    standard,
    script
};
enum class RuleScene
{
    added,
    disabled,
    custom
};
enum class ProxiesType
{
    tab,
    list
};
enum class ProxiesSortType
{
    none,
    delay,
    name
};
enum class ProxiesLayout
{
    loose,
    standard,
    tight
};
enum class ProxiesIconStyle
{
    none,
    standard,
    icon
};
enum class ProxyCardType
{
    expand,
    shrink,
    min
};
enum class AccessControlMode
{
    acceptSelected,
    rejectSelected
};
enum class AccessSortType
{
    none,
    name,
    time
};
enum class RouteMode
{
    bypassPrivate,
    config
};
enum class RestoreStrategy
{
    compatible,
    override
};
enum class DashboardWidget
{
    outboundMode,
    trafficUsage,
    tunButton,
    vpnButton,
    systemProxyButton,
    intranetIp,
    campusNetwork
};
enum class RuleAction
{
    DOMAIN,
    DOMAIN_SUFFIX,
    DOMAIN_KEYWORD,
    DOMAIN_REGEX,
    GEOSITE,
    IP_CIDR,
    IP_CIDR6,
    IP_SUFFIX,
    IP_ASN,
    GEOIP,
    SRC_GEOIP,
    SRC_IP_ASN,
    SRC_IP_CIDR,
    SRC_IP_SUFFIX,
    DST_PORT,
    SRC_PORT,
    IN_PORT,
    IN_TYPE,
    IN_USER,
    IN_NAME,
    PROCESS_PATH,
    PROCESS_PATH_REGEX,
    PROCESS_NAME,
    PROCESS_NAME_REGEX,
    UID,
    NETWORK,
    DSCP,
    RULE_SET,
    AND,
    OR,
    NOT,
    SUB_RULE,
    MATCH
};
enum class SupportPlatform
{
    Windows,
    MacOS,
    Linux,
    Android
};
enum class ViewMode
{
    mobile,
    laptop,
    desktop
};
enum class TrafficUnit
{
    B,
    KB,
    MB,
    GB,
    TB
};
enum class NavigationItemMode
{
    mobile,
    desktop,
    more
};
enum class ProfileType
{
    file,
    url
};
enum class ChipType
{
    action,
    delete_
}; // "delete" is a C++ keyword
enum class CommonCardType
{
    plain,
    filled
};
enum class AuthorizeCode
{
    none,
    success,
    error
};
enum class FunctionTag
{
    updateConfig,
    updateStatus,
    updateGroups,
    applyProfile,
    savePreferences,
    changeProxy,
    handleWill,
    updateDelay,
    autoLaunch,
    renderPause,
    logs,
    requests,
    loadedProvider
};
enum class PageLabel
{
    dashboard,
    proxies,
    logs,
    requests,
    resources,
    connections,
    plans,
    profile,
    more
};
enum class RuleTarget
{
    DIRECT,
    REJECT,
    MATCH
};
enum class Language
{
    yaml,
    javaScript,
    json
};
enum class QueryTag
{
    proxies
};
enum class LoadingTag
{
    proxies
};
enum class CoreStatus
{
    connecting,
    connected,
    disconnected
};

// The core reply code: 0 for success, -1 for error, carried as a number.
enum class ResultType
{
    success,
    error
};

template <> struct EnumTable<ActionMethod>
{
    static constexpr std::string_view name = "ActionMethod";
    static constexpr std::array<EnumEntry<ActionMethod>, 39> entries { { { ActionMethod::message, "message" },
        { ActionMethod::initClash, "initClash" }, { ActionMethod::getIsInit, "getIsInit" },
        { ActionMethod::forceGc, "forceGc" }, { ActionMethod::shutdown, "shutdown" },
        { ActionMethod::validateConfig, "validateConfig" }, { ActionMethod::updateConfig, "updateConfig" },
        { ActionMethod::getConfig, "getConfig" }, { ActionMethod::getProxies, "getProxies" },
        { ActionMethod::changeProxy, "changeProxy" }, { ActionMethod::getTraffic, "getTraffic" },
        { ActionMethod::getTotalTraffic, "getTotalTraffic" }, { ActionMethod::resetTraffic, "resetTraffic" },
        { ActionMethod::asyncTestDelay, "asyncTestDelay" }, { ActionMethod::getConnections, "getConnections" },
        { ActionMethod::closeConnections, "closeConnections" }, { ActionMethod::resetConnections, "resetConnections" },
        { ActionMethod::closeConnection, "closeConnection" },
        { ActionMethod::getExternalProviders, "getExternalProviders" },
        { ActionMethod::getExternalProvider, "getExternalProvider" }, { ActionMethod::updateGeoData, "updateGeoData" },
        { ActionMethod::updateExternalProvider, "updateExternalProvider" },
        { ActionMethod::sideLoadExternalProvider, "sideLoadExternalProvider" }, { ActionMethod::startLog, "startLog" },
        { ActionMethod::stopLog, "stopLog" }, { ActionMethod::startListener, "startListener" },
        { ActionMethod::stopListener, "stopListener" }, { ActionMethod::getCountryCode, "getCountryCode" },
        { ActionMethod::getMemory, "getMemory" }, { ActionMethod::crash, "crash" },
        { ActionMethod::setupConfig, "setupConfig" }, { ActionMethod::deleteFile, "deleteFile" },
        { ActionMethod::setState, "setState" }, { ActionMethod::startTun, "startTun" },
        { ActionMethod::stopTun, "stopTun" }, { ActionMethod::getRunTime, "getRunTime" },
        { ActionMethod::updateDns, "updateDns" }, { ActionMethod::getAndroidVpnOptions, "getAndroidVpnOptions" },
        { ActionMethod::getCurrentProfileName, "getCurrentProfileName" } } };
};

template <> struct EnumTable<CoreEventType>
{
    static constexpr std::string_view name = "CoreEventType";
    static constexpr std::array<EnumEntry<CoreEventType>, 5> entries { { { CoreEventType::log, "log" },
        { CoreEventType::delay, "delay" }, { CoreEventType::request, "request" }, { CoreEventType::loaded, "loaded" },
        { CoreEventType::crash, "crash" } } };
};

template <> struct EnumTable<Mode>
{
    static constexpr std::string_view name = "Mode";
    static constexpr std::array<EnumEntry<Mode>, 3> entries { { { Mode::rule, "rule" }, { Mode::global, "global" },
        { Mode::direct, "direct" } } };
};

template <> struct EnumTable<LogLevel>
{
    static constexpr std::string_view name = "LogLevel";
    static constexpr std::array<EnumEntry<LogLevel>, 5> entries { { { LogLevel::debug, "debug" },
        { LogLevel::info, "info" }, { LogLevel::warning, "warning" }, { LogLevel::error, "error" },
        { LogLevel::silent, "silent" } } };
};

template <> struct EnumTable<FindProcessMode>
{
    static constexpr std::string_view name = "FindProcessMode";
    static constexpr std::array<EnumEntry<FindProcessMode>, 2> entries { { { FindProcessMode::always, "always" },
        { FindProcessMode::off, "off" } } };
    // An unknown mode reads as "always" rather than failing.
    static constexpr std::optional<FindProcessMode> fallback = FindProcessMode::always;
};

template <> struct EnumTable<ExternalControllerStatus>
{
    static constexpr std::string_view name = "ExternalControllerStatus";
    static constexpr std::array<EnumEntry<ExternalControllerStatus>, 2> entries {
        { { ExternalControllerStatus::close, "", "close" },
            { ExternalControllerStatus::open, "127.0.0.1:9090", "open" } }
    };
};

template <> struct EnumTable<GeodataLoader>
{
    static constexpr std::string_view name = "GeodataLoader";
    static constexpr std::array<EnumEntry<GeodataLoader>, 2> entries { { { GeodataLoader::standard, "standard" },
        { GeodataLoader::memconservative, "memconservative" } } };
};

template <> struct EnumTable<TunStack>
{
    static constexpr std::string_view name = "TunStack";
    static constexpr std::array<EnumEntry<TunStack>, 3> entries { { { TunStack::gvisor, "gvisor" },
        { TunStack::system, "system" }, { TunStack::mixed, "mixed" } } };
};

template <> struct EnumTable<DnsMode>
{
    static constexpr std::string_view name = "DnsMode";
    static constexpr std::array<EnumEntry<DnsMode>, 4> entries { { { DnsMode::normal, "normal" },
        { DnsMode::fakeIp, "fake-ip", "fakeIp" }, { DnsMode::redirHost, "redir-host", "redirHost" },
        { DnsMode::hosts, "hosts" } } };
};

template <> struct EnumTable<GroupType>
{
    static constexpr std::string_view name = "GroupType";
    static constexpr std::array<EnumEntry<GroupType>, 5> entries { { { GroupType::Selector, "Selector" },
        { GroupType::URLTest, "URLTest" }, { GroupType::Fallback, "Fallback" },
        { GroupType::LoadBalance, "LoadBalance" }, { GroupType::Relay, "Relay" } } };
};

template <> struct EnumTable<OverwriteType>
{
    static constexpr std::string_view name = "OverwriteType";
    static constexpr std::array<EnumEntry<OverwriteType>, 2> entries { { { OverwriteType::standard, "standard" },
        { OverwriteType::script, "script" } } };
};

template <> struct EnumTable<RuleScene>
{
    static constexpr std::string_view name = "RuleScene";
    static constexpr std::array<EnumEntry<RuleScene>, 3> entries { { { RuleScene::added, "added" },
        { RuleScene::disabled, "disabled" }, { RuleScene::custom, "custom" } } };
};

template <> struct EnumTable<ProxiesType>
{
    static constexpr std::string_view name = "ProxiesType";
    static constexpr std::array<EnumEntry<ProxiesType>, 2> entries { { { ProxiesType::tab, "tab" },
        { ProxiesType::list, "list" } } };
};

template <> struct EnumTable<ProxiesSortType>
{
    static constexpr std::string_view name = "ProxiesSortType";
    static constexpr std::array<EnumEntry<ProxiesSortType>, 3> entries { { { ProxiesSortType::none, "none" },
        { ProxiesSortType::delay, "delay" }, { ProxiesSortType::name, "name" } } };
};

template <> struct EnumTable<ProxiesLayout>
{
    static constexpr std::string_view name = "ProxiesLayout";
    static constexpr std::array<EnumEntry<ProxiesLayout>, 3> entries { { { ProxiesLayout::loose, "loose" },
        { ProxiesLayout::standard, "standard" }, { ProxiesLayout::tight, "tight" } } };
};

template <> struct EnumTable<ProxiesIconStyle>
{
    static constexpr std::string_view name = "ProxiesIconStyle";
    static constexpr std::array<EnumEntry<ProxiesIconStyle>, 3> entries { { { ProxiesIconStyle::none, "none" },
        { ProxiesIconStyle::standard, "standard" }, { ProxiesIconStyle::icon, "icon" } } };
};

template <> struct EnumTable<ProxyCardType>
{
    static constexpr std::string_view name = "ProxyCardType";
    static constexpr std::array<EnumEntry<ProxyCardType>, 3> entries { { { ProxyCardType::expand, "expand" },
        { ProxyCardType::shrink, "shrink" }, { ProxyCardType::min, "min" } } };
};

template <> struct EnumTable<AccessControlMode>
{
    static constexpr std::string_view name = "AccessControlMode";
    static constexpr std::array<EnumEntry<AccessControlMode>, 2> entries {
        { { AccessControlMode::acceptSelected, "acceptSelected" },
            { AccessControlMode::rejectSelected, "rejectSelected" } }
    };
};

template <> struct EnumTable<AccessSortType>
{
    static constexpr std::string_view name = "AccessSortType";
    static constexpr std::array<EnumEntry<AccessSortType>, 3> entries { { { AccessSortType::none, "none" },
        { AccessSortType::name, "name" }, { AccessSortType::time, "time" } } };
};

template <> struct EnumTable<RouteMode>
{
    static constexpr std::string_view name = "RouteMode";
    static constexpr std::array<EnumEntry<RouteMode>, 2> entries { { { RouteMode::bypassPrivate, "bypassPrivate" },
        { RouteMode::config, "config" } } };
};

template <> struct EnumTable<RestoreStrategy>
{
    static constexpr std::string_view name = "RestoreStrategy";
    static constexpr std::array<EnumEntry<RestoreStrategy>, 2> entries {
        { { RestoreStrategy::compatible, "compatible" }, { RestoreStrategy::override, "override" } }
    };
};

template <> struct EnumTable<DashboardWidget>
{
    static constexpr std::string_view name = "DashboardWidget";
    static constexpr std::array<EnumEntry<DashboardWidget>, 7> entries {
        { { DashboardWidget::outboundMode, "outboundMode" }, { DashboardWidget::trafficUsage, "trafficUsage" },
            { DashboardWidget::tunButton, "tunButton" }, { DashboardWidget::vpnButton, "vpnButton" },
            { DashboardWidget::systemProxyButton, "systemProxyButton" }, { DashboardWidget::intranetIp, "intranetIp" },
            { DashboardWidget::campusNetwork, "campusNetwork" } }
    };
};

template <> struct EnumTable<RuleAction>
{
    static constexpr std::string_view name = "RuleAction";
    static constexpr std::array<EnumEntry<RuleAction>, 33> entries { { { RuleAction::DOMAIN, "DOMAIN" },
        { RuleAction::DOMAIN_SUFFIX, "DOMAIN-SUFFIX", "DOMAIN_SUFFIX" },
        { RuleAction::DOMAIN_KEYWORD, "DOMAIN-KEYWORD", "DOMAIN_KEYWORD" },
        { RuleAction::DOMAIN_REGEX, "DOMAIN-REGEX", "DOMAIN_REGEX" }, { RuleAction::GEOSITE, "GEOSITE" },
        { RuleAction::IP_CIDR, "IP-CIDR", "IP_CIDR" }, { RuleAction::IP_CIDR6, "IP-CIDR6", "IP_CIDR6" },
        { RuleAction::IP_SUFFIX, "IP-SUFFIX", "IP_SUFFIX" }, { RuleAction::IP_ASN, "IP-ASN", "IP_ASN" },
        { RuleAction::GEOIP, "GEOIP" }, { RuleAction::SRC_GEOIP, "SRC-GEOIP", "SRC_GEOIP" },
        { RuleAction::SRC_IP_ASN, "SRC-IP-ASN", "SRC_IP_ASN" },
        { RuleAction::SRC_IP_CIDR, "SRC-IP-CIDR", "SRC_IP_CIDR" },
        { RuleAction::SRC_IP_SUFFIX, "SRC-IP-SUFFIX", "SRC_IP_SUFFIX" },
        { RuleAction::DST_PORT, "DST-PORT", "DST_PORT" }, { RuleAction::SRC_PORT, "SRC-PORT", "SRC_PORT" },
        { RuleAction::IN_PORT, "IN-PORT", "IN_PORT" }, { RuleAction::IN_TYPE, "IN-TYPE", "IN_TYPE" },
        { RuleAction::IN_USER, "IN-USER", "IN_USER" }, { RuleAction::IN_NAME, "IN-NAME", "IN_NAME" },
        { RuleAction::PROCESS_PATH, "PROCESS-PATH", "PROCESS_PATH" },
        { RuleAction::PROCESS_PATH_REGEX, "PROCESS-PATH-REGEX", "PROCESS_PATH_REGEX" },
        { RuleAction::PROCESS_NAME, "PROCESS-NAME", "PROCESS_NAME" },
        { RuleAction::PROCESS_NAME_REGEX, "PROCESS-NAME-REGEX", "PROCESS_NAME_REGEX" }, { RuleAction::UID, "UID" },
        { RuleAction::NETWORK, "NETWORK" }, { RuleAction::DSCP, "DSCP" },
        { RuleAction::RULE_SET, "RULE-SET", "RULE_SET" }, { RuleAction::AND, "AND" }, { RuleAction::OR, "OR" },
        { RuleAction::NOT, "NOT" }, { RuleAction::SUB_RULE, "SUB-RULE", "SUB_RULE" },
        { RuleAction::MATCH, "MATCH" } } };
};

template <> struct EnumTable<SupportPlatform>
{
    static constexpr std::string_view name = "SupportPlatform";
    static constexpr std::array<EnumEntry<SupportPlatform>, 4> entries { { { SupportPlatform::Windows, "Windows" },
        { SupportPlatform::MacOS, "MacOS" }, { SupportPlatform::Linux, "Linux" },
        { SupportPlatform::Android, "Android" } } };
};

template <> struct EnumTable<ViewMode>
{
    static constexpr std::string_view name = "ViewMode";
    static constexpr std::array<EnumEntry<ViewMode>, 3> entries { { { ViewMode::mobile, "mobile" },
        { ViewMode::laptop, "laptop" }, { ViewMode::desktop, "desktop" } } };
};

template <> struct EnumTable<TrafficUnit>
{
    static constexpr std::string_view name = "TrafficUnit";
    static constexpr std::array<EnumEntry<TrafficUnit>, 5> entries { { { TrafficUnit::B, "B" },
        { TrafficUnit::KB, "KB" }, { TrafficUnit::MB, "MB" }, { TrafficUnit::GB, "GB" }, { TrafficUnit::TB, "TB" } } };
};

template <> struct EnumTable<NavigationItemMode>
{
    static constexpr std::string_view name = "NavigationItemMode";
    static constexpr std::array<EnumEntry<NavigationItemMode>, 3> entries { { { NavigationItemMode::mobile, "mobile" },
        { NavigationItemMode::desktop, "desktop" }, { NavigationItemMode::more, "more" } } };
};

template <> struct EnumTable<ProfileType>
{
    static constexpr std::string_view name = "ProfileType";
    static constexpr std::array<EnumEntry<ProfileType>, 2> entries { { { ProfileType::file, "file" },
        { ProfileType::url, "url" } } };
};

template <> struct EnumTable<ChipType>
{
    static constexpr std::string_view name = "ChipType";
    static constexpr std::array<EnumEntry<ChipType>, 2> entries { { { ChipType::action, "action" },
        { ChipType::delete_, "delete", "delete" } } };
};

template <> struct EnumTable<CommonCardType>
{
    static constexpr std::string_view name = "CommonCardType";
    static constexpr std::array<EnumEntry<CommonCardType>, 2> entries { { { CommonCardType::plain, "plain" },
        { CommonCardType::filled, "filled" } } };
};

template <> struct EnumTable<AuthorizeCode>
{
    static constexpr std::string_view name = "AuthorizeCode";
    static constexpr std::array<EnumEntry<AuthorizeCode>, 3> entries { { { AuthorizeCode::none, "none" },
        { AuthorizeCode::success, "success" }, { AuthorizeCode::error, "error" } } };
};

template <> struct EnumTable<FunctionTag>
{
    static constexpr std::string_view name = "FunctionTag";
    static constexpr std::array<EnumEntry<FunctionTag>, 13> entries { { { FunctionTag::updateConfig, "updateConfig" },
        { FunctionTag::updateStatus, "updateStatus" }, { FunctionTag::updateGroups, "updateGroups" },
        { FunctionTag::applyProfile, "applyProfile" }, { FunctionTag::savePreferences, "savePreferences" },
        { FunctionTag::changeProxy, "changeProxy" }, { FunctionTag::handleWill, "handleWill" },
        { FunctionTag::updateDelay, "updateDelay" }, { FunctionTag::autoLaunch, "autoLaunch" },
        { FunctionTag::renderPause, "renderPause" }, { FunctionTag::logs, "logs" },
        { FunctionTag::requests, "requests" }, { FunctionTag::loadedProvider, "loadedProvider" } } };
};

template <> struct EnumTable<PageLabel>
{
    static constexpr std::string_view name = "PageLabel";
    static constexpr std::array<EnumEntry<PageLabel>, 9> entries { { { PageLabel::dashboard, "dashboard" },
        { PageLabel::proxies, "proxies" }, { PageLabel::logs, "logs" }, { PageLabel::requests, "requests" },
        { PageLabel::resources, "resources" }, { PageLabel::connections, "connections" }, { PageLabel::plans, "plans" },
        { PageLabel::profile, "profile" }, { PageLabel::more, "more" } } };
};

template <> struct EnumTable<RuleTarget>
{
    static constexpr std::string_view name = "RuleTarget";
    static constexpr std::array<EnumEntry<RuleTarget>, 3> entries { { { RuleTarget::DIRECT, "DIRECT" },
        { RuleTarget::REJECT, "REJECT" }, { RuleTarget::MATCH, "MATCH" } } };
};

template <> struct EnumTable<Language>
{
    static constexpr std::string_view name = "Language";
    static constexpr std::array<EnumEntry<Language>, 3> entries { { { Language::yaml, "yaml" },
        { Language::javaScript, "javaScript" }, { Language::json, "json" } } };
};

template <> struct EnumTable<QueryTag>
{
    static constexpr std::string_view name = "QueryTag";
    static constexpr std::array<EnumEntry<QueryTag>, 1> entries { { { QueryTag::proxies, "proxies" } } };
};

template <> struct EnumTable<LoadingTag>
{
    static constexpr std::string_view name = "LoadingTag";
    static constexpr std::array<EnumEntry<LoadingTag>, 1> entries { { { LoadingTag::proxies, "proxies" } } };
};

template <> struct EnumTable<CoreStatus>
{
    static constexpr std::string_view name = "CoreStatus";
    static constexpr std::array<EnumEntry<CoreStatus>, 3> entries { { { CoreStatus::connecting, "connecting" },
        { CoreStatus::connected, "connected" }, { CoreStatus::disconnected, "disconnected" } } };
};

// "Enumeration.value", the text form of any tabled enumeration value.
template <TabledEnum E> QString enumDebugText(E value)
{
    const std::string_view name = EnumTable<E>::name;
    const std::string_view valueName = enumValueName(value);
    return QString::fromUtf8(name.data(), qsizetype(name.size())) + u'.'
        + QString::fromUtf8(valueName.data(), qsizetype(valueName.size()));
}

QString resultTypeText(ResultType type);

// GroupType helpers.
bool isComputedSelected(GroupType type);
QStringList groupTypeValueList();
// The group type named by a profile's own word ("select", "url-test", ...); throws for any other.
GroupType parseProfileGroupType(const QString& word);

// RuleAction helpers.
bool hasParams(RuleAction action);
const QList<RuleAction>& addedRuleActions();

// DashboardWidget: the platforms on which each card is offered.
QList<SupportPlatform> supportPlatforms(DashboardWidget widget);
constexpr SupportPlatform currentPlatform = SupportPlatform::MacOS;

} // namespace karvo

template <karvo::TabledEnum E> QDebug operator<<(QDebug debug, E value)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << karvo::enumDebugText(value);
    return debug;
}
