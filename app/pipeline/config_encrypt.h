#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace karvo {

// Scrambles the core's configuration text before it is written to "config.yaml": UTF-8,
// standard Base64, then every Base64 character replaced through a fixed substitution (the
// "=" padding stays). No key; the core undoes it with the inverse substitution.
QString encryptConfig(const QString& text);

// The same from UTF-8 bytes to the bytes of the file, in one pass.
QByteArray encryptConfigBytes(QByteArrayView utf8);

} // namespace karvo
