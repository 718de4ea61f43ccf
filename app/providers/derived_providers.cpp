#include "providers/derived_providers.h"

#include <utility>

#include "common/country.h"
#include "pipeline/task_library.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

const QString kGlobalGroup = u"GLOBAL"_s;
constexpr double kHeaderHeight = 28; // the title-bar height of this platform

template <typename H, typename Make> H& lazy(std::unique_ptr<H>& slot, Make make)
{
    if (!slot)
        slot = make();
    return *slot;
}

template <typename T>
std::unique_ptr<Derived<T>> derived(std::function<T()> compute, std::initializer_list<const HolderBase*> inputs)
{
    return std::make_unique<Derived<T>>(std::move(compute), inputs);
}

QString trimmedIfValid(const std::optional<QString>& text)
{
    if (!text)
        return QString();
    return text->trimmed();
}

bool isGroupType(const QString& type)
{
    return enumFromText<GroupType>(type).has_value();
}

} // namespace

// ---- hooks ---------------------------------------------------------------------------------

QList<NavigationItem> defaultNavigationItems(bool openLogs, bool hasMore)
{
    using M = NavigationItemMode;
    auto item = [](PageLabel label, QList<M> modes) {
        NavigationItem entry;
        entry.label = label;
        entry.description = enumText(label) + u"Desc"_s;
        entry.modes = std::move(modes);
        return entry;
    };
    NavigationItem dashboard = item(PageLabel::dashboard, { M::mobile, M::desktop });
    dashboard.description.reset(); // the dashboard says nothing under its title
    return {
        dashboard,
        item(PageLabel::requests, { M::more }),
        item(PageLabel::connections, { M::more }),
        item(PageLabel::resources, { M::more }),
        item(PageLabel::logs, openLogs ? QList<M> { M::desktop, M::more } : QList<M> {}),
        item(PageLabel::plans, { M::desktop, M::mobile }),
        item(PageLabel::more, hasMore ? QList<M> { M::desktop, M::mobile } : QList<M> {}),
        item(PageLabel::profile, { M::desktop, M::mobile }),
    };
}

DerivedHooks DerivedHooks::withDefaults(DerivedHooks hooks)
{
    if (!hooks.navigationItems)
        hooks.navigationItems = defaultNavigationItems;
    if (!hooks.remoteConfig)
        hooks.remoteConfig = [] { return std::optional<RemoteMoreInfo>(); };
    if (!hooks.coordinateForProxy) {
        hooks.coordinateForProxy = [](const Proxy& proxy) -> std::optional<MapCoordinate> {
            const std::optional<LatLng> at = ProxyCountryParser::getCoordinateForProxy(proxy);
            if (!at)
                return std::nullopt;
            return MapCoordinate { at->latitude, at->longitude };
        };
    }
    if (!hooks.dynamicPrimaryColor)
        hooks.dynamicPrimaryColor = [](Brightness) { return std::optional<QColor>(); };
    if (!hooks.accentColor)
        hooks.accentColor = [] { return QColor::fromRgba(QRgb(defaultPrimaryColor)); };
    return hooks;
}

bool ColorSchemeKey::operator<(const ColorSchemeKey& o) const
{
    auto rank = [](const std::optional<QColor>& c) { return c ? qint64(c->rgba()) : qint64(-1); };
    return std::tuple(int(brightness), rank(color), ignoreConfig)
        < std::tuple(int(o.brightness), rank(o.color), o.ignoreConfig);
}

// ---- rules ---------------------------------------------------------------------------------

QList<Group> groupsForMode(const QList<Group>& groups, Mode mode)
{
    switch (mode) {
    case Mode::direct:
        return {};
    case Mode::global:
        return groups;
    case Mode::rule:
        break;
    }
    QList<Group> kept;
    for (const Group& group : groups) {
        if (!group.hidden.value_or(false) && group.name != kGlobalGroup)
            kept.append(group);
    }
    return kept;
}

QList<Group> blankSelections(QList<Group> groups)
{
    for (Group& group : groups) {
        group.now = QString();
        for (Proxy& proxy : group.all)
            proxy.now = QString();
    }
    return groups;
}

