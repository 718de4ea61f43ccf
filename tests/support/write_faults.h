#pragma once

// Writes that fail at the system call, for tests that run as root (where taking away a
// folder's rights stops nothing) and cannot mount a small file system.

#include <csignal>
#include <sys/resource.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace karvo::test {

// While alive, no file of this process may grow past `bytes`: a write that would is cut short
// and the next one fails with EFBIG, as on a disk that has just filled up. (SIGXFSZ, which
// would end the process, is ignored meanwhile.)
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &_old);
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = _old;
        limit.rlim_cur = bytes;
        _active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return _active; }

private:
    rlimit _old {};
    void (*_oldHandler)(int) = SIG_DFL;
    bool _active = false;
};

// Makes `folder` unusable as a folder: a regular file takes its place, so creating anything
// inside it fails with ENOTDIR whoever runs the test. Whatever was in the folder is gone.
inline bool blockFolder(const QString& folder)
{
    QDir(folder).removeRecursively();
    QFile file(folder);
    return file.open(QIODevice::WriteOnly) && file.write("not a folder") > 0;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entries of `folder` other than the ones named, hidden ones included: a write that failed
// must leave no half-written file behind.
inline QStringList strayEntries(const QString& folder, const QStringList& expected)
{
    QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : expected)
        found.removeAll(name);
    return found;
}

} // namespace karvo::test
