#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace karvo {

// Writes the whole content, creating missing parent folders and replacing what was there.
// Returns the path; an input/output failure throws KarvoError.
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
