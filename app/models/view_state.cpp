#include "models/view_state.h"

#include "common/json.h"
#include "platform/utils.h"

template <>
struct karvo::json::Fields<karvo::SetupState>
{
    static constexpr std::string_view name = "SetupState";
    static constexpr auto list = std::make_tuple(
        field("profileId", &SetupState::profileId),
        field("profileLastUpdateDate", &SetupState::profileLastUpdateDate),
        field("overwriteType", &SetupState::overwriteType),
        field("addedRules", &SetupState::addedRules),
        field("script", &SetupState::script),
        field("overrideDns", &SetupState::overrideDns),
        field("dns", &SetupState::dns));
};

template <>
struct karvo::json::Fields<karvo::MakeRealProfileState>
{
    static constexpr std::string_view name = "MakeRealProfileState";
    static constexpr auto list = std::make_tuple(
        field("profilesPath", &MakeRealProfileState::profilesPath),
        field("profileId", &MakeRealProfileState::profileId),
        field("rawConfig", &MakeRealProfileState::rawConfig),
        field("realPatchConfig", &MakeRealProfileState::realPatchConfig),
        field("overrideDns", &MakeRealProfileState::overrideDns),
        field("appendSystemDns", &MakeRealProfileState::appendSystemDns),
        field("addedRules", &MakeRealProfileState::addedRules),
        field("defaultUA", &MakeRealProfileState::defaultUA));
};

template <>
struct karvo::json::Fields<karvo::SelectedProxyState>
{
    static constexpr std::string_view name = "SelectedProxyState";
    static constexpr auto list = std::make_tuple(
        field("proxyName", &SelectedProxyState::proxyName),
        field("group", &SelectedProxyState::group),
        field("testUrl", &SelectedProxyState::testUrl));
};

template <>
struct karvo::json::Fields<karvo::MigrationData>
{
    static constexpr std::string_view name = "MigrationData";
    static constexpr auto list = std::make_tuple(
        field("configMap", &MigrationData::configMap),
        field("rules", &MigrationData::rules),
        field("scripts", &MigrationData::scripts),
        field("profiles", &MigrationData::profiles),
        field("links", &MigrationData::links));
};

template <>
struct karvo::json::Fields<karvo::TrayState>
{
    static constexpr std::string_view name = "TrayState";
    static constexpr auto list = std::make_tuple(
        field("mode", &TrayState::mode),
        field("port", &TrayState::port),
        field("autoLaunch", &TrayState::autoLaunch),
        field("systemProxy", &TrayState::systemProxy),
        field("tunEnable", &TrayState::tunEnable),
        field("isStart", &TrayState::isStart),
        field("locale", &TrayState::locale),
        field("brightness", &TrayState::brightness),
        field("groups", &TrayState::groups),
        field("selectedMap", &TrayState::selectedMap),
        field("showTrayTitle", &TrayState::showTrayTitle));
};

template <>
struct karvo::json::Fields<karvo::TrayTitleState>
{
    static constexpr std::string_view name = "TrayTitleState";
    static constexpr auto list = std::make_tuple(
        field("traffic", &TrayTitleState::traffic),
        field("showTrayTitle", &TrayTitleState::showTrayTitle));
};

template <>
struct karvo::json::Fields<karvo::ProxyState>
{
    static constexpr std::string_view name = "ProxyState";
    static constexpr auto list = std::make_tuple(
        field("isStart", &ProxyState::isStart),
        field("systemProxy", &ProxyState::systemProxy),
        field("bassDomain", &ProxyState::bassDomain),
        field("port", &ProxyState::port));
};

template <>
struct karvo::json::Fields<karvo::GroupsState>
{
    static constexpr std::string_view name = "GroupsState";
    static constexpr auto list = std::make_tuple(field("value", &GroupsState::value));
};

template <>
struct karvo::json::Fields<karvo::ProxiesTabState>
{
    static constexpr std::string_view name = "ProxiesTabState";
    static constexpr auto list = std::make_tuple(
        field("groups", &ProxiesTabState::groups),
        field("currentGroupName", &ProxiesTabState::currentGroupName),
        field("proxyCardType", &ProxiesTabState::proxyCardType),
        field("columns", &ProxiesTabState::columns));
};

template <>
struct karvo::json::Fields<karvo::DashboardState>
{
    static constexpr std::string_view name = "DashboardState";
    static constexpr auto list = std::make_tuple(
        field("dashboardWidgets", &DashboardState::dashboardWidgets),
        field("contentWidth", &DashboardState::contentWidth));
};

