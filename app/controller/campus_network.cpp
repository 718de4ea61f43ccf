#include "controller/campus_network.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSet>

#include "common/error.h"
#include "common/guard.h"
#include "common/json.h"
#include "common/print.h"
#include "controller/app_controller.h"
#include "core/core_controller.h"
#include "l10n/app_localizations.h"
#include "platform/app_path.h"
#include "providers/provider_container.h"
#include "service/config_service.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

bool isIpAddress(const QString& text)
{
    QHostAddress address;
    return address.setAddress(text) && !address.isNull();
}

void put(service::HostsTable& table, const QString& host, const QString& address)
{
    for (auto& entry : table) {
        if (entry.first == host) {
            entry.second = address;
            return;
        }
    }
    table.append({ host, address });
}

} // namespace

service::HostsTable campusHostsTable(const QStringList& lines)
{
    service::HostsTable table;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList pieces = line.split(u' ');
        if (pieces.size() != 2) {
            commonPrint().log(u"campusHosts: skipped a line that is not \"<address> <host>\""_s, LogLevel::warning);
            continue;
        }
        if (!isIpAddress(pieces[0]) || pieces[1].isEmpty()) {
            commonPrint().log(u"campusHosts: skipped "_s + pieces[1] + u", not an IP address"_s, LogLevel::warning);
            continue;
        }
        put(table, pieces[1], pieces[0]);
    }
    return table;
}

service::HostsTable checkedHosts(const service::HostsTable& table)
{
    service::HostsTable checked;
    for (const auto& [host, address] : table) {
        if (isIpAddress(address))
            checked.append({ host, address });
        else
            commonPrint().log(u"hosts: skipped "_s + host + u", not an IP address"_s, LogLevel::warning);
    }
    return checked;
}

service::HostsTable mergedHosts(service::HostsTable hosts, const service::HostsTable& table)
{
    for (const auto& [host, address] : table)
        put(hosts, host, address);
    return hosts;
}

CampusNetwork& CampusNetwork::instance()
{
    static CampusNetwork* campus = new CampusNetwork(appController(), {}, QCoreApplication::instance());
    return *campus;
}

CampusNetwork::CampusNetwork(AppController& controller, CampusNetworkHooks hooks, QObject* parent)
    : QObject(parent)
    , _controller(controller)
    , _hooks(std::move(hooks))
{
    if (!_hooks.fetchCampusHosts) {
        _hooks.fetchCampusHosts = []() -> QCoro::Task<QStringList> {
            auto fetch = configService().fetchConfig();
            co_await fetch;
            const std::optional<RemoteConfig> config = ConfigService::remoteConfig();
            co_return config ? config->campusHosts : QStringList();
        };
    }
    if (!_hooks.extractServerDomains) {
        AppController* app = &controller;
        _hooks.extractServerDomains = [app](Profile profile) -> QCoro::Task<QStringList> {
            std::function<QCoro::Task<QStringList>()> coreRoute = [app]() {
                service::CoreConfigSource getConfig = [app](qint64 id) { return app->core().getConfig(id); };
                return service::_extractDomainsFromGoCore(app->ref().settings().currentProfileId.value(), getConfig);
            };
            auto extract = service::_extractServerDomainsFromProfile(appPath().getProfilePath(profile.id), coreRoute);
            co_return co_await extract;
        };
    }
    if (!_hooks.buildHosts) {
        _hooks.buildHosts = [](QStringList names) -> QCoro::Task<service::HostsTable> {
            service::ServerHostResolver resolver;
            auto build = resolver._buildHostsFromDomains(std::move(names));
            co_return co_await build;
        };
    }
}

bool CampusNetwork::isOn() const
{
    const SettingsProviders& settings = _controller.ref().settings();
    return settings.patchClashConfig.value().dns.useHosts && settings.overrideDns.value();
}

void CampusNetwork::setRunning(bool running)
{
    if (_running == running)
        return;
    _running = running;
    Q_EMIT runningChanged(running);
}

QCoro::Task<bool> CampusNetwork::run(std::function<QCoro::Task<>()> change)
{
    // A second change while one runs would interleave their patches and restarts.
    if (_running)
        co_return false;
    setRunning(true);
    const auto alive = guard(this);
    SafeRunOptions options;
    options.title = l10n().campusNetworkMode();
    auto safe = _controller.safeRun(std::move(change), std::move(options));
    const bool done = co_await safe;
    if (alive)
        setRunning(false);
    co_return done;
}