GroupsState currentGroups(const QList<Group>& groups, Mode mode)
{
    return GroupsState { groupsForMode(blankSelections(groups), mode) };
}

GroupsState filterGroups(const GroupsState& groups, const QString& query)
{
    if (query.isEmpty())
        return groups;
    const QString needle = query.toLower();
    GroupsState filtered;
    for (const Group& group : groups.value) {
        Group copy = group;
        copy.all.clear();
        for (const Proxy& proxy : group.all) {
            if (proxy.name.toLower().contains(needle))
                copy.all.append(proxy);
        }
        if (!copy.all.isEmpty())
            filtered.value.append(std::move(copy));
    }
    return filtered;
}

int proxiesColumns(double contentWidth, ProxiesLayout layout)
{
    if (contentWidth > 600)
        return 2;
    switch (layout) {
    case ProxiesLayout::loose:
        return 1;
    case ProxiesLayout::standard:
        return 2;
    case ProxiesLayout::tight:
        return 3;
    }
    return 2;
}

bool hasMoreOf(const std::optional<RemoteMoreInfo>& remote)
{
    if (!remote)
        return false;
    if (!remote->more.isEmpty())
        return true;
    for (const QString& image : remote->carouselImages) {
        if (!image.isEmpty())
            return true;
    }
    return false;
}

QList<NavigationItem> itemsForMode(const QList<NavigationItem>& items, NavigationItemMode mode)
{
    QList<NavigationItem> kept;
    for (const NavigationItem& item : items) {
        if (item.modes.contains(mode))
            kept.append(item);
    }
    return kept;
}

QList<NavigationItem> moreToolsItems(const QList<NavigationItem>& items, ViewMode viewMode)
{
    QList<NavigationItem> kept;
    for (const NavigationItem& item : items) {
        const bool more = item.modes.contains(NavigationItemMode::more);
        if ((more && !item.modes.contains(NavigationItemMode::desktop)) || (viewMode == ViewMode::mobile && more))
            kept.append(item);
    }
    return kept;
}

TrayTitleState trayTitleOf(const QList<Traffic>& traffics, bool showTrayTitle)
{
    return TrayTitleState { traffics.isEmpty() ? Traffic {} : traffics.last(), showTrayTitle };
}

UpdateParams updateParamsOf(const ClashConfig& patch, RouteMode routeMode)
{
    UpdateParams params { liveSettingsOf(patch) };
    params.tun = getRealTun(params.tun, routeMode);
    return params;
}

QString realTestUrlOf(const std::optional<QString>& testUrl, const QString& appTestUrl)
{
    const QString given = trimmedIfValid(testUrl);
    if (!given.isEmpty())
        return given;
    return appTestUrl.trimmed();
}

std::optional<int> delayOf(const DelayMap& delays, const SelectedProxyState& selected, const QString& realTestUrl)
{
    QString url = trimmedIfValid(selected.testUrl);
    if (url.isEmpty())
        url = realTestUrl.trimmed();
    const auto outer = delays.constFind(url);
    if (outer == delays.cend())
        return std::nullopt;
    return outer->value(selected.proxyName);
}

QString proxyDescOf(const Proxy& proxy, const QList<Group>& groups, const QMap<QString, QString>& selectedMap)
{
    if (!isGroupType(proxy.type) || !getGroup(groups, proxy.name))
        return proxy.type;
    const SelectedProxyState state = computeRealSelectedProxyState(proxy.name, groups, selectedMap);
    return proxy.type + u'(' + (state.proxyName.isEmpty() ? u"*"_s : state.proxyName) + u')';
}

QList<MapMarkerData> mapNodeMarkersOf(const QList<Group>& groups, Mode mode, const QMap<QString, QString>& selectedMap,
    const std::optional<QString>& currentGroupName,
    const std::function<std::optional<MapCoordinate>(const Proxy&)>& coordinateForProxy)
{
    QList<QString> order;
    QMap<QString, MapMarkerData> markers;
    for (const Group& group : groupsForMode(groups, mode)) {
        const QString chosen = getCurrentSelectedName(group, selectedMap.value(group.name));
        const bool currentGroup = currentGroupName && group.name == *currentGroupName;
        for (const Proxy& proxy : group.all) {
            const std::optional<MapCoordinate> coordinate = coordinateForProxy(proxy);
            if (!coordinate)
                continue;
            const QString key = QString::number(coordinate->latitude) + u'_' + QString::number(coordinate->longitude);
            if (!markers.contains(key)) {
                order.append(key);
                markers.insert(key, MapMarkerData { *coordinate, false });
            }
            if (currentGroup && proxy.name == chosen)
                markers[key].isSelected = true;
        }
    }
    QList<MapMarkerData> result;
    for (const QString& key : order)
        result.append(markers.value(key));
    return result;
}

