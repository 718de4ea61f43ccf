#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace karvo {

// A file whose content can no longer be read is kept beside itself, as
// "<name>.damaged-<digest of its content>", before anything replaces it: whatever can still be
// got out of it is not lost. Named by content, so starting again and again with the same
// damaged file keeps one copy. Both give the copy's path, or none when it could not be kept.

// Copies the file; the file itself stays as it is.
std::optional<QString> keepDamagedCopy(const QString& path);
// Moves the file there (with the companions named in `companions`, such as "-journal",
// moved beside the copy under the same suffixes), so its own path is free for a fresh file.
// Needs no extra space.
std::optional<QString> moveDamagedAside(const QString& path, const QStringList& companions = {});

} // namespace karvo
