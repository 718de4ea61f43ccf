#include "models/config.h"

#include <cmath>

#include "common/json.h"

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

} // namespace karvo::json

// A bad dashboard widget list falls back to the default widgets; a value that is not an
// array at all is still an error (the reader is below).
KARVO_JSON_TYPE_WRITE(karvo, AppSettingProps, WholeNumberCodec<karvo::AppSettingProps>)
KARVO_JSON_TYPE_TEXT(karvo, AppSettingProps)
KARVO_JSON_TYPE_CODEC(karvo, NetworkProps, FieldTableCodec<karvo::NetworkProps>)
KARVO_JSON_TYPE_CODEC(karvo, AccessControlProps, FieldTableCodec<karvo::AccessControlProps>)
KARVO_JSON_TYPE_CODEC(karvo, VpnProps, FieldTableCodec<karvo::VpnProps>)
KARVO_JSON_TYPE_CODEC(karvo, TextScale, FieldTableCodec<karvo::TextScale>)
// A theme that cannot be read gives the default theme as a whole; colours written as
// fractions keep their integer part (the reader is below).
KARVO_JSON_TYPE_WRITE(karvo, ThemeProps, WholeNumberCodec<karvo::ThemeProps>)
KARVO_JSON_TYPE_TEXT(karvo, ThemeProps)
KARVO_JSON_TYPE_CODEC(karvo, ProxiesStyleProps, FieldTableCodec<karvo::ProxiesStyleProps>)
KARVO_JSON_TYPE_CODEC(karvo, WindowProps, FieldTableCodec<karvo::WindowProps>)
// The text form of the document masks the backup password, so that it never reaches a log (below).
KARVO_JSON_TYPE_READ(karvo, Config, WholeNumberCodec<karvo::Config>)
KARVO_JSON_TYPE_WRITE(karvo, Config, WholeNumberCodec<karvo::Config>)
static_assert(karvo::json::Fields<karvo::Config>::name == karvo::json::TypeName<karvo::Config>::name);

namespace karvo {

QList<DashboardWidget> defaultDashboardWidgets()
{
    return { DashboardWidget::outboundMode, DashboardWidget::trafficUsage, DashboardWidget::systemProxyButton,
        DashboardWidget::tunButton };
}

QStringList defaultBypassDomain()
{
    return {
        QStringLiteral("*zhihu.com"),
        QStringLiteral("*zhimg.com"),
        QStringLiteral("*jd.com"),
        QStringLiteral("100ime-iat-api.xfyun.cn"),
        QStringLiteral("*360buyimg.com"),
        QStringLiteral("localhost"),
        QStringLiteral("*.local"),
        QStringLiteral("127.*"),
        QStringLiteral("10.*"),
        QStringLiteral("172.16.*"),
        QStringLiteral("172.17.*"),
        QStringLiteral("172.18.*"),
        QStringLiteral("172.19.*"),
        QStringLiteral("172.2*"),
        QStringLiteral("172.30.*"),
        QStringLiteral("172.31.*"),
        QStringLiteral("192.168.*"),
    };
}

QList<qint64> defaultPrimaryColors()
{
    return { 0xFF795548, 0xFFD8C0C3, 0xFFFFFF00, 0xFFBBC9CC, 0xFFABD397, defaultPrimaryColor, 0xFF665390 };
}

const ThemeProps& defaultThemeProps()
{
    static const ThemeProps props = [] {
        ThemeProps theme;
        theme.primaryColor = defaultPrimaryColor;
        return theme;
    }();
    return props;
}

QSizeF windowSize(const WindowProps& props)
{
    if (props.width <= 0 || props.height <= 0)
        return QSizeF(680, 580);
    return QSizeF(props.width, props.height);
}

Config Config::realFromJson(const json::Json& document)
{
    if (!document.is_object())
        return Config {};
    return json::fromJson<Config>(document);
}

QList<DashboardWidget> dashboardWidgetsSafeFormJson(const json::Json& list)
{
    if (!list.is_array())
        return defaultDashboardWidgets();
    QList<DashboardWidget> widgets;
    for (const json::Json& element : list) {
        const std::optional<DashboardWidget> widget
            = element.is_string() ? enumFromText<DashboardWidget>(element.get_ref<const std::string&>()) : std::nullopt;
        if (!widget)
            return defaultDashboardWidgets();
        widgets.append(*widget);
    }
    return widgets;
}

json::Json BoolToIntConverter::toJson(qint64 value)
{
    return value;
}

qint64 BoolToIntConverter::fromJson(const json::Json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer())
        return json::int64Value(value).value_or(0);
    if (value.is_string()) {
        bool ok = false;
        const qint64 number = json::qstr(value.get_ref<const std::string&>()).toLongLong(&ok);
        return ok ? number : 0;
    }
    return 0;
}

} // namespace karvo

namespace karvo::json {

void Codec<karvo::AppSettingProps>::read(const Json& j, karvo::AppSettingProps& out, ReadContext& c)
{
    const auto widgets = j.is_object() ? j.find("dashboardWidgets") : j.end();
    const bool hasWidgets = j.is_object() && widgets != j.end() && !widgets->is_null();
    if (hasWidgets && !widgets->is_array()) {
        ReadContext::Scope scope(c, "dashboardWidgets");
        c.fail(QStringLiteral("expected an array, got ") + typeName(*widgets));
    }
    WholeNumberCodec<karvo::AppSettingProps>::read(j, out, c);
    out.dashboardWidgets
        = hasWidgets ? karvo::dashboardWidgetsSafeFormJson(*widgets) : karvo::defaultDashboardWidgets();
}

void Codec<karvo::ThemeProps>::read(const Json& j, karvo::ThemeProps& out, ReadContext& c)
{
    if (!j.is_object())
        c.fail(QStringLiteral("expected an object, got ") + typeName(j));
    // The colour list's elements are whole numbers that may arrive as fractions.
    const Json* source = &j;
    Json truncated;
    const auto colors = j.find("primaryColors");
    if (colors != j.end() && colors->is_array()) {
        for (size_t i = 0; i < colors->size(); ++i) {
            const Json& color = (*colors)[i];
            if (!color.is_number_float() || !std::isfinite(color.get<double>())
                || std::abs(color.get<double>()) >= 9.2e18)
                continue;
            if (source == &j) {
                truncated = j;
                source = &truncated;
            }
            truncated["primaryColors"][i] = qint64(std::trunc(color.get<double>()));
        }
    }
    const Strictness saved = c.strictness;
    try {
        karvo::ThemeProps theme; // a stored section without a colour has none
        WholeNumberCodec<karvo::ThemeProps>::read(*source, theme, c);
        out = std::move(theme);
    } catch (const ReadError&) {
        c.strictness = saved;
        out = karvo::defaultThemeProps();
    }
}

QString describe(const karvo::Config& config)
{
    karvo::Config shown = config;
    if (shown.davProps && !shown.davProps->password.isEmpty())
        shown.davProps->password = QStringLiteral("****");
    return describeFields(shown);
}

} // namespace karvo::json

QDebug karvo::operator<<(QDebug debug, const Config& config)
{
    return json::debugText(debug, json::describe(config));
}
