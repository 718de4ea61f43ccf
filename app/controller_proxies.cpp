#include "controller.h"

#include "common/future_ext.h"
#include "common/print.h"
#include "common/task_library.h"
#include "core/core_controller.h"
#include "providers/provider_container.h"

namespace karvo {

QCoro::Task<> AppController::updateGroups()
{
    commonPrint().log(QStringLiteral("updateGroups"));
    ProviderContainer& container = ref();
    try {
        const std::optional<Profile> profile = currentProfile();
        ComputeGroupsState input;
        input.selectedMap = profile ? profile->selectedMap : QMap<QString, QString> {};
        input.sortType = container.settings().proxiesStyleSetting.value().sortType;
        input.delayMap = container.app().delayDataSource.value();
        input.defaultTestUrl = container.settings().appSetting.value().testUrl;
        CoreController* core = &_core;
        auto request = [core, input]() -> QCoro::Task<QList<Group>> {
            ComputeGroupsState state = input;
            state.proxiesData = co_await core->getProxies();
            co_return co_await toGroupsTask(std::move(state));
        };
        const QList<Group> groups
            = co_await retry(std::move(request), [](const QList<Group>& result) { return result.isEmpty(); });
        container.app().groups.setValue(groups);
        _fixGlobalGroupProxySelection();
    } catch (...) {
        commonPrint().log(QStringLiteral("updateGroups error: ") + errorText(std::current_exception()));
        container.app().groups.setValue({});
    }
}

QCoro::Task<> AppController::updateProviders()
{
    const QList<ExternalProvider> providers = co_await _core.getExternalProviders();
    ref().app().providers.setValue(providers);
}

void AppController::updateCurrentGroupName(const QString& groupName)
{
    const std::optional<Profile> profile = currentProfile();
    if (!profile || profile->currentGroupName == groupName)
        return;
    Profile next = *profile;
    next.currentGroupName = groupName;
    putProfileValue(next);
}

void AppController::updateCurrentSelectedMap(const QString& groupName, const QString& proxyName)
{
    const std::optional<Profile> profile = currentProfile();
    if (!profile || (profile->selectedMap.contains(groupName) && profile->selectedMap.value(groupName) == proxyName))
        return;
    Profile next = *profile;
    next.selectedMap.insert(groupName, proxyName);
    putProfileValue(next);
}

} // namespace karvo
