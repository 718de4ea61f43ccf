#pragma once

// Tints: a colour made translucent by an opacity that differs between the light and the dark
// theme (a dark surface needs a stronger wash to show the same). Each is named here once, by
// what it is for, with both opacities; features ask for the tint and never pick an opacity by
// brightness themselves. Colours that swap role between the themes are named below the tints.

#include <QColor>

namespace karvo {

struct ColorScheme;

struct Tint
{
    double light = 1;
    double dark = 1;

    constexpr double of(bool isDark) const { return isDark ? dark : light; }
};

// The tint's opacity on the current theme.
double opacityOf(Tint tint);
// `color` at the tint's opacity, on the current theme or on a dark or light one.
QColor tinted(const QColor& color, Tint tint);
QColor tinted(const QColor& color, Tint tint, bool dark);

namespace tints {

// Outlines of cards and boxes, and dividers.
inline constexpr Tint cardOutline { 0.2, 0.3 };
inline constexpr Tint faintOutline { 0.15, 0.2 };
inline constexpr Tint accentOutline { 0.15, 0.25 };
inline constexpr Tint strongOutline { 0.3, 0.4 };
inline constexpr Tint frameOutline { 0.3, 0.5 };
inline constexpr Tint divider { 0.12, 0.2 };

// Washes of a role colour behind content: chips, badges, pills, notes and icon wells.
inline constexpr Tint faintWash { 0.06, 0.12 };
inline constexpr Tint lightWash { 0.08, 0.15 };
inline constexpr Tint badgeWash { 0.10, 0.15 };
inline constexpr Tint wash { 0.12, 0.18 };
inline constexpr Tint mediumWash { 0.12, 0.2 };
inline constexpr Tint accentWash { 0.15, 0.25 };
inline constexpr Tint iconWash { 0.15, 0.22 };
inline constexpr Tint wellWash { 0.4, 0.3 };
inline constexpr Tint errorWellWash { 0.2, 0.25 };
inline constexpr Tint countWash { 0.5, 0.4 };
// A container colour over a card: its header, its icon well.
inline constexpr Tint containerWash { 0.5, 0.3 };
inline constexpr Tint chipWash { 0.8, 0.5 };

// Translucent surfaces: panels inside cards, tracks, overlays and veils.
inline constexpr Tint veil { 0.2, 0.3 };
inline constexpr Tint hintPanel { 0.3, 0.5 };
inline constexpr Tint track { 0.4, 0.5 };
inline constexpr Tint trafficPanel { 0.45, 0.35 };
inline constexpr Tint panel { 0.6, 0.4 };
inline constexpr Tint glass { 0.85, 0.75 };
inline constexpr Tint overlay { 0.95, 0.9 };
// The veil over the sign-in pages' picture.
inline constexpr Tint heroVeil { 0.4, 0.6 };

// The navigation's destinations: selected and idle icons and labels.
inline constexpr Tint navSelectedLabel { 1.0, 0.95 };
inline constexpr Tint railIdleIcon { 0.65, 0.6 };
inline constexpr Tint railIdleLabel { 0.8, 0.65 };
inline constexpr Tint barSelectedIcon { 1.0, 0.9 };
inline constexpr Tint barIdleIcon { 0.75, 0.65 };
inline constexpr Tint barIdleLabel { 0.85, 0.7 };

// A map marker's rim: white, faint on a dark map.
inline constexpr Tint markerRim { 179 / 255.0, 61 / 255.0 };

// Elevation: the opacity of the shadow colour under a raised surface (ui/widgets/card_painter.h
// draws the shadows).
inline constexpr Tint cardShadow { 0.05, 0.10 };
inline constexpr Tint supportCardShadow { 0.06, 0.12 };
// The invite page's cards.
inline constexpr Tint paperCardShadow { 0.06, 0.12 };
// A bar at the foot of a page (the ticket's reply bar), cast upwards.
inline constexpr Tint footBarShadow { 0.10, 0.10 };
inline constexpr Tint planCardShadow { 0.2, 0.4 };
inline constexpr Tint barShadow { 0.08, 0.15 };
// The plan detail's buy bar, cast upwards.
inline constexpr Tint buyBarShadow { 0.05, 0.3 };
inline constexpr Tint overlayShadow { 0.08, 0.2 };
inline constexpr Tint bannerShadow { 26 / 255.0, 77 / 255.0 };
inline constexpr Tint snackShadow { 8 / 255.0, 20 / 255.0 };
// Spread over six stacked outlines.
inline constexpr Tint dialogShadow { 0.1, 0.2 };
inline constexpr Tint navBarShadow { 0.08, 0.3 };
inline constexpr Tint navIndicatorGlow { 0.2, 0.12 };
// The same on either theme.
inline constexpr Tint liftShadow { 0.16, 0.16 };
inline constexpr Tint heroCardShadow { 0.3, 0.3 };

// The rail's selected destination: the primary container, on a dark theme a primary wash.
QColor railIndicator(const ColorScheme& scheme);
// The bar's selected destination: a primary container wash, on a dark theme a primary one.
QColor barIndicator(const ColorScheme& scheme);
// A usage bar's track on the dashboard.
QColor usageTrack(const ColorScheme& scheme);
// Heading and body text of the sign-in pages over their picture: white on the light theme,
// the on-surface colour on the dark one.
QColor heroHeading(const ColorScheme& scheme);
QColor heroBody(const ColorScheme& scheme);
// A card on paper: white with a hairline of the outline; on a dark theme the surface with a
// white hairline.
QColor paperCard(const ColorScheme& scheme);
QColor paperOutline(const ColorScheme& scheme);
// A quiet note's outline: the outline, on a dark theme a white hairline.
QColor noteOutline(const ColorScheme& scheme);
// A note on grey paper; on a dark theme a dark grey wash.
QColor greyNote(const ColorScheme& scheme);
// A floating bar's outline: the outline, on a dark theme the outline variant.
QColor barOutline(const ColorScheme& scheme);
// A link tile: the surface, on a dark theme a container wash.
QColor tileFill(const ColorScheme& scheme);
// A record row in a list: a low container, on a dark theme a highest container wash.
QColor recordFill(const ColorScheme& scheme);

} // namespace tints

} // namespace karvo
