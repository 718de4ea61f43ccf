#pragma once

// Colours that stay the same whatever the seed and brightness: Material's swatches that status
// marks, badges, hero pages and shades name, the code editor's ink, and the app icon's tile.
// The rest of the interface takes these by name (or through the scheme's status roles), so a
// colour is written down once, here.

#include <QColor>

namespace karvo::fixedColors {

inline constexpr QColor white { 0xFF, 0xFF, 0xFF };
inline constexpr QColor black { 0x00, 0x00, 0x00 };

// Black and white at an alpha of 0 to 255: shadows, scrims and highlights on pictures.
constexpr QColor blackAt(int alpha)
{
    return QColor(0, 0, 0, alpha);
}
constexpr QColor whiteAt(int alpha)
{
    return QColor(255, 255, 255, alpha);
}

inline constexpr QColor green { 0x4C, 0xAF, 0x50 };
inline constexpr QColor green700 { 0x38, 0x8E, 0x3C };
inline constexpr QColor red { 0xF4, 0x43, 0x36 };
inline constexpr QColor red700 { 0xD3, 0x2F, 0x2F };
inline constexpr QColor red900 { 0xB7, 0x1C, 0x1C };
inline constexpr QColor redAccent200 { 0xFF, 0x52, 0x52 };
inline constexpr QColor blue { 0x21, 0x96, 0xF3 };
inline constexpr QColor blue700 { 0x19, 0x76, 0xD2 };
inline constexpr QColor indigo { 0x3F, 0x51, 0xB5 };
inline constexpr QColor amber { 0xFF, 0xC1, 0x07 };
inline constexpr QColor orangeAccent200 { 0xFF, 0xAB, 0x40 };
inline constexpr QColor orange50 { 0xFF, 0xF3, 0xE0 };
inline constexpr QColor orange100 { 0xFF, 0xE0, 0xB2 };
inline constexpr QColor orange200 { 0xFF, 0xCC, 0x80 };
inline constexpr QColor orange300 { 0xFF, 0xB7, 0x4D };
inline constexpr QColor orange400 { 0xFF, 0xA7, 0x26 };
inline constexpr QColor orange { 0xFF, 0x98, 0x00 };
inline constexpr QColor orange600 { 0xFB, 0x8C, 0x00 };
inline constexpr QColor orange700 { 0xF5, 0x7C, 0x00 };
inline constexpr QColor orange800 { 0xEF, 0x6C, 0x00 };
inline constexpr QColor orange900 { 0xE6, 0x51, 0x00 };
inline constexpr QColor grey100 { 0xF5, 0xF5, 0xF5 };
inline constexpr QColor grey200 { 0xEE, 0xEE, 0xEE };
inline constexpr QColor grey400 { 0xBD, 0xBD, 0xBD };
inline constexpr QColor grey { 0x9E, 0x9E, 0x9E };
inline constexpr QColor grey600 { 0x75, 0x75, 0x75 };
inline constexpr QColor grey700 { 0x61, 0x61, 0x61 };
inline constexpr QColor grey800 { 0x42, 0x42, 0x42 };
inline constexpr QColor grey850 { 0x32, 0x32, 0x32 };
inline constexpr QColor grey900 { 0x21, 0x21, 0x21 };

// The baseline scheme's error tones, for the start-up error screen, which shows before (or
// without) the theme: light error, its container and their inks, and the dark ones.
inline constexpr QColor baselineError { 0xB3, 0x26, 0x1E };
inline constexpr QColor baselineErrorContainer { 0xF9, 0xDE, 0xDC };
inline constexpr QColor baselineOnErrorContainer { 0x41, 0x0E, 0x0B };
inline constexpr QColor baselineDarkError { 0xF2, 0xB8, 0xB5 };
inline constexpr QColor baselineDarkErrorContainer { 0x8C, 0x1D, 0x18 };

// A proxy's delay from 600 ms on: slow, not yet failing.
inline constexpr QColor slowDelay { 0xC5, 0x7F, 0x0A };

// The code editor's paper and ink, and its keyword and comment spans.
inline constexpr QColor codeSurface { 0xFA, 0xFA, 0xFA };
inline constexpr QColor codeInk { 0x38, 0x3A, 0x42 };
inline constexpr QColor codeKeyword { 0xA6, 0x26, 0xA4 };
inline constexpr QColor codeComment { 0xA0, 0xA1, 0xA7 };

// The two ends of the app icon's tile.
inline constexpr QColor iconTileStart { 0x2B, 0x6C, 0xF0 };
inline constexpr QColor iconTileEnd { 0x12, 0xB5, 0xA6 };

} // namespace karvo::fixedColors
