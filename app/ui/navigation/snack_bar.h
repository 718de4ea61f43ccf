#pragma once

// Short messages at the bottom of a window, one at a time, in the order asked.

#include <chrono>
#include <functional>
#include <optional>

#include <QColor>
#include <QString>

#include "ui/theme/fixed_colors.h"

class QWidget;

namespace karvo {

struct SnackBarAction
{
    QString label;
    std::function<void()> onPressed;
};

// Backgrounds that say at a glance how an action went (the scheme's failure and success
// colours, and their darker tones); the text on them is white.
namespace snackBarColors {
inline constexpr QColor red = fixedColors::red;
inline constexpr QColor red700 = fixedColors::red700;
inline constexpr QColor green = fixedColors::green;
inline constexpr QColor green700 = fixedColors::green700;
} // namespace snackBarColors

// Where a message sits: floating above the window's bottom edge with a margin, or fixed along
// it, as wide as the window, with corners of `radius`.
struct SnackBarPlacement
{
    bool fixed = false;
    double radius = 0;
};

// Shows `text` in the window of `context` (the root window when null) for `duration`, on the
// inverse surface or on `background`.
void showSnackBar(const QWidget* context, const QString& text, std::optional<SnackBarAction> action = std::nullopt,
    std::chrono::milliseconds duration = std::chrono::milliseconds(4000),
    std::optional<QColor> background = std::nullopt, SnackBarPlacement placement = {});

// A message on a coloured background, for `duration`.
inline void showSnackBar(const QWidget* context, const QString& text, QColor background,
    std::chrono::milliseconds duration = std::chrono::milliseconds(4000))
{
    showSnackBar(context, text, std::nullopt, duration, background);
}

// Drops the shown and the waiting messages of that window.
void clearSnackBars(const QWidget* context);

// The text of the message shown now in that window, or empty (for tests and the gallery).
QString currentSnackBarText(const QWidget* context);
// The background of the message shown now: its own colour, or none for the inverse surface.
std::optional<QColor> currentSnackBarBackground(const QWidget* context);

// The message shown now and those waiting behind it, in order (for tests: a message queued
// behind another waits out the first one's whole duration).
QStringList snackBarTexts(const QWidget* context);

} // namespace karvo
