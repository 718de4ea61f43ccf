#pragma once

#include <optional>

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "common/json_fwd.h"

namespace karvo {

// Texts below this length are decoded on the calling thread; longer ones (large core replies)
// in a background worker, so the interface is not blocked while decoding.
inline constexpr qsizetype backgroundJsonThreshold = 51200;

// Decodes JSON; a malformed text fails with the decoder's error.
QCoro::Task<json::Json> commonToJSON(QString text);

// MD5 of the UTF-8 bytes as 32 lower-case hexadecimal digits.
QString toMd5(const QString& text);

// Starts with "http://", "https://" or "ftp://" (case-sensitive).
bool isUrl(const QString& text);

// The first of the text and then the others that is not none and not blank, trimmed; "" if none.
QString takeFirstValid(const std::optional<QString>& text, const QList<std::optional<QString>>& others);

} // namespace karvo
