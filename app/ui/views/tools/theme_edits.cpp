#include "ui/views/tools/theme_edits.h"

namespace karvo::themeEdits {

bool isDefaultTheme(const ThemeProps& theme)
{
    return theme.primaryColor == defaultPrimaryColor && theme.primaryColors == defaultPrimaryColors()
        && theme.schemeVariant == DynamicSchemeVariant::content;
}

qint64 opaque(qint64 argb)
{
    return (argb & 0x00FFFFFF) | 0xFF000000;
}

ThemeProps selectColor(const ThemeProps& theme, std::optional<qint64> color)
{
    if (color && !theme.primaryColors.contains(*color))
        return theme;
    ThemeProps next = theme;
    next.primaryColor = color;
    return next;
}

std::optional<ThemeProps> addColor(const ThemeProps& theme, qint64 color)
{
    const qint64 stored = opaque(color);
    if (theme.primaryColors.contains(stored))
        return std::nullopt;
    ThemeProps next = theme;
    next.primaryColors.append(stored);
    return next;
}

ThemeProps deleteColor(const ThemeProps& theme, qint64 color)
{
    ThemeProps next = theme;
    if (!next.primaryColors.removeOne(color))
        return theme;
    if (next.primaryColor == color) {
        next.primaryColor
            = next.primaryColors.contains(defaultPrimaryColor) ? std::optional(defaultPrimaryColor) : std::nullopt;
    }
    return next;
}

ThemeProps resetTheme(const ThemeProps& theme)
{
    ThemeProps next = theme;
    next.primaryColor = defaultPrimaryColor;
    next.primaryColors = defaultPrimaryColors();
    next.schemeVariant = DynamicSchemeVariant::content;
    return next;
}

bool keepsPaletteRules(const ThemeProps& theme)
{
    for (int i = 0; i < theme.primaryColors.size(); ++i) {
        const qint64 c = theme.primaryColors[i];
        if (opaque(c) != c || theme.primaryColors.indexOf(c) != i)
            return false;
    }
    return !theme.primaryColor || theme.primaryColors.contains(*theme.primaryColor);
}

} // namespace karvo::themeEdits