QColor seedColorOf(const std::optional<QColor>& color, bool ignoreConfig, const std::optional<qint64>& primaryColor,
    const std::optional<QColor>& dynamicPrimary, const QColor& accent)
{
    if (color)
        return *color;
    if (!ignoreConfig && primaryColor)
        return QColor::fromRgba(QRgb(quint32(*primaryColor)));
    if (dynamicPrimary)
        return *dynamicPrimary;
    return accent;
}

QCoro::Task<SetupState> computeSetupState(std::optional<qint64> profileId, std::optional<Profile> profile, Dns dns,
    bool overrideDns, DatabaseSource& database)
{
    SetupState state;
    state.profileId = profileId;
    if (profile) {
        if (profile->lastUpdateDate)
            state.profileLastUpdateDate = profile->lastUpdateDate->toMSecsSinceEpoch();
        state.overwriteType = profile->overwriteType;
    }
    state.dns = std::move(dns);
    const std::optional<qint64> scriptId = profile ? profile->scriptId : std::nullopt;
    // Both lists are asked for before the first wait and the source is not touched after it:
    // a computation runs on when its holder is released and may resume after the source is gone.
    QCoro::Task<QList<Script>> scripts = database.scripts();
    std::optional<QCoro::Task<QList<Rule>>> rules;
    if (profileId)
        rules.emplace(database.addedRules(*profileId));
    const QList<Script> scriptList = co_await std::move(scripts);
    state.script = getScript(scriptList, scriptId);
    state.overrideDns = overrideDns;
    if (rules)
        state.addedRules = co_await std::move(*rules);
    co_return state;
}

// ---- holders -------------------------------------------------------------------------------

struct DerivedProviders::Singles
{
    std::unique_ptr<Derived<double>> contentWidth;
    std::unique_ptr<Derived<double>> overlayTopOffset;
    std::unique_ptr<Derived<int>> getProxiesColumns;
    std::unique_ptr<Derived<DashboardState>> dashboardState;

    std::unique_ptr<Derived<bool>> openLogs;
    std::unique_ptr<Derived<bool>> hasProfiles;
    std::unique_ptr<Derived<bool>> hasCurrentGroups;
    std::unique_ptr<Derived<NavigationItemsState>> navigationItemsState;
    std::unique_ptr<Derived<NavigationItemsState>> currentNavigationItemsState;
    std::unique_ptr<Derived<NavigationState>> navigationState;
    std::unique_ptr<Derived<MoreToolsSelectorState>> moreToolsSelectorState;

    std::unique_ptr<Derived<bool>> isStart;
    std::unique_ptr<Derived<ProxyState>> proxyState;
    std::unique_ptr<Derived<TrayState>> trayState;
    std::unique_ptr<Derived<TrayTitleState>> trayTitleState;
    std::unique_ptr<Derived<VM2<bool, bool>>> autoSetSystemDnsState;
    std::unique_ptr<Derived<UpdateParams>> updateParams;
    std::unique_ptr<Derived<VM3<bool, int, ProxiesSortType>>> needUpdateGroups;

    std::unique_ptr<Derived<Mode>> mode;
    std::unique_ptr<Derived<GroupsState>> currentGroupsState;
    std::unique_ptr<Derived<ProxiesTabState>> proxiesTabState;
    std::unique_ptr<Derived<VM2<QStringList, std::optional<QString>>>> proxiesTabControllerState;
    std::unique_ptr<Derived<QMap<QString, QString>>> selectedMap;
    std::unique_ptr<Derived<QList<MapMarkerData>>> mapNodeMarkers;

