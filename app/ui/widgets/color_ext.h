#pragma once

#include <map>
#include <optional>

#include <QColor>
#include <QFont>
#include <QString>

#include "ui/theme/fixed_colors.h"

namespace karvo {

// The colour with its opacity scaled by `opacity` (0 to 1): the one way the interface makes a
// colour translucent. Theme colours are opaque, so this is their opacity outright.
QColor withOpacity(QColor color, double opacity);

// The colour as a style-sheet value, "rgba(r,g,b,a)" with a from 0 to 255.
QString cssColor(const QColor& color);

// The colour `t` of the way from `a` to `b` (0: a, 1: b), alpha included: the one blend of two
// colours.
QColor lerpColor(const QColor& a, const QColor& b, double t);

// The colour's relative luminance (WCAG: 0 for black, 1 for white), and the contrast ratio of
// two colours (1 to 21): the one measure of how well one colour reads on another.
double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& a, const QColor& b);

// Opacity shortcuts and shading of colours.
namespace ColorExtension {

// Named opacities, each setting the alpha to a fixed value out of 255 whatever alpha the colour
// had (the name is not the percentage: opacity10 is 15 of 255, about 6 %).
QColor withAlphaOf(const QColor& color, int alpha);
inline QColor opacity0(const QColor& c)
{
    return withAlphaOf(c, 0);
}
inline QColor opacity10(const QColor& c)
{
    return withAlphaOf(c, 15);
}
inline QColor opacity15(const QColor& c)
{
    return withAlphaOf(c, 38);
}
inline QColor opacity30(const QColor& c)
{
    return withAlphaOf(c, 77);
}
inline QColor opacity38(const QColor& c)
{
    return withAlphaOf(c, 97);
}
inline QColor opacity50(const QColor& c)
{
    return withAlphaOf(c, 128);
}
inline QColor opacity60(const QColor& c)
{
    return withAlphaOf(c, 153);
}
inline QColor opacity80(const QColor& c)
{
    return withAlphaOf(c, 204);
}

// Lowers the HSL lightness by amount / 100; 0 or less keeps the colour, above 100 is black.
QColor darken(const QColor& color, int amount = 10);
// Towards opaque white on a dark theme, towards opaque black on a light one.
QColor blendDarken(const QColor& color, bool isDarkTheme, double factor);
// "#RRGGBB" in upper case; alpha dropped.
QString hex(const QColor& color);

} // namespace ColorExtension

namespace ColorSchemeExtension {

// With `flag`, a black surface and a slightly darker surface container. Works on any scheme
// type with `surface` and `surfaceContainer` colours.
template <typename Scheme> Scheme toPureBlack(Scheme scheme, bool flag)
{
    if (!flag)
        return scheme;
    scheme.surface = fixedColors::black;
    scheme.surfaceContainer = ColorExtension::darken(scheme.surfaceContainer, 5);
    return scheme;
}

} // namespace ColorSchemeExtension

// A text style: a font and an optional colour (none: inherit).
struct TextStyle
{
    QFont font;
    std::optional<QColor> color;
    bool operator==(const TextStyle&) const = default;
};

namespace TextStyleExtension {

TextStyle toLight(TextStyle style);
TextStyle toLighter(TextStyle style);
TextStyle toBold(TextStyle style);
TextStyle toJetBrainsMono(TextStyle style);
TextStyle adjustSize(TextStyle style, double n);

} // namespace TextStyleExtension

// Derived theme colours, cached until the theme is rebuilt (a new instance).
class CommonTheme
{
public:
    CommonTheme(QColor primaryContainer, QColor secondaryContainer, bool isDark, double textScale);

    double textScale() const { return _textScale; }
    QColor darken2SecondaryContainer();
    QColor darken3PrimaryContainer();

private:
    QColor cached(const QString& name, const QColor& base, double factor);

    QColor _primaryContainer;
    QColor _secondaryContainer;
    bool _isDark;
    double _textScale;
    std::map<QString, QColor> _colors;
};

} // namespace karvo
