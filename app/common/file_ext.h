#pragma once

#include <optional>

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "common/error.h"

namespace karvo {

// What the user can do about a file that could not be written.
enum class WriteFailure
{
    diskFull, // no space left (or over the size the system allows)
    notWritable, // the folder or the file refuses writing
    other,
};

// A file that could not be written. The message is the text shown to the user (the file's name
// and the cause in their language); the old file, if any, is still whole.
class FileWriteError : public KarvoError
{
public:
    FileWriteError(QString path, int errorNumber);

    const QString& path() const noexcept { return _path; }
    // The system's error number (errno) of the step that failed.
    int errorNumber() const noexcept { return _errorNumber; }
    WriteFailure failure() const noexcept { return failureOf(_errorNumber); }

    static WriteFailure failureOf(int errorNumber);

private:
    QString _path;
    int _errorNumber;
};

enum class FileAccess
{
    keep, // a new file gets the usual rights, a replaced one keeps its own
    ownerOnly, // readable by the owner only, from the first byte on (credentials)
};

// The one way a file is saved. The content goes to a new file beside the target, every write
// and the sync are checked, and only then is the new file renamed over the target (and the
// folder synced). On any failure the new file is removed, the old one is left as it was, and
// FileWriteError says why. Missing parent folders are created.
void writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access = FileAccess::keep);

// Removes from `folder` (not below it) the new files that writes cut short left behind: those
// named as writeFileAtomically names them, "<name>.tmp-<its suffix>", of the given file names
// (of any name when none are given), plain files of this user only. For start-up, before
// anything writes there. Gives how many went.
int removeUnfinishedWrites(const QString& folder, const QStringList& names = {});
// Removes from `folder` the plain files of this user, readable by nobody else, whose whole
// name matches `pattern`. Gives how many went.
int removePrivateFiles(const QString& folder, const QRegularExpression& pattern);

// Writes the whole content through writeFileAtomically. Returns the path; a failure throws
// FileWriteError.
QString safeWriteAsString(const QString& path, const QString& text);
QString safeWriteAsBytes(const QString& path, const QByteArray& bytes);

// Copies `source` over `newPath` (parents created) and returns the copy's path. A missing
// source is created empty instead and nothing is copied: none.
std::optional<QString> safeCopy(const QString& source, const QString& newPath);

// Deletes the file or folder when it exists; a non-empty folder needs `recursive`.
void safeDelete(const QString& path, bool recursive = false);

// Takes away every right of group and others from `root` and everything of ours under it
// (symbolic links are not followed). Gives how many entries changed.
int restrictToOwner(const QString& root);

} // namespace karvo