    std::unique_ptr<Derived<std::optional<Profile>>> currentProfile;
    std::unique_ptr<Derived<Dns>> patchDns;
    std::unique_ptr<Holder<std::optional<SetupState>>> currentSetupState;
    QMetaObject::Connection currentSetupConnection;

    std::unique_ptr<Derived<std::pair<std::optional<qint64>, DynamicSchemeVariant>>> themeSeedSettings;

    Family<QString, Derived<GroupsState>> filterGroupsState;
    Family<QString, Derived<std::optional<QString>>> getProxyName;
    Family<QString, Derived<std::optional<QString>>> getSelectedProxyName;
    Family<QString, Derived<SelectedProxyState>> realSelectedProxyState;
    Family<std::optional<QString>, Derived<QString>> realTestUrl;
    Family<DelayKey, Derived<std::optional<int>>> getDelay;
    Family<Proxy, Derived<QString>, ProxyLess> getProxyDesc;
    Family<std::optional<qint64>, Derived<std::optional<Profile>>> profile;
    Family<std::optional<qint64>, AsyncDerived<std::optional<Script>>> script;
    Family<std::optional<qint64>, AsyncDerived<SetupState>> setupState;
    Family<ColorSchemeKey, Derived<ColorSchemeSeed>> genColorScheme;

    explicit Singles(DerivedProviders& d);
};

// Members of a family that nothing watches any more are kept only this many at a time.
constexpr std::size_t kIdleKept = 16;

DerivedProviders::Singles::Singles(DerivedProviders& d)
    : filterGroupsState(
        [&d](const QString& query) {
            auto& groups = d.currentGroupsState();
            return derived<GroupsState>([&groups, query] { return filterGroups(groups.value(), query); }, { &groups });
        },
        kIdleKept)
    , getProxyName(
          [&d](const QString& groupName) {
              auto& selected = d.selectedMap();
              return derived<std::optional<QString>>(
                  [&selected, groupName]() -> std::optional<QString> {
                      const auto it = selected.value().constFind(groupName);
                      if (it == selected.value().cend())
                          return std::nullopt;
                      return *it;
                  },
                  { &selected });
          },
          kIdleKept)
    , getSelectedProxyName(
          [&d](const QString& groupName) {
              auto& stored = d.getProxyName(groupName);
              auto& groups = d._app.groups;
              return derived<std::optional<QString>>(
                  [&stored, &groups, groupName]() -> std::optional<QString> {
                      const std::optional<Group> group = getGroup(groups.value(), groupName);
                      if (!group)
                          return std::nullopt;
                      return getCurrentSelectedName(*group, stored.value().value_or(QString()));
                  },
                  { &stored, &groups });
          },
          kIdleKept)
    , realSelectedProxyState(
          [&d](const QString& proxyName) {
              auto& selected = d.selectedMap();
              auto& groups = d._app.groups;
              return derived<SelectedProxyState>(
                  [&groups, &selected, proxyName] {
                      return computeRealSelectedProxyState(proxyName, groups.value(), selected.value());
                  },
                  { &groups, &selected });
          },
          kIdleKept)
    , realTestUrl(
          [&d](const std::optional<QString>& testUrl) {
              auto& app = d._settings.appSetting;
              return derived<QString>(
                  [&app, testUrl] { return realTestUrlOf(testUrl, app.value().testUrl); }, { &app });
          },
          kIdleKept)
    , getDelay(
          [&d](const DelayKey& key) {
              auto& url = d.realTestUrl(key.testUrl);
              auto& selected = d.realSelectedProxyState(key.proxyName);
              auto& delays = d._app.delayDataSource;
              return derived<std::optional<int>>(
                  [&url, &selected, &delays] { return delayOf(delays.value(), selected.value(), url.value()); },
                  { &url, &selected, &delays });
          },
          kIdleKept)
    , getProxyDesc(
          [&d](const Proxy& proxy) {
              auto& groups = d._app.groups;
              auto& selected = d.selectedMap();
              return derived<QString>(
                  [&groups, &selected, proxy] { return proxyDescOf(proxy, groups.value(), selected.value()); },
                  { &groups, &selected });
          },
          kIdleKept)
    , profile(
          [&d](const std::optional<qint64>& id) {
              auto& profiles = d._database.profiles();
              return derived<std::optional<Profile>>(
                  [&profiles, id] { return getProfile(profiles.value(), id); }, { &profiles });
          },
          kIdleKept)
    , script(
          [&d](const std::optional<qint64>& id) {
              DatabaseSource& database = d._database;
              return std::make_unique<AsyncDerived<std::optional<Script>>>(
                  [&database, id]() -> QCoro::Task<std::optional<Script>> {
                      return
                          [](DatabaseSource& db, std::optional<qint64> scriptId) -> QCoro::Task<std::optional<Script>> {
                              const QList<Script> scripts = co_await db.scripts();
                              co_return getScript(scripts, scriptId);
                          }(database, id);
                  },
                  std::initializer_list<const HolderBase*> { &database.scriptsWatch() });
          },
          kIdleKept)
    , setupState(
          [&d](const std::optional<qint64>& id) {
              auto& profile = d.profile(id);
              auto& dns = *d._s->patchDns;
              auto& overrideDns = d._settings.overrideDns;
              DatabaseSource& database = d._database;
              auto state = std::make_unique<AsyncDerived<SetupState>>(
                  [&profile, &dns, &overrideDns, &database, id] {
                      return computeSetupState(id, profile.value(), dns.value(), overrideDns.value(), database);
                  },
                  std::initializer_list<const HolderBase*> { &profile, &dns, &overrideDns, &database.scriptsWatch() });
              if (id)
                  state->watch(&database.addedRulesWatch(*id));
              return state;
          },
          kIdleKept)
    , genColorScheme(
          [&d](const ColorSchemeKey& key) {
              auto& theme = *d._s->themeSeedSettings;
              const DerivedHooks& hooks = d._hooks;
              return derived<ColorSchemeSeed>(
                  [&theme, &hooks, key] {
                      const auto& [primaryColor, variant] = theme.value();
                      const QColor seed = seedColorOf(key.color, key.ignoreConfig, primaryColor,
                          hooks.dynamicPrimaryColor(key.brightness), hooks.accentColor());
                      return ColorSchemeSeed { seed, key.brightness, variant };
                  },
                  { &theme });
          },
          kIdleKept)
{ }

