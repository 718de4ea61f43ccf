#include "ui/theme/tints.h"

#include "ui/theme/fixed_colors.h"
#include "ui/theme/theme.h"
#include "ui/widgets/color_ext.h"

namespace karvo {

double opacityOf(Tint tint)
{
    return tint.of(theme().isDark());
}

QColor tinted(const QColor& color, Tint tint)
{
    return withOpacity(color, opacityOf(tint));
}

QColor tinted(const QColor& color, Tint tint, bool dark)
{
    return withOpacity(color, tint.of(dark));
}

namespace tints {

QColor railIndicator(const ColorScheme& s)
{
    return s.isDark() ? withOpacity(s.primary, 0.2) : s.primaryContainer;
}

QColor barIndicator(const ColorScheme& s)
{
    return s.isDark() ? withOpacity(s.primary, 0.15) : withOpacity(s.primaryContainer, 0.6);
}

QColor usageTrack(const ColorScheme& s)
{
    return s.isDark() ? withOpacity(s.surfaceContainerHighest, 0.6) : withOpacity(s.surfaceContainer, 0.4);
}

QColor heroHeading(const ColorScheme& s)
{
    return s.isDark() ? s.onSurface : fixedColors::white;
}

QColor heroBody(const ColorScheme& s)
{
    return s.isDark() ? withOpacity(s.onSurface, 0.7) : fixedColors::whiteAt(230);
}

QColor paperCard(const ColorScheme& s)
{
    return s.isDark() ? withOpacity(s.surface, 0.95) : fixedColors::white;
}

QColor paperOutline(const ColorScheme& s)
{
    return s.isDark() ? withOpacity(fixedColors::white, 0.08) : withOpacity(s.outline, 0.06);
}

QColor noteOutline(const ColorScheme& s)
{
    return s.isDark() ? withOpacity(fixedColors::white, 0.05) : withOpacity(s.outline, 0.08);
}

QColor greyNote(const ColorScheme& s)
{
    return s.isDark() ? withOpacity(fixedColors::grey800, 0.5) : fixedColors::grey100;
}

QColor barOutline(const ColorScheme& s)
{
    return s.isDark() ? withOpacity(s.outlineVariant, 0.3) : withOpacity(s.outline, 0.2);
}

QColor tileFill(const ColorScheme& s)
{
    return s.isDark() ? withOpacity(s.surfaceContainer, 0.6) : s.surface;
}

QColor recordFill(const ColorScheme& s)
{
    return s.isDark() ? withOpacity(s.surfaceContainerHighest, 0.6) : s.surfaceContainerLow;
}

} // namespace tints

} // namespace karvo
