#pragma once

// Reading "config.yaml": the application scrambles it (Base64 with a fixed substitution of
// its characters); the core undoes the substitution with the same shared alphabet.

#include <array>
#include <optional>

#include <QByteArray>
#include <QString>

#include "pipeline/config_encrypt_alphabet.h"

namespace karvo::standin {

// The configuration text, or none when the file is not a scrambled text.
inline std::optional<QString> decryptConfig(const QByteArray& scrambled)
{
    const QByteArray text = scrambled.trimmed();
    if (text.isEmpty())
        return QString();
    std::array<char, 256> restore {};
    for (int i = 0; i < 256; ++i)
        restore[size_t(i)] = char(i);
    for (int i = 0; i < 64; ++i)
        restore[static_cast<unsigned char>(kConfigScrambleAlphabet[i])] = kBase64Alphabet[i];
    QByteArray base64 = text;
    for (char& c : base64)
        c = restore[static_cast<unsigned char>(c)];
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

} // namespace karvo::standin
