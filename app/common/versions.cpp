#include "common/versions.h"

#include <array>

#include <QStringList>

#include "common/error.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

qint64 parseInteger(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        throw KarvoError(u"FormatException: Invalid number \""_s + text + u"\""_s);
    return value;
}

struct Version
{
    std::array<qint64, 3> parts {};
    qint64 build = 0;
};

Version parseVersion(const QString& text)
{
    Version version;
    const qsizetype plus = text.indexOf(u'+');
    const QString core = plus < 0 ? text : text.left(plus);
    if (plus >= 0)
        version.build = parseInteger(text.mid(plus + 1));
    const QStringList parts = core.split(u'.');
    for (qsizetype i = 0; i < 3 && i < parts.size(); ++i)
        version.parts[i] = parseInteger(parts[i]);
    return version;
}

int sign(qint64 difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

} // namespace

int compareVersions(const QString& a, const QString& b)
{
    const Version left = parseVersion(a);
    const Version right = parseVersion(b);
    for (size_t i = 0; i < 3; ++i) {
        if (left.parts[i] != right.parts[i])
            return sign(left.parts[i] - right.parts[i]);
    }
    return sign(left.build - right.build);
}

} // namespace karvo
