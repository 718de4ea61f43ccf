#include "models/view_state.h"

#include "platform/utils.h"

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
