#include "models/config.h"

#include <cmath>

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
    return { 0xFF795548, 0xFFD8C0C3, 0xFFFFFF00, 0xFFBBC9CC, 0xFFABD397, 0xFF1976D2, 0xFF665390 };
}

const ThemeProps& defaultThemeProps()
{
    static const ThemeProps props = [] {
        ThemeProps theme;
        theme.primaryColor = 0xFF1976D2;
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

qint64 BoolToIntConverter::fromJson(const json::Json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const quint64 number = value.get<quint64>();
        return std::in_range<qint64>(number) ? qint64(number) : 0;
    }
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
    return describe<karvo::Config>(shown);
}

} // namespace karvo::json

QDebug operator<<(QDebug debug, const karvo::Config& config)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << karvo::json::describe(config);
    return debug;
}
