#include "ui/widgets/color_ext.h"

#include <algorithm>
#include <cmath>

#include "ui/theme/fixed_colors.h"

using namespace Qt::StringLiterals;

namespace karvo {

QString cssColor(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return color;
}

QColor lerpColor(const QColor& a, const QColor& b, double t)
{
    const auto mix = [t](float x, float y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(
        mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

double relativeLuminance(const QColor& color)
{
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace ColorExtension {

QColor withAlphaOf(const QColor& color, int alpha)
{
    QColor opaque = color;
    opaque.setAlpha(255);
    return withOpacity(opaque, alpha / 255.0);
}

QColor darken(const QColor& color, int amount)
{
    if (amount <= 0)
        return color;
    if (amount > 100)
        return fixedColors::black;
    const QColor hsl = color.toHsl();
    const double lightness = std::clamp(hsl.lightnessF() - amount / 100.0, 0.0, 1.0);
    QColor result = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness), hsl.alphaF());
    return result.toRgb();
}

QColor blendDarken(const QColor& color, bool isDarkTheme, double factor)
{
    return lerpColor(color, isDarkTheme ? fixedColors::white : fixedColors::black, factor);
}

QString hex(const QColor& color)
{
    return u"#%1%2%3"_s.arg(color.red(), 2, 16, QChar(u'0'))
        .arg(color.green(), 2, 16, QChar(u'0'))
        .arg(color.blue(), 2, 16, QChar(u'0'))
        .toUpper();
}

} // namespace ColorExtension

namespace TextStyleExtension {

TextStyle toLight(TextStyle style)
{
    if (style.color)
        style.color = ColorExtension::opacity80(*style.color);
    return style;
}

TextStyle toLighter(TextStyle style)
{
    if (style.color)
        style.color = ColorExtension::opacity60(*style.color);
    return style;
}

TextStyle toBold(TextStyle style)
{
    style.font.setWeight(QFont::Bold);
    return style;
}

TextStyle toJetBrainsMono(TextStyle style)
{
    style.font.setFamily(u"JetBrainsMono"_s);
    return style;
}

TextStyle adjustSize(TextStyle style, double n)
{
    // The theme's fonts are sized in pixels; a point-sized font reports no pixel size.
    if (style.font.pixelSize() > 0)
        style.font.setPixelSize(std::max(1, int(std::lround(style.font.pixelSize() + n))));
    else
        style.font.setPointSizeF(style.font.pointSizeF() + n);
    return style;
}

} // namespace TextStyleExtension

CommonTheme::CommonTheme(QColor primaryContainer, QColor secondaryContainer, bool isDark, double textScale)
    : _primaryContainer(primaryContainer)
    , _secondaryContainer(secondaryContainer)
    , _isDark(isDark)
    , _textScale(textScale)
{ }

QColor CommonTheme::cached(const QString& name, const QColor& base, double factor)
{
    auto it = _colors.find(name);
    if (it == _colors.end())
        it = _colors.emplace(name, ColorExtension::blendDarken(base, _isDark, factor)).first;
    return it->second;
}

QColor CommonTheme::darken2SecondaryContainer()
{
    return cached(u"darken2SecondaryContainer"_s, _secondaryContainer, 0.2);
}

QColor CommonTheme::darken3PrimaryContainer()
{
    return cached(u"darken3PrimaryContainer"_s, _primaryContainer, 0.3);
}

} // namespace karvo
