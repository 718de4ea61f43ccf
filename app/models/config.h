#pragma once

// The settings document: everything the user sets apart from profiles, scripts and rules,
// stored as one JSON document under the preference key "config".

#include <optional>

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "common/json_fwd.h"
#include "enum/enum.h"
#include "models/clash_config.h"
#include "models/codecs.h"
#include "models/common.h"

namespace karvo {

// The platform's theme mode and dynamic colour-scheme variant.
enum class ThemeMode
{
    system,
    light,
    dark
};
enum class DynamicSchemeVariant
{
    tonalSpot,
    fidelity,
    monochrome,
    neutral,
    vibrant,
    expressive,
    content,
    rainbow,
    fruitSalad
};

template <> struct EnumTable<ThemeMode>
{
    static constexpr std::string_view name = "ThemeMode";
    static constexpr std::array<EnumEntry<ThemeMode>, 3> entries { { { ThemeMode::system, "system" },
        { ThemeMode::light, "light" }, { ThemeMode::dark, "dark" } } };
};

template <> struct EnumTable<DynamicSchemeVariant>
{
    static constexpr std::string_view name = "DynamicSchemeVariant";
    static constexpr std::array<EnumEntry<DynamicSchemeVariant>, 9> entries {
        { { DynamicSchemeVariant::tonalSpot, "tonalSpot" }, { DynamicSchemeVariant::fidelity, "fidelity" },
            { DynamicSchemeVariant::monochrome, "monochrome" }, { DynamicSchemeVariant::neutral, "neutral" },
            { DynamicSchemeVariant::vibrant, "vibrant" }, { DynamicSchemeVariant::expressive, "expressive" },
            { DynamicSchemeVariant::content, "content" }, { DynamicSchemeVariant::rainbow, "rainbow" },
            { DynamicSchemeVariant::fruitSalad, "fruitSalad" } }
    };
};

QList<DashboardWidget> defaultDashboardWidgets();

struct AppSettingProps
{
    std::optional<QString> locale; // such as "zh_CN"; none follows the system language
    QList<DashboardWidget> dashboardWidgets = defaultDashboardWidgets();
    bool onlyStatisticsProxy = false;
    bool autoLaunch = false;
    bool silentLaunch = false;
    bool autoRun = false;
    bool openLogs = false;
    bool closeConnections = true;
    QString testUrl = QStringLiteral("https://www.gstatic.com/generate_204");
    bool isAnimateToPage = true;
    bool autoCheckUpdate = true;
    bool disclaimerAccepted = false;
    bool crashlyticsTip = false;
    bool crashlytics = false;
    bool minimizeOnExit = true;
    bool hidden = false;
    bool developerMode = false;
    RestoreStrategy restoreStrategy = RestoreStrategy::compatible;
    bool showTrayTitle = false;

    bool operator==(const AppSettingProps&) const = default;
};

QStringList defaultBypassDomain();

struct NetworkProps
{
    bool systemProxy = true;
    QStringList bypassDomain = defaultBypassDomain();
    RouteMode routeMode = RouteMode::config;
    bool autoSetSystemDns = true;
    bool appendSystemDns = false;

    bool operator==(const NetworkProps&) const = default;
};

struct AccessControlProps
{
    bool enable = false;
    AccessControlMode mode = AccessControlMode::rejectSelected;
    QStringList acceptList;
    QStringList rejectList;
    AccessSortType sort = AccessSortType::none;
    bool isFilterSystemApp = true;
    bool isFilterNonInternetApp = true;

    bool operator==(const AccessControlProps&) const = default;
};

struct VpnProps
{
    bool enable = true;
    bool systemProxy = true;
    bool ipv6 = true;
    bool allowBypass = true;
    bool dnsHijacking = false;
    AccessControlProps accessControlProps;

    bool operator==(const VpnProps&) const = default;
};

struct TextScale
{
    bool enable = false;
    double scale = 1.0;

    bool operator==(const TextScale&) const = default;
};

// The seed colour of a fresh installation and of a platform that gives no accent colour; the
// sixth colour of the default palette.
inline constexpr qint64 defaultPrimaryColor = 0xFF1976D2;

QList<qint64> defaultPrimaryColors();

struct ThemeProps
{
    std::optional<qint64> primaryColor; // 32-bit ARGB
    QList<qint64> primaryColors = defaultPrimaryColors();
    ThemeMode themeMode = ThemeMode::system;
    DynamicSchemeVariant schemeVariant = DynamicSchemeVariant::content;
    bool pureBlack = false;
    TextScale textScale;

    bool operator==(const ThemeProps&) const = default;
};

// The theme of a fresh installation; unlike a stored section without a colour, it has one.
const ThemeProps& defaultThemeProps();

struct ProxiesStyleProps
{
    ProxiesType type = ProxiesType::tab;
    ProxiesSortType sortType = ProxiesSortType::none;
    ProxiesLayout layout = ProxiesLayout::standard;
    ProxiesIconStyle iconStyle = ProxiesIconStyle::standard;
    ProxyCardType cardType = ProxyCardType::expand;

    bool operator==(const ProxiesStyleProps&) const = default;
};

// The saved geometry of the main window, in logical pixels.
struct WindowProps
{
    double width = 0;
    double height = 0;
    std::optional<double> top;
    std::optional<double> left;

    bool operator==(const WindowProps&) const = default;
};

// The size to open the window with: the stored one, or 680 by 580 while none is stored.
QSizeF windowSize(const WindowProps& props);

struct Config
{
    std::optional<qint64> currentProfileId;
    bool overrideDns = false; // the patch's DNS section replaces the profile's
    AppSettingProps appSettingProps;
    std::optional<DAVProps> davProps;
    NetworkProps networkProps;
    VpnProps vpnProps;
    ThemeProps themeProps = defaultThemeProps();
    ProxiesStyleProps proxiesStyleProps;
    WindowProps windowProps;
    ClashConfig patchClashConfig;
    // The host names campus network mode put into the patch's hosts, so that turning it off
    // removes those and leaves the user's own entries.
    std::optional<QStringList> campusHostKeys;

    bool operator==(const Config&) const = default;

    // The stored document, or all defaults for null or anything that is not an object.
    // Throws ReadError for a value of the wrong type or an unknown enumeration text.
    static Config realFromJson(const json::Json& document);
};

// The stored widget list; the default four when it is null or names anything unknown.
QList<DashboardWidget> dashboardWidgetsSafeFormJson(const json::Json& list);

// Flags and counts whose server form varies: booleans give 1 or 0, integers are kept, text
// is parsed as a decimal integer; anything else, or text that does not parse, gives 0.
struct BoolToIntConverter
{
    static qint64 fromJson(const json::Json& value);
    static json::Json toJson(qint64 value);
};

} // namespace karvo

KARVO_JSON_TYPE(karvo, AppSettingProps)
KARVO_JSON_TYPE(karvo, NetworkProps)
KARVO_JSON_TYPE(karvo, AccessControlProps)
KARVO_JSON_TYPE(karvo, VpnProps)
KARVO_JSON_TYPE(karvo, TextScale)
KARVO_JSON_TYPE(karvo, ThemeProps)
KARVO_JSON_TYPE(karvo, ProxiesStyleProps)
KARVO_JSON_TYPE(karvo, WindowProps)
KARVO_JSON_TYPE(karvo, Config)