DerivedProviders::DerivedProviders(
    AppProviders& app, SettingsProviders& settings, DatabaseSource& database, DerivedHooks hooks)
    : _app(app)
    , _settings(settings)
    , _database(database)
    , _hooks(DerivedHooks::withDefaults(std::move(hooks)))
    , _s(std::make_unique<Singles>(*this))
{
    // Selectors that several families share; cheap, so made at once.
    auto& patch = _settings.patchClashConfig;
    _s->patchDns = derived<Dns>([&patch] { return patch.value().dns; }, { &patch });
    _s->mode = derived<Mode>([&patch] { return patch.value().mode; }, { &patch });
    auto& theme = _settings.themeSetting;
    _s->themeSeedSettings = derived<std::pair<std::optional<qint64>, DynamicSchemeVariant>>(
        [&theme] { return std::pair(theme.value().primaryColor, theme.value().schemeVariant); }, { &theme });
}

DerivedProviders::~DerivedProviders() = default;

std::size_t DerivedProviders::familyMemberCount() const
{
    const Singles& s = *_s;
    return s.filterGroupsState.size() + s.getProxyName.size() + s.getSelectedProxyName.size()
        + s.realSelectedProxyState.size() + s.realTestUrl.size() + s.getDelay.size() + s.getProxyDesc.size()
        + s.profile.size() + s.script.size() + s.setupState.size() + s.genColorScheme.size();
}

// layout

Derived<double>& DerivedProviders::contentWidth()
{
    return lazy(_s->contentWidth, [this] {
        return derived<double>(
            [this] { return _app.viewWidth.value() - _app.sideWidth.value(); }, { &_app.viewWidth, &_app.sideWidth });
    });
}

Derived<double>& DerivedProviders::overlayTopOffset()
{
    return lazy(_s->overlayTopOffset, [this] {
        return derived<double>(
            [this] { return 56 + (_app.version.value() > 10 && _app.isMobileView.value() ? kHeaderHeight : 0); },
            { &_app.isMobileView, &_app.version });
    });
}

