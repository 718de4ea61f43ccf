#pragma once

// Records that travel between the state holders, the background jobs and the views. Equality
// is what matters for most of them: a holder that produces an equal record notifies nobody,
// so the tray, the managers and the views rebuild only when something they show changed.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QDebug>
#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include "common/fixed_list.h"
#include "common/json_fwd.h"
#include "enum/enum.h"
#include "models/clash_config.h"
#include "models/codecs.h"
#include "models/common.h"
#include "models/core_data.h"
#include "models/profile.h"
#include "models/rule.h"

class QWidget;

namespace karvo {

// The platform's light or dark appearance.
enum class Brightness { dark, light };

// ---- job inputs and the migration result ---------------------------------------------------

// What decides whether the core must be set up again for the current profile.
struct SetupState
{
    std::optional<qint64> profileId;
    std::optional<qint64> profileLastUpdateDate; // ms since the epoch; none when never updated
    OverwriteType overwriteType = OverwriteType::standard;
    QList<Rule> addedRules;
    std::optional<Script> script;
    bool overrideDns = false;
    Dns dns;

    bool operator==(const SetupState&) const = default;
};

// SetupStateExt.needSetup: whether going from `previous` (the state the core was last set up
// with) to `state` changes what the core must load.
bool needSetup(const SetupState& state, const std::optional<SetupState>& previous);

// The input of the final configuration builder.
struct MakeRealProfileState
{
    QString profilesPath;
    qint64 profileId = 0;
    json::Value rawConfig = json::Value::object(); // as the core parsed it, after the override script
    ClashConfig realPatchConfig;
    bool overrideDns = false;
    bool appendSystemDns = false;
    QList<Rule> addedRules;
    QString defaultUA;

    bool operator==(const MakeRealProfileState&) const = default;
};

// Following a group's selection through nested groups.
struct SelectedProxyState
{
    QString proxyName;
    bool group = false;
    std::optional<QString> testUrl;

    bool operator==(const SelectedProxyState&) const = default;
};

// What the storage migration hands to start-up.
struct MigrationData
{
    std::optional<json::Value> configMap;
    QList<Rule> rules;
    QList<Script> scripts;
    QList<Profile> profiles;
    QList<ProfileRuleLink> links;

    bool operator==(const MigrationData&) const = default;
};

// ---- derived states ----------------------------------------------------------------------

struct TrayState
{
    Mode mode = Mode::rule;
    int port = 0; // the mixed port
    bool autoLaunch = false;
    bool systemProxy = false;
    bool tunEnable = false;
    bool isStart = false;
    std::optional<QString> locale;
    std::optional<Brightness> brightness;
    QList<Group> groups;
    QMap<QString, QString> selectedMap;
    bool showTrayTitle = false;

    bool operator==(const TrayState&) const = default;
};

struct TrayTitleState
{
    Traffic traffic; // the latest sample
    bool showTrayTitle = false;

    bool operator==(const TrayTitleState&) const = default;
};

struct ProxyState
{
    bool isStart = false;
    bool systemProxy = false;
    QStringList bassDomain; // the bypass domains
    int port = 0; // the mixed port

    bool operator==(const ProxyState&) const = default;
};

struct NavigationState
{
    PageLabel pageLabel = PageLabel::dashboard;
    QList<NavigationItem> navigationItems;
    ViewMode viewMode = ViewMode::mobile;
    std::optional<QString> locale;
    int currentIndex = 0;

    // currentIndex is the last position of the page in the items, 0 when it is not there.
    static NavigationState make(PageLabel pageLabel, QList<NavigationItem> navigationItems, ViewMode viewMode,
        std::optional<QString> locale);

    bool operator==(const NavigationState&) const = default;
};

struct NavigationItemsState
{
    QList<NavigationItem> value;

    bool operator==(const NavigationItemsState&) const = default;
};

struct MoreToolsSelectorState
{
    QList<NavigationItem> navigationItems;

    bool operator==(const MoreToolsSelectorState&) const = default;
};

struct GroupsState
{
    QList<Group> value;

    bool operator==(const GroupsState&) const = default;
};

struct ProxiesTabState
{
    QList<Group> groups;
    std::optional<QString> currentGroupName;
    ProxyCardType proxyCardType = ProxyCardType::expand;
    int columns = 0;

    bool operator==(const ProxiesTabState&) const = default;
};

struct DashboardState
{
    QList<DashboardWidget> dashboardWidgets;
    double contentWidth = 0;

    bool operator==(const DashboardState&) const = default;
};

struct NetworkDetectionState
{
    bool isLoading = true;
    std::optional<json::Value> ipInfo;

    bool operator==(const NetworkDetectionState&) const = default;
};

// ---- interface states --------------------------------------------------------------------

// One transient notification. Actions compare by identity.
struct CommonMessage
{
    // The button beside the text: its label and what pressing it does.
    struct Action
    {
        QString label;
        std::function<void()> onPressed;
    };

    QString id;
    QString text;
    std::chrono::milliseconds duration { 3000 };
    std::shared_ptr<const Action> actionState;

    // A notification with a fresh random id, shown for 3 s.
    static CommonMessage make(const QString& text);

    bool operator==(const CommonMessage&) const = default;
};

// The search field of the logs, connections and requests pages. The handler compares by identity.
struct AppBarSearchState
{
    using OnSearch = std::function<void(const QString& query)>;

