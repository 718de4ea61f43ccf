#pragma once

// Texts the service sends reach labels, banners and toasts, and a label lays out all of its
// text however long: one runaway text freezes the window. Such texts are bounded here, where
// they are read, so no page has to.

#include <optional>

#include <QString>

#include "common/json_fwd.h"

namespace karvo::service {

// A line: a name, a title, a code, a message of the service.
inline constexpr qsizetype maxLineCharacters = 1000;
// A message written by a person (a ticket reply).
inline constexpr qsizetype maxMessageCharacters = 20'000;

// The text cut to `max` characters, ending in "…" when cut; never in the middle of a
// character made of two UTF-16 units.
QString boundedText(QString text, qsizetype max = maxLineCharacters);

// The words a service answers with when all went well ("ok", "success", "操作成功"): such a
// text never explains a failure.
bool isSuccessWording(const QString& text);

// The reply's "message" as the explanation of a failure: its text form (a list or an object
// in JSON), bounded; none when the body is no object, the message is absent or null, or it
// words a success.
std::optional<QString> failureMessage(const json::Json& body);

} // namespace karvo::service