Derived<int>& DerivedProviders::getProxiesColumns()
{
    return lazy(_s->getProxiesColumns, [this] {
        auto& width = contentWidth();
        return derived<int>(
            [this, &width] { return proxiesColumns(width.value(), _settings.proxiesStyleSetting.value().layout); },
            { &width, &_settings.proxiesStyleSetting });
    });
}

Derived<DashboardState>& DerivedProviders::dashboardState()
{
    return lazy(_s->dashboardState, [this] {
        auto& width = contentWidth();
        return derived<DashboardState>(
            [this, &width] {
                return DashboardState { _settings.appSetting.value().dashboardWidgets, width.value() };
            },
            { &_settings.appSetting, &width });
    });
}

// navigation

Derived<NavigationItemsState>& DerivedProviders::navigationItemsState()
{
    return lazy(_s->navigationItemsState, [this] {
        auto& app = _settings.appSetting;
        auto& profiles = _database.profiles();
        auto& groups = currentGroupsState();
        _s->openLogs = derived<bool>([&app] { return app.value().openLogs; }, { &app });
        _s->hasProfiles = derived<bool>([&profiles] { return !profiles.value().isEmpty(); }, { &profiles });
        _s->hasCurrentGroups = derived<bool>([&groups] { return !groups.value().value.isEmpty(); }, { &groups });
        // The remote configuration is not observable: it is read again whenever a watched
        // input changes.
        return derived<NavigationItemsState>(
            [this] {
                return NavigationItemsState { _hooks.navigationItems(
                    _s->openLogs->value(), hasMoreOf(_hooks.remoteConfig())) };
            },
            { _s->openLogs.get(), _s->hasProfiles.get(), _s->hasCurrentGroups.get(), &_app.init });
    });
}

Derived<NavigationItemsState>& DerivedProviders::currentNavigationItemsState()
{
    return lazy(_s->currentNavigationItemsState, [this] {
        auto& items = navigationItemsState();
        return derived<NavigationItemsState>(
            [this, &items] {
                const auto mode
                    = _app.viewWidth.value() <= 600 ? NavigationItemMode::mobile : NavigationItemMode::desktop;
                return NavigationItemsState { itemsForMode(items.value().value, mode) };
            },
            { &_app.viewWidth, &items });
    });
}

Derived<NavigationState>& DerivedProviders::navigationState()
{
    return lazy(_s->navigationState, [this] {
        auto& items = currentNavigationItemsState();
        return derived<NavigationState>(
            [this, &items] {
                return NavigationState::make(_app.currentPageLabel.value(), items.value().value, _app.viewMode.value(),
                    _settings.appSetting.value().locale);
            },
            { &_app.currentPageLabel, &items, &_app.viewMode, &_settings.appSetting });
    });
}

Derived<MoreToolsSelectorState>& DerivedProviders::moreToolsSelectorState()
{
    return lazy(_s->moreToolsSelectorState, [this] {
        auto& items = navigationItemsState();
        return derived<MoreToolsSelectorState>(
            [this, &items] {
                return MoreToolsSelectorState { moreToolsItems(items.value().value, _app.viewMode.value()) };
            },
            { &_app.viewMode, &items });
    });
}

// run state and managers

Derived<bool>& DerivedProviders::isStart()
{
    return lazy(_s->isStart,
        [this] { return derived<bool>([this] { return _app.runTime.value().has_value(); }, { &_app.runTime }); });
}

Derived<ProxyState>& DerivedProviders::proxyState()
{
    return lazy(_s->proxyState, [this] {
        auto& started = isStart();
        return derived<ProxyState>(
            [this, &started] {
                const NetworkProps& network = _settings.networkSetting.value();
                return ProxyState { started.value(), network.systemProxy, network.bypassDomain,
                    _settings.patchClashConfig.value().mixedPort };
            },
            { &started, &_settings.networkSetting, &_settings.patchClashConfig });
    });
}