    std::shared_ptr<const OnSearch> onSearch;
    bool autoAddSearch = true;
    std::optional<QString> query;

    bool operator==(const AppBarSearchState&) const = default;
};

// Interface elements compare by identity.
struct AppBarState
{
    QList<QWidget*> actions;
    std::optional<AppBarSearchState> searchState;
    QWidget* editState = nullptr; // never set by the application

    bool operator==(const AppBarState&) const = default;
};

// ---- tuples ------------------------------------------------------------------------------

// Several values combined into one comparable value for a selector.
template <typename A, typename B>
struct VM2
{
    A a;
    B b;
    bool operator==(const VM2&) const = default;
};

template <typename A, typename B, typename C>
struct VM3
{
    A a;
    B b;
    C c;
    bool operator==(const VM3&) const = default;
};

template <typename A, typename B, typename C, typename D>
struct VM4
{
    A a;
    B b;
    C c;
    D d;
    bool operator==(const VM4&) const = default;
};

template <typename A, typename B, typename C, typename D, typename E>
struct VM5
{
    A a;
    B b;
    C c;
    D d;
    E e;
    bool operator==(const VM5&) const = default;
};

template <typename A, typename B>
QDebug operator<<(QDebug debug, const VM2<A, B>& v)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "VM2<" << ResultTypeName<A>::get() << ", " << ResultTypeName<B>::get() << ">(a: " << v.a
                    << ", b: " << v.b << ')';
    return debug;
}

template <typename A, typename B, typename C>
QDebug operator<<(QDebug debug, const VM3<A, B, C>& v)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "VM3<" << ResultTypeName<A>::get() << ", " << ResultTypeName<B>::get() << ", "
                    << ResultTypeName<C>::get() << ">(a: " << v.a << ", b: " << v.b << ", c: " << v.c << ')';
    return debug;
}

template <typename A, typename B, typename C, typename D>
QDebug operator<<(QDebug debug, const VM4<A, B, C, D>& v)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "VM4<" << ResultTypeName<A>::get() << ", " << ResultTypeName<B>::get() << ", "
                    << ResultTypeName<C>::get() << ", " << ResultTypeName<D>::get() << ">(a: " << v.a << ", b: " << v.b
                    << ", c: " << v.c << ", d: " << v.d << ')';
    return debug;
}

template <typename A, typename B, typename C, typename D, typename E>
QDebug operator<<(QDebug debug, const VM5<A, B, C, D, E>& v)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "VM5<" << ResultTypeName<A>::get() << ", " << ResultTypeName<B>::get() << ", "
                    << ResultTypeName<C>::get() << ", " << ResultTypeName<D>::get() << ", " << ResultTypeName<E>::get()
                    << ">(a: " << v.a << ", b: " << v.b << ", c: " << v.c << ", d: " << v.d << ", e: " << v.e << ')';
    return debug;
}

// ---- the start-up runtime record -----------------------------------------------------------

// Installed packages; only Android lists them, so on this platform the list stays empty.
struct Package
{
    QString packageName;
    QString label;

    bool operator==(const Package&) const = default;
};

using DelayMap = QMap<QString, QMap<QString, std::optional<int>>>; // test URL -> proxy -> delay

// Built once at start-up; it seeds the runtime holders and is not kept up to date.
struct AppState
{
    bool isInit = false;
    bool backBlock = false;
    PageLabel pageLabel = PageLabel::dashboard;
    QList<Package> packages;
    int sortNum = 0;
    QSize viewSize { 0, 0 };
    double sideWidth = 0.0;
    DelayMap delayMap;
    QList<Group> groups;
    std::optional<Brightness> brightness;
    std::optional<qint64> runTime;
    std::optional<QString> localIp;
    FixedList<TrackerInfo> requests { 1000 };
    int version = 0; // the macOS major version
    FixedList<Log> logs { 1000 };
    FixedList<Traffic> traffics { 30 };
    Traffic totalTraffic;
    bool realTunEnable = false;
    bool loading = false;
    CoreStatus coreStatus = CoreStatus::connecting;

    // Bounded lists compare by their items and bounds.
    bool operator==(const AppState& other) const;
};

} // namespace karvo

template <>
struct karvo::EnumTable<karvo::Brightness>
{
    static constexpr std::string_view name = "Brightness";
    static constexpr std::array<EnumEntry<karvo::Brightness>, 2> entries { { { karvo::Brightness::dark, "dark" },
        { karvo::Brightness::light, "light" } } };
};

KARVO_JSON_TYPE(karvo, SetupState)
KARVO_JSON_TYPE(karvo, MakeRealProfileState)
KARVO_JSON_TYPE(karvo, SelectedProxyState)
KARVO_JSON_TYPE(karvo, MigrationData)
KARVO_JSON_TYPE(karvo, TrayState)
KARVO_JSON_TYPE(karvo, TrayTitleState)
KARVO_JSON_TYPE(karvo, ProxyState)
KARVO_JSON_TYPE(karvo, GroupsState)
KARVO_JSON_TYPE(karvo, ProxiesTabState)
KARVO_JSON_TYPE(karvo, DashboardState)
KARVO_JSON_TYPE(karvo, NetworkDetectionState)
