#pragma once

#include <QString>
#include <QStringList>

namespace karvo {

class MessageLookup;

// The catalog registry: the locale names of the catalogs compiled in ("en", "ja", "ko", "ru",
// "vi", "zh_CN", "zh_TW", those present), in that order.
QStringList catalogLocaleNames();

// The catalog of exactly this locale name (no case folding, no other forms), built on first
// use and kept for the life of the process; null when there is none.
const MessageLookup* findExact(const QString& localeName);

// Registers the catalog that the name maps to (itself, its canonical form or its language);
// false, changing nothing, when it maps to none.
bool initializeMessages(const QString& localeName);

} // namespace karvo
