#include "pipeline/config_encrypt.h"

#include "pipeline/config_encrypt_alphabet.h"

namespace karvo {

// Base64 whose alphabet is already the substituted one: the same result as encoding and then
// substituting, without a second pass over a text of several megabytes.
QByteArray encryptConfigBytes(QByteArrayView utf8)
{
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const qsizetype size = utf8.size();
    QByteArray out((size + 2) / 3 * 4, Qt::Uninitialized);
    char* next = out.data();
    const char* alphabet = kConfigScrambleAlphabet;
    qsizetype i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned triple = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | unsigned(in[i + 2]);
        *next++ = alphabet[(triple >> 18) & 63];
        *next++ = alphabet[(triple >> 12) & 63];
        *next++ = alphabet[(triple >> 6) & 63];
        *next++ = alphabet[triple & 63];
    }
    if (const qsizetype rest = size - i; rest > 0) {
        const unsigned triple = (unsigned(in[i]) << 16) | (rest == 2 ? unsigned(in[i + 1]) << 8 : 0u);
        *next++ = alphabet[(triple >> 18) & 63];
        *next++ = alphabet[(triple >> 12) & 63];
        *next++ = rest == 2 ? alphabet[(triple >> 6) & 63] : '=';
        *next++ = '=';
    }
    return out;
}

QString encryptConfig(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QString::fromLatin1(encryptConfigBytes(text.toUtf8()));
}

} // namespace karvo