Derived<TrayState>& DerivedProviders::trayState()
{
    return lazy(_s->trayState, [this] {
        auto& started = isStart();
        auto& groups = currentGroupsState();
        auto& selected = selectedMap();
        return derived<TrayState>(
            [this, &started, &groups, &selected] {
                const ClashConfig& patch = _settings.patchClashConfig.value();
                const AppSettingProps& app = _settings.appSetting.value();
                TrayState state;
                state.mode = patch.mode;
                state.port = patch.mixedPort;
                state.tunEnable = patch.tun.enable;
                state.autoLaunch = app.autoLaunch;
                state.locale = app.locale;
                state.showTrayTitle = app.showTrayTitle;
                state.systemProxy = _settings.networkSetting.value().systemProxy;
                state.isStart = started.value();
                state.brightness = _app.systemBrightness.value();
                state.groups = groups.value().value;
                state.selectedMap = selected.value();
                return state;
            },
            { &started, &_settings.networkSetting, &_settings.patchClashConfig, &_settings.appSetting, &groups,
                &_app.systemBrightness, &selected });
    });
}

Derived<TrayTitleState>& DerivedProviders::trayTitleState()
{
    return lazy(_s->trayTitleState, [this] {
        return derived<TrayTitleState>(
            [this] { return trayTitleOf(_app.traffics.value().list(), _settings.appSetting.value().showTrayTitle); },
            { &_settings.appSetting, &_app.traffics });
    });
}

Derived<VM2<bool, bool>>& DerivedProviders::autoSetSystemDnsState()
{
    return lazy(_s->autoSetSystemDnsState, [this] {
        return derived<VM2<bool, bool>>(
            [this] {
                return VM2<bool, bool> { _app.runTime.value().has_value() && _app.realTunEnable.value(),
                    _settings.networkSetting.value().autoSetSystemDns };
            },
            { &_app.runTime, &_app.realTunEnable, &_settings.networkSetting });
    });
}

Derived<UpdateParams>& DerivedProviders::updateParams()
{
    return lazy(_s->updateParams, [this] {
        return derived<UpdateParams>(
            [this] {
                return updateParamsOf(_settings.patchClashConfig.value(), _settings.networkSetting.value().routeMode);
            },
            { &_settings.networkSetting, &_settings.patchClashConfig });
    });
}

Derived<VM3<bool, int, ProxiesSortType>>& DerivedProviders::needUpdateGroups()
{
    return lazy(_s->needUpdateGroups, [this] {
        return derived<VM3<bool, int, ProxiesSortType>>(
            [this] {
                return VM3<bool, int, ProxiesSortType> { _app.currentPageLabel.value() == PageLabel::proxies,
                    _app.sortNum.value(), _settings.proxiesStyleSetting.value().sortType };
            },
            { &_app.currentPageLabel, &_app.sortNum, &_settings.proxiesStyleSetting });
    });
}

// groups and proxies

Derived<GroupsState>& DerivedProviders::currentGroupsState()
{
    return lazy(_s->currentGroupsState, [this] {
        auto& mode = *_s->mode;
        return derived<GroupsState>(
            [this, &mode] { return currentGroups(_app.groups.value(), mode.value()); }, { &mode, &_app.groups });
    });
}

Derived<GroupsState>& DerivedProviders::filterGroupsState(const QString& query)
{
    return _s->filterGroupsState(query);
}

Derived<ProxiesTabState>& DerivedProviders::proxiesTabState()
{
    return lazy(_s->proxiesTabState, [this] {
        auto& query = _app.query(QueryTag::proxies);
        auto& groups = currentGroupsState();
        auto& profile = currentProfile();
        auto& columns = getProxiesColumns();
        return derived<ProxiesTabState>(
            [this, &query, &groups, &profile, &columns] {
                ProxiesTabState state;
                state.groups = filterGroups(groups.value(), query.value()).value;
                state.currentGroupName = profile.value() ? profile.value()->currentGroupName : std::nullopt;
                state.proxyCardType = _settings.proxiesStyleSetting.value().cardType;
                state.columns = columns.value();
                return state;
            },
            { &query, &groups, &profile, &_settings.proxiesStyleSetting, &columns });
    });
}

