#include "ui/theme/color_scheme.h"

#include <algorithm>

#include "ui/theme/dynamic_scheme.h"
#include "ui/theme/fixed_colors.h"

namespace karvo {

ColorScheme colorSchemeFromSeed(QColor seed, DynamicSchemeVariant variant, Brightness brightness, double contrastLevel)
{
    const DynamicScheme scheme(
        Hct::fromArgb(seed.rgb()), variant, brightness == Brightness::dark, std::clamp(contrastLevel, -1.0, 1.0));
    const auto color = [&](SchemeRole role) { return QColor::fromRgb(scheme.argb(role)); };
    using R = SchemeRole;
    ColorScheme s;
    s.brightness = brightness;
    s.primary = color(R::primary);
    s.onPrimary = color(R::onPrimary);
    s.primaryContainer = color(R::primaryContainer);
    s.onPrimaryContainer = color(R::onPrimaryContainer);
    s.primaryFixed = color(R::primaryFixed);
    s.primaryFixedDim = color(R::primaryFixedDim);
    s.onPrimaryFixed = color(R::onPrimaryFixed);
    s.onPrimaryFixedVariant = color(R::onPrimaryFixedVariant);
    s.secondary = color(R::secondary);
    s.onSecondary = color(R::onSecondary);
    s.secondaryContainer = color(R::secondaryContainer);
    s.onSecondaryContainer = color(R::onSecondaryContainer);
    s.secondaryFixed = color(R::secondaryFixed);
    s.secondaryFixedDim = color(R::secondaryFixedDim);
    s.onSecondaryFixed = color(R::onSecondaryFixed);
    s.onSecondaryFixedVariant = color(R::onSecondaryFixedVariant);
    s.tertiary = color(R::tertiary);
    s.onTertiary = color(R::onTertiary);
    s.tertiaryContainer = color(R::tertiaryContainer);
    s.onTertiaryContainer = color(R::onTertiaryContainer);
    s.tertiaryFixed = color(R::tertiaryFixed);
    s.tertiaryFixedDim = color(R::tertiaryFixedDim);
    s.onTertiaryFixed = color(R::onTertiaryFixed);
    s.onTertiaryFixedVariant = color(R::onTertiaryFixedVariant);
    s.error = color(R::error);
    s.onError = color(R::onError);
    s.errorContainer = color(R::errorContainer);
    s.onErrorContainer = color(R::onErrorContainer);
    s.surface = color(R::surface);
    s.onSurface = color(R::onSurface);
    s.surfaceVariant = color(R::surfaceVariant);
    s.onSurfaceVariant = color(R::onSurfaceVariant);
    s.surfaceDim = color(R::surfaceDim);
    s.surfaceBright = color(R::surfaceBright);
    s.surfaceContainerLowest = color(R::surfaceContainerLowest);
    s.surfaceContainerLow = color(R::surfaceContainerLow);
    s.surfaceContainer = color(R::surfaceContainer);
    s.surfaceContainerHigh = color(R::surfaceContainerHigh);
    s.surfaceContainerHighest = color(R::surfaceContainerHighest);
    s.inverseSurface = color(R::inverseSurface);
    s.onInverseSurface = color(R::onInverseSurface);
    s.inversePrimary = color(R::inversePrimary);
    s.outline = color(R::outline);
    s.outlineVariant = color(R::outlineVariant);
    s.shadow = color(R::shadow);
    s.scrim = color(R::scrim);
    s.surfaceTint = color(R::surfaceTint);
    s.success = fixedColors::green;
    s.onSuccess = fixedColors::white;
    s.warning = s.isDark() ? fixedColors::orange700 : fixedColors::orange600;
    s.onWarning = s.isDark() ? fixedColors::orange50 : fixedColors::white;
    s.failure = fixedColors::red;
    s.onFailure = fixedColors::white;
    return s;
}

} // namespace karvo
