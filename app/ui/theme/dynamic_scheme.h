#pragma once

// A dynamic scheme: six tonal palettes chosen from a seed by a variant, and the rules that pick each
// colour role's tone from them so that every foreground keeps its contrast against its background.

#include <array>
#include <optional>

#include "models/config.h"
#include "ui/theme/tonal_palette.h"

namespace karvo {

enum class SchemeRole
{
    primary,
    onPrimary,
    primaryContainer,
    onPrimaryContainer,
    primaryFixed,
    primaryFixedDim,
    onPrimaryFixed,
    onPrimaryFixedVariant,
    secondary,
    onSecondary,
    secondaryContainer,
    onSecondaryContainer,
    secondaryFixed,
    secondaryFixedDim,
    onSecondaryFixed,
    onSecondaryFixedVariant,
    tertiary,
    onTertiary,
    tertiaryContainer,
    onTertiaryContainer,
    tertiaryFixed,
    tertiaryFixedDim,
    onTertiaryFixed,
    onTertiaryFixedVariant,
    error,
    onError,
    errorContainer,
    onErrorContainer,
    surface,
    onSurface,
    surfaceVariant,
    onSurfaceVariant,
    surfaceDim,
    surfaceBright,
    surfaceContainerLowest,
    surfaceContainerLow,
    surfaceContainer,
    surfaceContainerHigh,
    surfaceContainerHighest,
    inverseSurface,
    onInverseSurface,
    inversePrimary,
    outline,
    outlineVariant,
    shadow,
    scrim,
    surfaceTint,
};
inline constexpr int schemeRoleCount = int(SchemeRole::surfaceTint) + 1;

class DynamicScheme
{
public:
    DynamicScheme(const Hct& source, DynamicSchemeVariant variant, bool isDark, double contrastLevel);

    const Hct& source() const { return _source; }
    DynamicSchemeVariant variant() const { return _variant; }
    bool isDark() const { return _isDark; }
    double contrastLevel() const { return _contrastLevel; }

    const TonalPalette& primaryPalette() const { return _primary; }
    const TonalPalette& secondaryPalette() const { return _secondary; }
    const TonalPalette& tertiaryPalette() const { return _tertiary; }
    const TonalPalette& neutralPalette() const { return _neutral; }
    const TonalPalette& neutralVariantPalette() const { return _neutralVariant; }
    const TonalPalette& errorPalette() const { return _error; }

    // The tone a role ends up with after the contrast rules, and its colour.
    double tone(SchemeRole role) const;
    QRgb argb(SchemeRole role) const;

private:
    struct RoleRule;
    RoleRule rule(SchemeRole role) const;
    const TonalPalette& palette(SchemeRole role) const;

    Hct _source;
    DynamicSchemeVariant _variant;
    bool _isDark;
    double _contrastLevel;
    TonalPalette _primary, _secondary, _tertiary, _neutral, _neutralVariant, _error;
    mutable std::array<std::optional<double>, schemeRoleCount> _tones;
};

namespace contrast {

// WCAG contrast ratio of two tones (1 to 21).
double ratioOfTones(double a, double b);
// The tone lighter (darker) than `tone` with at least `ratio` against it, or -1 when there is none.
double lighter(double tone, double ratio);
double darker(double tone, double ratio);

} // namespace contrast

} // namespace karvo
