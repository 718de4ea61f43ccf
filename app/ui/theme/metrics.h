#pragma once

// Spacing, corner radii and durations of the interface, in logical pixels and milliseconds.
// Widgets take their sizes from here or from their own documented constants, never ad hoc.

namespace karvo::metrics {

// The 4-pixel grid.
inline constexpr int space2 = 2;
inline constexpr int space4 = 4;
inline constexpr int space8 = 8;
inline constexpr int space12 = 12;
inline constexpr int space16 = 16;
inline constexpr int space24 = 24;
inline constexpr int space32 = 32;

// Corner radii of the shape scale.
inline constexpr int radiusExtraSmall = 4;
inline constexpr int radiusSmall = 8;
inline constexpr int radiusMedium = 12;
inline constexpr int radiusCard = 14;
inline constexpr int radiusLarge = 16;
inline constexpr int radiusRow = 18;
inline constexpr int radiusExtraLarge = 28;
inline constexpr int radiusFull = 1000;

inline constexpr int appBarHeight = 56;
inline constexpr int progressBarHeight = 4;
inline constexpr int iconSize = 24;
inline constexpr int smallIconSize = 20;
inline constexpr int iconButtonSize = 40;
inline constexpr int buttonHeight = 40;
inline constexpr int fieldHeight = 56;
inline constexpr int scrollBarThickness = 6;

// View modes: at most 600 wide is mobile, at most 840 laptop, wider desktop.
inline constexpr double mobileMaxWidth = 600;
inline constexpr double laptopMaxWidth = 840;

inline constexpr int dialogFadeInMs = 150;
inline constexpr int dialogFadeOutMs = 75;
inline constexpr int snackBarMs = 4000;
inline constexpr int stateLayerMs = 120;

} // namespace karvo::metrics
