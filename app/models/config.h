#pragma once

// The settings document: everything the user sets apart from profiles, scripts and rules,
// stored as one JSON document under the preference key "config".

#include <optional>

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "common/json.h"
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
    static json::Json toJson(qint64 value) { return value; }
};

} // namespace karvo

namespace karvo::json {

template <> struct Fields<karvo::AppSettingProps>
{
    using T = karvo::AppSettingProps;
    static constexpr std::string_view name = "AppSettingProps";
    static constexpr auto list = std::make_tuple(field("locale", &T::locale),
        field("dashboardWidgets", &T::dashboardWidgets, DefaultOnError), // see its codec
        field("onlyStatisticsProxy", &T::onlyStatisticsProxy), field("autoLaunch", &T::autoLaunch),
        field("silentLaunch", &T::silentLaunch), field("autoRun", &T::autoRun), field("openLogs", &T::openLogs),
        field("closeConnections", &T::closeConnections), field("testUrl", &T::testUrl),
        field("isAnimateToPage", &T::isAnimateToPage), field("autoCheckUpdate", &T::autoCheckUpdate),
        field("disclaimerAccepted", &T::disclaimerAccepted), field("crashlyticsTip", &T::crashlyticsTip),
        field("crashlytics", &T::crashlytics), field("minimizeOnExit", &T::minimizeOnExit), field("hidden", &T::hidden),
        field("developerMode", &T::developerMode), field("restoreStrategy", &T::restoreStrategy),
        field("showTrayTitle", &T::showTrayTitle));
};

template <> struct Fields<karvo::NetworkProps>
{
    using T = karvo::NetworkProps;
    static constexpr std::string_view name = "NetworkProps";
    static constexpr auto list = std::make_tuple(field("systemProxy", &T::systemProxy),
        field("bypassDomain", &T::bypassDomain), field("routeMode", &T::routeMode),
        field("autoSetSystemDns", &T::autoSetSystemDns), field("appendSystemDns", &T::appendSystemDns));
};

template <> struct Fields<karvo::AccessControlProps>
{
    using T = karvo::AccessControlProps;
    static constexpr std::string_view name = "AccessControlProps";
    static constexpr auto list = std::make_tuple(field("enable", &T::enable), field("mode", &T::mode),
        field("acceptList", &T::acceptList), field("rejectList", &T::rejectList), field("sort", &T::sort),
        field("isFilterSystemApp", &T::isFilterSystemApp), field("isFilterNonInternetApp", &T::isFilterNonInternetApp));
};

template <> struct Fields<karvo::VpnProps>
{
    using T = karvo::VpnProps;
    static constexpr std::string_view name = "VpnProps";
    static constexpr auto list = std::make_tuple(field("enable", &T::enable), field("systemProxy", &T::systemProxy),
        field("ipv6", &T::ipv6), field("allowBypass", &T::allowBypass), field("dnsHijacking", &T::dnsHijacking),
        field("accessControlProps", &T::accessControlProps));
};

template <> struct Fields<karvo::TextScale>
{
    using T = karvo::TextScale;
    static constexpr std::string_view name = "TextScale";
    static constexpr auto list = std::make_tuple(field("enable", &T::enable), field("scale", &T::scale));
};

template <> struct Fields<karvo::ThemeProps>
{
    using T = karvo::ThemeProps;
    static constexpr std::string_view name = "ThemeProps";
    static constexpr auto list
        = std::make_tuple(field("primaryColor", &T::primaryColor), field("primaryColors", &T::primaryColors),
            field("themeMode", &T::themeMode), field("schemeVariant", &T::schemeVariant),
            field("pureBlack", &T::pureBlack), field("textScale", &T::textScale));
};

template <> struct Fields<karvo::ProxiesStyleProps>
{
    using T = karvo::ProxiesStyleProps;
    static constexpr std::string_view name = "ProxiesStyleProps";
    static constexpr auto list = std::make_tuple(field("type", &T::type), field("sortType", &T::sortType),
        field("layout", &T::layout), field("iconStyle", &T::iconStyle), field("cardType", &T::cardType));
};

template <> struct Fields<karvo::WindowProps>
{
    using T = karvo::WindowProps;
    static constexpr std::string_view name = "WindowProps";
    static constexpr auto list = std::make_tuple(
        field("width", &T::width), field("height", &T::height), field("top", &T::top), field("left", &T::left));
};

template <> struct Fields<karvo::Config>
{
    using T = karvo::Config;
    static constexpr std::string_view name = "Config";
    static constexpr auto list = std::make_tuple(field("currentProfileId", &T::currentProfileId),
        field("overrideDns", &T::overrideDns), field("appSettingProps", &T::appSettingProps),
        field("davProps", &T::davProps), field("networkProps", &T::networkProps), field("vpnProps", &T::vpnProps),
        field("themeProps", &T::themeProps), field("proxiesStyleProps", &T::proxiesStyleProps),
        field("windowProps", &T::windowProps), field("patchClashConfig", &T::patchClashConfig),
        field("campusHostKeys", &T::campusHostKeys, OmitIfNull | DefaultOnError));
};

// A bad dashboard widget list falls back to the default widgets; a value that is not an
// array at all is still an error.
template <> struct Codec<karvo::AppSettingProps>
{
    static void read(const Json& j, karvo::AppSettingProps& out, ReadContext& c);
    static Json write(const karvo::AppSettingProps& v) { return WholeNumberCodec<karvo::AppSettingProps>::write(v); }
};

// A theme that cannot be read gives the default theme as a whole; colours written as
// fractions keep their integer part.
template <> struct Codec<karvo::ThemeProps>
{
    static void read(const Json& j, karvo::ThemeProps& out, ReadContext& c);
    static Json write(const karvo::ThemeProps& v) { return WholeNumberCodec<karvo::ThemeProps>::write(v); }
};

template <> struct Codec<karvo::Config> : WholeNumberCodec<karvo::Config>
{
};

// The text form of the document, with the backup password masked so that it never reaches a log.
QString describe(const karvo::Config& config);

} // namespace karvo::json

QDebug operator<<(QDebug debug, const karvo::Config& config);