template <>
struct karvo::json::Fields<karvo::NetworkDetectionState>
{
    static constexpr std::string_view name = "NetworkDetectionState";
    static constexpr auto list = std::make_tuple(
        field("isLoading", &NetworkDetectionState::isLoading),
        field("ipInfo", &NetworkDetectionState::ipInfo));
};

KARVO_JSON_TYPE_CODEC(karvo, SetupState, FieldTableCodec<karvo::SetupState>)
KARVO_JSON_TYPE_CODEC(karvo, MakeRealProfileState, FieldTableCodec<karvo::MakeRealProfileState>)
KARVO_JSON_TYPE_CODEC(karvo, SelectedProxyState, FieldTableCodec<karvo::SelectedProxyState>)
KARVO_JSON_TYPE_CODEC(karvo, MigrationData, FieldTableCodec<karvo::MigrationData>)
KARVO_JSON_TYPE_CODEC(karvo, TrayState, FieldTableCodec<karvo::TrayState>)
KARVO_JSON_TYPE_CODEC(karvo, TrayTitleState, FieldTableCodec<karvo::TrayTitleState>)
KARVO_JSON_TYPE_CODEC(karvo, ProxyState, FieldTableCodec<karvo::ProxyState>)
KARVO_JSON_TYPE_CODEC(karvo, GroupsState, FieldTableCodec<karvo::GroupsState>)
KARVO_JSON_TYPE_CODEC(karvo, ProxiesTabState, FieldTableCodec<karvo::ProxiesTabState>)
KARVO_JSON_TYPE_CODEC(karvo, DashboardState, FieldTableCodec<karvo::DashboardState>)
KARVO_JSON_TYPE_CODEC(karvo, NetworkDetectionState, FieldTableCodec<karvo::NetworkDetectionState>)

namespace karvo {

namespace {

// What a profile's overwrite type makes the core load: a script profile runs its script and
// ignores added rules, a standard profile applies its added rules and runs no script.
bool sameOverwriteInputs(const SetupState& a, const SetupState& b)
{
    const auto script
        = [](const SetupState& s) { return s.overwriteType == OverwriteType::script ? s.script : std::nullopt; };
    const auto rules
        = [](const SetupState& s) { return s.overwriteType == OverwriteType::standard ? s.addedRules : QList<Rule>(); };
    return script(a) == script(b) && rules(a) == rules(b);
}

template <typename T> bool sameFixedList(const FixedList<T>& a, const FixedList<T>& b)
{
    return a.maxLength() == b.maxLength() && a.list() == b.list();
}

} // namespace

bool needSetup(const SetupState& state, const std::optional<SetupState>& previous)
{
    if (!previous)
        return false;
    if (state.profileId != previous->profileId)
        return true;
    if (state.profileLastUpdateDate != previous->profileLastUpdateDate)
        return true;
    // Compared by what each side actually loads, so a change of the overwrite type counts
    // exactly when it switches a script or added rules on or off.
    if (!sameOverwriteInputs(state, *previous))
        return true;
    if (state.overrideDns != previous->overrideDns)
        return true;
    if (!state.overrideDns)
        return false;
    return !(state.dns == previous->dns);
}

NavigationState NavigationState::make(
    PageLabel pageLabel, QList<NavigationItem> navigationItems, ViewMode viewMode, std::optional<QString> locale)
{
    int currentIndex = 0;
    for (qsizetype i = navigationItems.size() - 1; i >= 0; --i) {
        if (navigationItems[i].label == pageLabel) {
            currentIndex = int(i);
            break;
        }
    }
    return NavigationState { pageLabel, std::move(navigationItems), viewMode, std::move(locale), currentIndex };
}

CommonMessage CommonMessage::make(const QString& text)
{
    return CommonMessage { uuidV4(), text, std::chrono::seconds(3), nullptr };
}

bool AppState::operator==(const AppState& other) const
{
    return isInit == other.isInit && backBlock == other.backBlock && pageLabel == other.pageLabel
        && packages == other.packages && sortNum == other.sortNum && viewSize == other.viewSize
        && sideWidth == other.sideWidth && delayMap == other.delayMap && groups == other.groups
        && brightness == other.brightness && runTime == other.runTime && localIp == other.localIp
        && sameFixedList(requests, other.requests) && version == other.version && sameFixedList(logs, other.logs)
        && sameFixedList(traffics, other.traffics) && totalTraffic == other.totalTraffic
        && realTunEnable == other.realTunEnable && loading == other.loading && coreStatus == other.coreStatus;
}

} // namespace karvo
