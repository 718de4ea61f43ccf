#pragma once

// Values computed from the runtime, settings and database state: layout widths, navigation
// items, the groups for the current mode and search, the proxy a group really uses and its
// delay, the states the tray and the managers react to, the inputs that decide whether the
// core must be set up again, and the colour-scheme seed. None is written to; each is
// recomputed when an input changes and tells its watchers only when its value differs.

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "core/core_records.h"
#include "enum/enum.h"
#include "models/common.h"
#include "models/config.h"
#include "models/core_data.h"
#include "models/profile.h"
#include "models/view_state.h"
#include "providers/app_providers.h"
#include "providers/database_source.h"
#include "providers/holder.h"
#include "providers/settings_providers.h"

namespace karvo {

struct MapCoordinate
{
    double latitude = 0;
    double longitude = 0;

    bool operator==(const MapCoordinate&) const = default;
};

struct MapMarkerData
{
    MapCoordinate coordinate;
    bool isSelected = false;

    bool operator==(const MapMarkerData&) const = default;
};

// The two fields of the remote configuration that decide whether the "more" page is offered.
struct RemoteMoreInfo
{
    QString more; // "More"
    QStringList carouselImages; // "Carouselimages" of each "Carousel" entry
};

// How a colour scheme is to be generated; the interface turns it into a palette.
struct ColorSchemeSeed
{
    QColor seed;
    Brightness brightness = Brightness::light;
    DynamicSchemeVariant schemeVariant = DynamicSchemeVariant::content;

    bool operator==(const ColorSchemeSeed&) const = default;
};

// What the derived states need of later parts of the application. Each has a stand-in
// until the real one is plugged in at start-up.
struct DerivedHooks
{
    // The shell's navigation items for (openLogs, hasMore).
    std::function<QList<NavigationItem>(bool openLogs, bool hasMore)> navigationItems;
    // The remote configuration last loaded; none until one was.
    std::function<std::optional<RemoteMoreInfo>()> remoteConfig;
    // Where a proxy's name places it on the map; none when it names no known place. Default:
    // the country and city names the name holds.
    std::function<std::optional<MapCoordinate>(const Proxy& proxy)> coordinateForProxy;
    // The primary colour of the system's dynamic palette for a brightness; none without one.
    std::function<std::optional<QColor>(Brightness)> dynamicPrimaryColor;
    // The platform's accent colour.
    std::function<QColor()> accentColor;

    // Every hook filled, the stand-ins for the empty ones.
    static DerivedHooks withDefaults(DerivedHooks hooks);
};

// The eight pages of the application with the modes they show in; no page builders.
QList<NavigationItem> defaultNavigationItems(bool openLogs, bool hasMore);

// ---- the rules, as plain functions ---------------------------------------------------------

// The groups the mode shows: rule hides hidden groups and "GLOBAL", global shows all, direct none.
QList<Group> groupsForMode(const QList<Group>& groups, Mode mode);
// The same list with every current selection blanked.
QList<Group> blankSelections(QList<Group> groups);
GroupsState currentGroups(const QList<Group>& groups, Mode mode);
GroupsState filterGroups(const GroupsState& groups, const QString& query);
int proxiesColumns(double contentWidth, ProxiesLayout layout);
bool hasMoreOf(const std::optional<RemoteMoreInfo>& remote);
QList<NavigationItem> itemsForMode(const QList<NavigationItem>& items, NavigationItemMode mode);
QList<NavigationItem> moreToolsItems(const QList<NavigationItem>& items, ViewMode viewMode);
TrayTitleState trayTitleOf(const QList<Traffic>& traffics, bool showTrayTitle);
UpdateParams updateParamsOf(const ClashConfig& patch, RouteMode routeMode);
QString realTestUrlOf(const std::optional<QString>& testUrl, const QString& appTestUrl);
std::optional<int> delayOf(const DelayMap& delays, const SelectedProxyState& selected, const QString& realTestUrl);
QString proxyDescOf(const Proxy& proxy, const QList<Group>& groups, const QMap<QString, QString>& selectedMap);
QList<MapMarkerData> mapNodeMarkersOf(const QList<Group>& groups, Mode mode, const QMap<QString, QString>& selectedMap,
    const std::optional<QString>& currentGroupName,
    const std::function<std::optional<MapCoordinate>(const Proxy&)>& coordinateForProxy);
// The seed: the given colour, else the configured primary colour unless ignored, else the
// system palette's primary colour, else the accent colour.
QColor seedColorOf(const std::optional<QColor>& color, bool ignoreConfig, const std::optional<qint64>& primaryColor,
    const std::optional<QColor>& dynamicPrimary, const QColor& accent);

// SetupState of a profile from values read now and lists awaited from the database.
QCoro::Task<SetupState> computeSetupState(std::optional<qint64> profileId, std::optional<Profile> profile, Dns dns,
    bool overrideDns, DatabaseSource& database);

// ---- keys of the families ------------------------------------------------------------------

struct DelayKey
{
    QString proxyName;
    std::optional<QString> testUrl;