Derived<VM2<QStringList, std::optional<QString>>>& DerivedProviders::proxiesTabControllerState()
{
    return lazy(_s->proxiesTabControllerState, [this] {
        auto& tab = proxiesTabState();
        return derived<VM2<QStringList, std::optional<QString>>>(
            [&tab] {
                QStringList names;
                for (const Group& group : tab.value().groups)
                    names.append(group.name);
                return VM2<QStringList, std::optional<QString>> { names, tab.value().currentGroupName };
            },
            { &tab });
    });
}

Derived<QMap<QString, QString>>& DerivedProviders::selectedMap()
{
    return lazy(_s->selectedMap, [this] {
        auto& profile = currentProfile();
        return derived<QMap<QString, QString>>(
            [&profile] { return profile.value() ? profile.value()->selectedMap : QMap<QString, QString>(); },
            { &profile });
    });
}

Derived<std::optional<QString>>& DerivedProviders::getProxyName(const QString& groupName)
{
    return _s->getProxyName(groupName);
}

Derived<std::optional<QString>>& DerivedProviders::getSelectedProxyName(const QString& groupName)
{
    return _s->getSelectedProxyName(groupName);
}

Derived<SelectedProxyState>& DerivedProviders::realSelectedProxyState(const QString& proxyName)
{
    return _s->realSelectedProxyState(proxyName);
}

Derived<QString>& DerivedProviders::realTestUrl(const std::optional<QString>& testUrl)
{
    return _s->realTestUrl(testUrl);
}

Derived<std::optional<int>>& DerivedProviders::getDelay(const QString& proxyName, const std::optional<QString>& testUrl)
{
    return _s->getDelay(DelayKey { proxyName, testUrl });
}

Derived<QString>& DerivedProviders::getProxyDesc(const Proxy& proxy)
{
    return _s->getProxyDesc(proxy);
}

Derived<QList<MapMarkerData>>& DerivedProviders::mapNodeMarkers()
{
    return lazy(_s->mapNodeMarkers, [this] {
        auto& mode = *_s->mode;
        auto& selected = selectedMap();
        auto& profile = currentProfile();
        return derived<QList<MapMarkerData>>(
            [this, &mode, &selected, &profile] {
                return mapNodeMarkersOf(_app.groups.value(), mode.value(), selected.value(),
                    profile.value() ? profile.value()->currentGroupName : std::nullopt, _hooks.coordinateForProxy);
            },
            { &mode, &_app.groups, &selected, &profile });
    });
}

// profiles and setup

Derived<std::optional<Profile>>& DerivedProviders::currentProfile()
{
    return lazy(_s->currentProfile, [this] {
        auto& profiles = _database.profiles();
        auto& id = _settings.currentProfileId;
        return derived<std::optional<Profile>>(
            [&profiles, &id] { return getProfile(profiles.value(), id.value()); }, { &id, &profiles });
    });
}

Derived<std::optional<Profile>>& DerivedProviders::profile(const std::optional<qint64>& id)
{
    return _s->profile(id);
}

AsyncDerived<std::optional<Script>>& DerivedProviders::script(const std::optional<qint64>& id)
{
    return _s->script(id);
}

AsyncDerived<SetupState>& DerivedProviders::setupState(const std::optional<qint64>& profileId)
{
    return _s->setupState(profileId);
}

Holder<std::optional<SetupState>>& DerivedProviders::currentSetupState()
{
    if (_s->currentSetupState)
        return *_s->currentSetupState;
    _s->currentSetupState = std::make_unique<Holder<std::optional<SetupState>>>();
    auto follow = [this] {
        QObject::disconnect(_s->currentSetupConnection);
        auto& state = setupState(_settings.currentProfileId.value());
        _s->currentSetupConnection = QObject::connect(&state, &HolderBase::changed, _s->currentSetupState.get(),
            [this, &state] { _s->currentSetupState->setValue(state.value()); });
        _s->currentSetupState->setValue(state.value());
    };
    QObject::connect(&_settings.currentProfileId, &HolderBase::changed, _s->currentSetupState.get(), follow);
    follow();
    return *_s->currentSetupState;
}

// colour scheme

Derived<ColorSchemeSeed>& DerivedProviders::genColorScheme(
    Brightness brightness, const std::optional<QColor>& color, bool ignoreConfig)
{
    return _s->genColorScheme(ColorSchemeKey { brightness, color, ignoreConfig });
}

} // namespace karvo
