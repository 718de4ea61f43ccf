#pragma once

// Short messages at the bottom of a window, one at a time, in the order asked.

#include <chrono>
#include <functional>
#include <optional>

#include <QString>

class QWidget;

namespace karvo {

struct SnackBarAction
{
    QString label;
    std::function<void()> onPressed;
};

// Shows `text` in the window of `context` (the root window when null) for `duration`.
void showSnackBar(const QWidget* context, const QString& text, std::optional<SnackBarAction> action = std::nullopt,
    std::chrono::milliseconds duration = std::chrono::milliseconds(4000));

// Drops the shown and the waiting messages of that window.
void clearSnackBars(const QWidget* context);

// The text of the message shown now in that window, or empty (for tests and the gallery).
QString currentSnackBarText(const QWidget* context);

// The message shown now and those waiting behind it, in order (for tests: a message queued
// behind another waits out the first one's whole duration).
QStringList snackBarTexts(const QWidget* context);

} // namespace karvo
