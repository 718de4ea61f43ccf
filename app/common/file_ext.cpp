#include "common/file_ext.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "common/error.h"

namespace karvo {

namespace {
void ensureParent(const QString& path)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        throw KarvoError(QStringLiteral("Cannot create directory: ") + parent);
}

[[noreturn]] void fileError(const QString& what, const QString& path, const QString& reason)
{
    throw KarvoError(QStringLiteral("%1 %2: %3").arg(what, path, reason));
}
} // namespace

QString safeWriteAsString(const QString& path, const QString& text)
{
    return safeWriteAsBytes(path, text.toUtf8());
}

QString safeWriteAsBytes(const QString& path, const QByteArray& bytes)
{
    ensureParent(path);
    // Written beside the target and renamed over it, so a failure never leaves half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fileError(QStringLiteral("Cannot open"), path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        fileError(QStringLiteral("Cannot write"), path, file.errorString());
    return path;
}

std::optional<QString> safeCopy(const QString& source, const QString& newPath)
{
    if (!QFileInfo::exists(source)) {
        safeWriteAsBytes(source, QByteArray());
        return std::nullopt;
    }
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        fileError(QStringLiteral("Cannot open"), source, input.errorString());
    return safeWriteAsBytes(newPath, input.readAll());
}

void safeDelete(const QString& path, bool recursive)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    if (info.isDir() && !info.isSymLink()) {
        QDir dir(path);
        const bool removed = recursive ? dir.removeRecursively() : dir.rmdir(path);
        if (!removed)
            fileError(QStringLiteral("Cannot delete"), path, QStringLiteral("directory not removed"));
        return;
    }
    QFile file(path);
    if (!file.remove())
        fileError(QStringLiteral("Cannot delete"), path, file.errorString());
}

int restrictToOwner(const QString& root)
{
    int changed = 0;
    const auto restrict = [&changed](const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        struct stat info
        {
        };
        if (::lstat(name.constData(), &info) != 0 || S_ISLNK(info.st_mode) || info.st_uid != ::geteuid())
            return;
        if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), info.st_mode & 0700) == 0)
            ++changed;
    };
    restrict(root);
    QDirIterator it(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        restrict(it.next());
    return changed;
}

} // namespace karvo