    bool operator==(const DelayKey&) const = default;
    bool operator<(const DelayKey& o) const { return std::tie(proxyName, testUrl) < std::tie(o.proxyName, o.testUrl); }
};

struct ColorSchemeKey
{
    Brightness brightness = Brightness::light;
    std::optional<QColor> color;
    bool ignoreConfig = false;

    bool operator==(const ColorSchemeKey&) const = default;
    bool operator<(const ColorSchemeKey& o) const;
};

struct ProxyLess
{
    bool operator()(const Proxy& a, const Proxy& b) const
    {
        return std::tie(a.name, a.type, a.now) < std::tie(b.name, b.type, b.now);
    }
};

// ---- the holders ---------------------------------------------------------------------------

// Each value is built the first time it is asked for, after the values it depends on, and
// then follows its inputs for the life of the container.
class DerivedProviders
{
public:
    DerivedProviders(AppProviders& app, SettingsProviders& settings, DatabaseSource& database, DerivedHooks hooks);
    ~DerivedProviders();
    DerivedProviders(const DerivedProviders&) = delete;
    DerivedProviders& operator=(const DerivedProviders&) = delete;

    // layout
    Derived<double>& contentWidth();
    Derived<double>& overlayTopOffset();
    Derived<int>& getProxiesColumns();
    Derived<DashboardState>& dashboardState();

    // navigation
    Derived<NavigationItemsState>& navigationItemsState();
    Derived<NavigationItemsState>& currentNavigationItemsState();
    Derived<NavigationState>& navigationState();
    Derived<MoreToolsSelectorState>& moreToolsSelectorState();

    // run state and managers
    Derived<bool>& isStart();
    Derived<ProxyState>& proxyState();
    Derived<TrayState>& trayState();
    Derived<TrayTitleState>& trayTitleState();
    Derived<VM2<bool, bool>>& autoSetSystemDnsState();
    Derived<UpdateParams>& updateParams();
    Derived<VM3<bool, int, ProxiesSortType>>& needUpdateGroups();

    // groups and proxies
    Derived<GroupsState>& currentGroupsState();
    Derived<GroupsState>& filterGroupsState(const QString& query);
    Derived<ProxiesTabState>& proxiesTabState();
    Derived<VM2<QStringList, std::optional<QString>>>& proxiesTabControllerState();
    Derived<QMap<QString, QString>>& selectedMap();
    Derived<std::optional<QString>>& getProxyName(const QString& groupName);
    Derived<std::optional<QString>>& getSelectedProxyName(const QString& groupName);
    Derived<SelectedProxyState>& realSelectedProxyState(const QString& proxyName);
    Derived<QString>& realTestUrl(const std::optional<QString>& testUrl);
    Derived<std::optional<int>>& getDelay(
        const QString& proxyName, const std::optional<QString>& testUrl = std::nullopt);
    Derived<QString>& getProxyDesc(const Proxy& proxy);
    Derived<QList<MapMarkerData>>& mapNodeMarkers();

    // profiles and setup
    Derived<std::optional<Profile>>& currentProfile();
    Derived<std::optional<Profile>>& profile(const std::optional<qint64>& id);
    AsyncDerived<std::optional<Script>>& script(const std::optional<qint64>& id);
    AsyncDerived<SetupState>& setupState(const std::optional<qint64>& profileId);
    Holder<std::optional<SetupState>>& currentSetupState();

    // colour scheme
    Derived<ColorSchemeSeed>& genColorScheme(
        Brightness brightness, const std::optional<QColor>& color = std::nullopt, bool ignoreConfig = false);

    // How many keyed members the families hold now, watched or not.
    std::size_t familyMemberCount() const;

private:
    struct Singles;

    AppProviders& _app;
    SettingsProviders& _settings;
    DatabaseSource& _database;
    DerivedHooks _hooks;
    std::unique_ptr<Singles> _s;
};

} // namespace karvo
