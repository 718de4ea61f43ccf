#pragma once

// The edits of the theme page as plain functions on the theme section, so that the rules hold
// wherever the page is: the selected colour is none (the system colour) or one of the palette,
// and the palette holds only opaque colours, each once.

#include <optional>

#include "models/config.h"

namespace karvo::themeEdits {

// Primary colour, palette and variant at their defaults; mode, pure black and text scale do
// not count.
bool isDefaultTheme(const ThemeProps& theme);

// The colour as stored in the palette: the same colour, fully opaque.
qint64 opaque(qint64 argb);

// Makes `color` (none: the system colour) the primary colour; a colour outside the palette
// changes nothing.
ThemeProps selectColor(const ThemeProps& theme, std::optional<qint64> color);

// Appends the colour, made opaque; none when the palette holds it already.
std::optional<ThemeProps> addColor(const ThemeProps& theme, qint64 color);

// Removes the colour's first occurrence. A selected colour gives way to the default colour
// while the palette still holds it, else to the system colour.
ThemeProps deleteColor(const ThemeProps& theme, qint64 color);

// The default primary colour, palette and variant; the rest is kept.
ThemeProps resetTheme(const ThemeProps& theme);

// Whether the theme keeps the rules above.
bool keepsPaletteRules(const ThemeProps& theme);

} // namespace karvo::themeEdits
