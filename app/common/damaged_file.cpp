#include "common/damaged_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

#include "common/error.h"
#include "common/file_ext.h"
#include "common/print.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::optional<QString> copyPathOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file))
        return std::nullopt;
    return path + u".damaged-"_s + QString::fromLatin1(hash.result().toHex().left(16));
}

} // namespace

std::optional<QString> keepDamagedCopy(const QString& path)
{
    const std::optional<QString> copy = copyPathOf(path);
    if (!copy)
        return std::nullopt;
    if (QFile::exists(*copy))
        return copy;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    file.close();
    try {
        safeWriteAsBytes(*copy, bytes);
    } catch (const KarvoError& error) {
        commonPrint().log(u"cannot keep a copy of the damaged file: "_s + error.message(), LogLevel::error);
        return std::nullopt;
    }
    // It may hold credentials, like the file it comes from.
    QFile::setPermissions(*copy, ownerOnly);
    return copy;
}

std::optional<QString> moveDamagedAside(const QString& path, const QStringList& companions)
{
    const std::optional<QString> copy = copyPathOf(path);
    if (!copy)
        return std::nullopt;
    // The same content was kept before: this one may go.
    if (QFile::exists(*copy) ? !QFile::remove(path) : !QFile::rename(path, *copy))
        return std::nullopt;
    QFile::setPermissions(*copy, ownerOnly);
    for (const QString& suffix : companions) {
        if (!QFile::exists(path + suffix))
            continue;
        QFile::remove(*copy + suffix);
        if (!QFile::rename(path + suffix, *copy + suffix))
            QFile::remove(path + suffix);
    }
    return copy;
}

} // namespace karvo
