#include "controller/app_controller.h"

#include <QTimer>

#include "common/debouncer.h"
#include "common/future_ext.h"
#include "common/guard.h"
#include "common/print.h"
#include "common/task.h"
#include "core/core_controller.h"
#include "pipeline/task_library.h"
#include "providers/provider_container.h"

namespace karvo {

QCoro::Task<> AppController::updateGroups()
{
    commonPrint().log(QStringLiteral("updateGroups"));
    ProviderContainer& container = ref();
    // The groups are computed off the event loop; the controller may be gone by then.
    const auto self = guard(this);
    // Asked of the core of this run only: a lost core answers nothing, and the start after it
    // asks again.
    const quint64 run = _life.run();
    try {
        const std::optional<Profile> profile = currentProfile();
        ComputeGroupsState input;
        input.selectedMap = profile ? profile->selectedMap : QMap<QString, QString> {};
        input.sortType = container.settings().proxiesStyleSetting.value().sortType;
        input.delayMap = container.app().delayDataSource.value();
        input.defaultTestUrl = container.settings().appSetting.value().testUrl;
        // Each attempt asks the core anew: the controller, and the core link with it, may be gone
        // by the next one.
        auto request = [self, input, run]() -> QCoro::Task<QList<Group>> {
            if (!self)
                throw KarvoError(QStringLiteral("the controller is gone"));
            if (self->_life.run() != run)
                throw KarvoError(QStringLiteral("KarvoCore is gone"));
            ComputeGroupsState state = input;
            auto proxies = self->_core.getProxies();
            state.proxiesData = co_await std::move(proxies);
            auto compute = toGroupsTask(std::move(state));
            QList<Group> groups = co_await std::move(compute);
            co_return groups;
        };
        const QList<Group> groups
            = co_await retry(std::move(request), [](const QList<Group>& result) { return result.isEmpty(); });
        if (!self)
            co_return;
        container.app().groups.setValue(groups);
        _fixGlobalGroupProxySelection();
    } catch (...) {
        if (self && self->_life.run() != run)
            co_return;
        commonPrint().log(QStringLiteral("updateGroups error: ") + errorText(std::current_exception()));
        if (self)
            container.app().groups.setValue({});
    }
}

void AppController::updateGroupsDebounce()
{
    _debouncer.call(FunctionTag::updateGroups, [self = guard(this)] {
        if (self)
            runDetached(self->updateGroups(), QStringLiteral("updateGroups"));
    });
}

QCoro::Task<> AppController::changeProxy(QString groupName, QString proxyName)
{
    ChangeProxyParams params;
    params.groupName = std::move(groupName);
    params.proxyName = std::move(proxyName);
    const auto alive = guard(this);
    co_await _core.changeProxy(std::move(params));
    if (!alive)
        co_return;
    if (ref().settings().appSetting.value().closeConnections)
        _core.closeConnections();
    else
        _core.resetConnections();
    addCheckIp();
}

void AppController::changeProxyDebounce(const QString& groupName, const QString& proxyName)
{
    _debouncer.call(FunctionTag::changeProxy, [self = guard(this), groupName, proxyName] {
        if (!self)
            return;
        auto change = [](Guard<AppController> self, QString group, QString proxy) -> QCoro::Task<> {
            co_await self->changeProxy(std::move(group), std::move(proxy));
            if (self)
                self->updateGroupsDebounce();
        };
        runDetached(change(self, groupName, proxyName), QStringLiteral("changeProxy"));
    });
}

QCoro::Task<> AppController::updateProviders()
{
    const auto alive = guard(this);
    const QList<ExternalProvider> providers = co_await _core.getExternalProviders();
    if (!alive)
        co_return;
    ref().app().providers.setValue(providers);
}

QCoro::Task<> AppController::updateCurrentGroupName(QString groupName)
{
    const std::optional<Profile> profile = currentProfile();
    if (!profile || profile->currentGroupName == groupName)
        co_return;
    Profile next = *profile;
    next.currentGroupName = std::move(groupName);
    auto storing = putProfileValue(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> AppController::updateCurrentSelectedMap(QString groupName, QString proxyName)
{
    const QString effective = _handleGlobalGroupSpecialProxy(groupName, proxyName);
    const std::optional<Profile> profile = currentProfile();
    if (!profile)
        co_return;
    const auto stored = profile->selectedMap.constFind(groupName);
    if (stored != profile->selectedMap.cend() && *stored == effective)
        co_return;
    Profile next = *profile;
    next.selectedMap.insert(groupName, effective);
    auto storing = putProfileValue(std::move(next));
    co_await std::move(storing);
}

QCoro::Task<> AppController::selectProxy(QString groupName, QString proxyName)
{
    const auto alive = guard(this);
    auto storing = updateCurrentSelectedMap(groupName, proxyName);
    co_await std::move(storing);
    if (alive)
        changeProxyDebounce(groupName, proxyName);
}

QString AppController::_handleGlobalGroupSpecialProxy(const QString& groupName, const QString& proxyName)
{
    const auto isSpecial
        = [](const QString& name) { return name == QStringLiteral("DIRECT") || name == QStringLiteral("REJECT"); };
    if (groupName != QStringLiteral("GLOBAL") || !isSpecial(proxyName))
        return proxyName;
    const QList<Group> groups = ref().app().groups.value();
    const auto group = std::find_if(
        groups.cbegin(), groups.cend(), [&groupName](const Group& group) { return group.name == groupName; });
    if (group == groups.cend())
        return proxyName;
    const auto member = std::find_if(
        group->all.cbegin(), group->all.cend(), [&isSpecial](const Proxy& proxy) { return !isSpecial(proxy.name); });
    if (member == group->all.cend())
        return proxyName;
    // After the current frame, so the caller's own write comes first.
    const QString replacement = member->name;
    QTimer::singleShot(0, this, [self = guard(this), groupName, replacement] {
        if (self)
            self->changeProxyDebounce(groupName, replacement);
    });
    return replacement;
}

void AppController::setDelay(const Delay& delay)
{
    ref().app().delayDataSource.setDelay(delay);
}

void AppController::addSortNum()
{
    ref().app().sortNum.add();
}

// ---- StateControllerExt: groups and layout -------------------------------------------------

bool AppController::isMobile() const
{
    return ref().app().isMobileView.value();
}

std::optional<QString> AppController::getCurrentGroupName() const
{
    const std::optional<Profile> profile = currentProfile();
    return profile ? profile->currentGroupName : std::nullopt;
}

QString AppController::getRealTestUrl(const std::optional<QString>& testUrl) const
{
    return ref().derived().realTestUrl(testUrl).value();
}

QList<Group> AppController::groups() const
{
    return ref().app().groups.value();
}

QList<Group> AppController::getCurrentGroups() const
{
    return ref().derived().currentGroupsState().value().value;
}

int AppController::getProxiesColumns() const
{
    return ref().derived().getProxiesColumns().value();
}

} // namespace karvo