QCoro::Task<bool> CampusNetwork::enable()
{
    auto change = run([this]() { return _enableCampusNetwork(); });
    co_return co_await change;
}

QCoro::Task<bool> CampusNetwork::disable()
{
    auto change = run([this]() { return _disableCampusNetwork(); });
    co_return co_await change;
}

QCoro::Task<> CampusNetwork::_enableCampusNetwork()
{
    const auto alive = guard(this);
    auto fetch = _hooks.fetchCampusHosts();
    const QStringList lines = co_await fetch;
    if (!alive)
        co_return;
    service::HostsTable table = campusHostsTable(lines);
    if (table.isEmpty()) {
        const SettingsProviders& settings = _controller.ref().settings();
        const std::optional<Profile> profile
            = getProfile(_controller.ref().database().profiles().value(), settings.currentProfileId.value());
        if (!profile)
            throw KarvoError(l10n().noFoundSubscription());
        auto extract = _hooks.extractServerDomains(*profile);
        const QStringList domains = co_await extract;
        if (!alive)
            co_return;
        if (domains.isEmpty())
            throw KarvoError(l10n().failedToExtractDomain());
        auto build = _hooks.buildHosts(domains);
        const service::HostsTable built = co_await build;
        table = checkedHosts(built);
        if (!alive)
            co_return;
        if (table.isEmpty())
            throw KarvoError(l10n().domainIpResolutionFailed());
    }

    SettingsProviders& settings = _controller.ref().settings();
    ClashConfig patch = settings.patchClashConfig.value();
    // Names the user had before stay the user's; names this mode added before stay its own.
    QStringList added = settings.campusHostKeys.value().value_or(QStringList());
    for (const auto& entry : table) {
        const bool known = std::any_of(
            patch.hosts.cbegin(), patch.hosts.cend(), [&entry](const auto& own) { return own.first == entry.first; });
        if (!known && !added.contains(entry.first))
            added.append(entry.first);
    }
    patch.hosts = mergedHosts(patch.hosts, table);
    patch.dns.useHosts = true;
    settings.campusHostKeys.setValue(added);
    settings.patchClashConfig.setValue(patch);
    settings.overrideDns.setValue(true);

    auto restart = _controller.restartCore();
    co_await restart;
    if (!alive)
        co_return;
    auto update = _updateSubscriptionIfNeeded();
    co_await update;
}

QCoro::Task<> CampusNetwork::_disableCampusNetwork()
{
    const auto alive = guard(this);
    SettingsProviders& settings = _controller.ref().settings();
    ClashConfig patch = settings.patchClashConfig.value();
    const QStringList added = settings.campusHostKeys.value().value_or(QStringList());
    service::HostsTable kept;
    for (const auto& entry : patch.hosts)
        if (!added.contains(entry.first))
            kept.append(entry);
    patch.hosts = kept;
    patch.dns.useHosts = false;
    settings.patchClashConfig.setValue(patch);
    settings.campusHostKeys.setValue(std::nullopt);
    settings.overrideDns.setValue(false);

    auto restart = _controller.restartCore();
    co_await restart;
    if (!alive)
        co_return;
    auto update = _updateSubscriptionIfNeeded();
    co_await update;
}

QCoro::Task<> CampusNetwork::_updateSubscriptionIfNeeded()
{
    const SettingsProviders& settings = _controller.ref().settings();
    const std::optional<qint64> id = settings.currentProfileId.value();
    if (!id)
        co_return;
    const std::optional<Profile> profile = getProfile(_controller.ref().database().profiles().value(), id);
    if (!profile || profile->url.isEmpty())
        co_return;
    try {
        auto update = _controller.updateProfile(*profile);
        co_await update;
    } catch (...) {
        // The mode is in force either way; the next scheduled update will try again. A profile
        // the database would not keep is said.
        commonPrint().log(
            u"campus network: profile update failed: "_s + errorText(std::current_exception()), LogLevel::warning);
        _controller.tellNotStored(std::current_exception());
    }
}

} // namespace karvo

#include "moc_campus_network.cpp"
