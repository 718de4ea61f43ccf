#pragma once

// The Material 3 colour roles of one theme (light or dark), generated from a seed colour and a
// scheme variant. Every widget takes its colours from here, never from literals.

#include <QColor>

#include "models/config.h"
#include "models/view_state.h"

namespace karvo {

struct ColorScheme
{
    Brightness brightness = Brightness::light;

    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor primaryFixed, primaryFixedDim, onPrimaryFixed, onPrimaryFixedVariant;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor secondaryFixed, secondaryFixedDim, onSecondaryFixed, onSecondaryFixedVariant;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor tertiaryFixed, tertiaryFixedDim, onTertiaryFixed, onTertiaryFixedVariant;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QColor inverseSurface, onInverseSurface, inversePrimary;
    QColor outline, outlineVariant, shadow, scrim, surfaceTint;
    // Status roles: how something went, read at a glance, so they keep Material's fixed hues in
    // every scheme. success and failure are green and red; warning is the orange of a
    // confirmation that warns. The on-roles are the text drawn on them.
    QColor success, onSuccess, warning, onWarning, failure, onFailure;

    bool isDark() const { return brightness == Brightness::dark; }
    bool operator==(const ColorScheme&) const = default;
};

// The scheme of `seed` under `variant`; contrastLevel in [-1, 1], 0 is the standard contrast.
ColorScheme colorSchemeFromSeed(
    QColor seed, DynamicSchemeVariant variant, Brightness brightness, double contrastLevel = 0.0);

} // namespace karvo
