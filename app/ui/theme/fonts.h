#pragma once

// The font families of the interface and the one place that registers the bundled ones.

#include <QString>

namespace karvo::fonts {

inline const QString text = QStringLiteral("Noto Sans");
inline const QString cjkSimplified = QStringLiteral("Noto Sans CJK SC");
inline const QString cjkTraditional = QStringLiteral("Noto Sans CJK TC");
inline const QString cjkJapanese = QStringLiteral("Noto Sans CJK JP");
inline const QString cjkKorean = QStringLiteral("Noto Sans CJK KR");
inline const QString emoji = QStringLiteral("Noto Color Emoji");
inline const QString code = QStringLiteral("JetBrains Mono");

// Registers the bundled icon font once (later calls return at once); false when it could not be
// loaded, and icons then fall back to a neutral shape.
bool registerFonts();
// The family of the icon font; empty until registered.
QString iconFamily();

} // namespace karvo::fonts
