#include "pipeline/config_encrypt.h"

#include <array>

#include <QByteArray>

#include "pipeline/config_encrypt_alphabet.h"

namespace karvo {

namespace {
using CodeUnitMap = std::array<char, 256>;

// Characters without an entry (the "=" padding) map to themselves.
CodeUnitMap buildMap(const char* from, const char* to)
{
    CodeUnitMap map {};
    for (int i = 0; i < 256; ++i)
        map[size_t(i)] = char(i);
    for (int i = 0; i < 64; ++i)
        map[static_cast<unsigned char>(from[i])] = to[i];
    return map;
}

const CodeUnitMap& obfuscateCodeUnitMap()
{
    static const CodeUnitMap map = buildMap(kBase64Alphabet, kConfigScrambleAlphabet);
    return map;
}

QByteArray substitute(QByteArray text, const CodeUnitMap& map)
{
    for (char& c : text)
        c = map[static_cast<unsigned char>(c)];
    return text;
}
} // namespace

QString encryptConfig(const QString& text)
{
    if (text.isEmpty())
        return text;
    const QByteArray base64 = text.toUtf8().toBase64();
    return QString::fromLatin1(substitute(base64, obfuscateCodeUnitMap()));
}

} // namespace karvo
