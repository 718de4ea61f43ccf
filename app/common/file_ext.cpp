#include "common/file_ext.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "common/error.h"
#include "common/print.h"
#include "l10n/app_localizations.h"

namespace karvo {

namespace {
[[noreturn]] void fileError(const QString& what, const QString& path, const QString& reason)
{
    throw KarvoError(QStringLiteral("%1 %2: %3").arg(what, path, reason));
}

QString writeFailureText(const QString& path, int errorNumber)
{
    const QString name = QFileInfo(path).fileName();
    switch (FileWriteError::failureOf(errorNumber)) {
    case WriteFailure::diskFull:
        return l10n().saveFailedDiskFull(name);
    case WriteFailure::notWritable:
        return l10n().saveFailedNotWritable(name);
    case WriteFailure::other:
        break;
    }
    return l10n().fileSaveFailed(name, QString::fromLocal8Bit(std::strerror(errorNumber)));
}

// The folders of `folder` that are missing, made; the error number of the first that could not
// be, or 0.
int makeFolders(const QString& folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    return error ? error.value() : 0;
}

// Writes every byte, going on after a short write; false with errno set on failure.
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// What the new file's name adds to the target's: the marker and a random number in base 36.
constexpr char siblingMarker[] = ".tmp-";
constexpr auto siblingSuffix = "\\.tmp-[0-9a-z]{1,13}";

// The new file beside the target, created exclusively under a fresh name; -1 with errno set.
int createSibling(const QByteArray& target, mode_t mode, QByteArray& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + siblingMarker + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void syncFolder(const QByteArray& folder)
{
    // The rename is done and the new content is whole either way; the folder's sync only makes
    // the new name survive a power cut, so a system that refuses it changes nothing here.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
} // namespace

FileWriteError::FileWriteError(QString path, int errorNumber)
    : KarvoError(writeFailureText(path, errorNumber))
    , _path(std::move(path))
    , _errorNumber(errorNumber)
{ }

WriteFailure FileWriteError::failureOf(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return WriteFailure::diskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOTDIR:
    case EISDIR:
    case ENOENT:
    case ETXTBSY:
        return WriteFailure::notWritable;
    default:
        return WriteFailure::other;
    }
}

void writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const auto fail = [&path](int errorNumber) {
        FileWriteError error(path, errorNumber);
        commonPrint().log(
            QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errorNumber))),
            LogLevel::warning);
        throw error;
    };
    if (const int error = makeFolders(info.absolutePath()))
        fail(error);

    // A replaced file keeps its rights; a new one gets the usual ones (the umask applies).
    struct stat old
    {
    };
    const bool replacing = ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    QByteArray temporary;
    const int fd = createSibling(target, access == FileAccess::ownerOnly ? 0600 : 0666, temporary);
    if (fd < 0)
        fail(errno);
    const auto abandon = [&](int errorNumber) {
        ::close(fd);
        ::unlink(temporary.constData());
        fail(errorNumber);
    };
    if (replacing && access == FileAccess::keep) {
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            abandon(errno);
    }
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        fail(error);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        fail(error);
    }
    syncFolder(folder);
}

namespace {
// Removes the plain files of this user in `folder` whose name `matches` (and, with
// `privateOnly`, that nobody else may read); symbolic links and folders stay.
int removeOwnFiles(const QString& folder, const std::function<bool(const QString&)>& matches, bool privateOnly)
{
    int removed = 0;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : entries) {
        if (!matches(name))
            continue;
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        struct stat info
        {
        };
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        if (privateOnly && (info.st_mode & 077) != 0)
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
        else
            commonPrint().log(QStringLiteral("cannot remove %1: %2")
                                  .arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno))),
                LogLevel::warning);
    }
    return removed;
}
} // namespace

int removeUnfinishedWrites(const QString& folder, const QStringList& names)
{
    static const QRegularExpression anyName(
        QRegularExpression::anchoredPattern(QStringLiteral(".+") + QLatin1String(siblingSuffix)));
    return removeOwnFiles(
        folder,
        [&names](const QString& name) {
            if (names.isEmpty())
                return anyName.match(name).hasMatch();
            const qsizetype marker = name.lastIndexOf(QLatin1String(siblingMarker));
            if (marker <= 0 || !names.contains(name.left(marker)))
                return false;
            return anyName.match(name).hasMatch();
        },
        false);
}

int removePrivateFiles(const QString& folder, const QRegularExpression& pattern)
{
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern.pattern()), pattern.patternOptions());
    return removeOwnFiles(
        folder, [&whole](const QString& name) { return whole.match(name).hasMatch(); }, true);
}

QString safeWriteAsString(const QString& path, const QString& text)
{
    return safeWriteAsBytes(path, text.toUtf8());
}

QString safeWriteAsBytes(const QString& path, const QByteArray& bytes)
{
    writeFileAtomically(path, bytes);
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
