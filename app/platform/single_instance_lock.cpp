#include "platform/single_instance_lock.h"

#include <QFile>

#include "common/error.h"
#include "common/print.h"
#include "platform/app_path.h"

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace karvo {

SingleInstanceLock& SingleInstanceLock::instance()
{
    static SingleInstanceLock lock;
    return lock;
}

bool SingleInstanceLock::acquire()
{
    try {
        return acquire(appPath().lockFilePath());
    } catch (...) {
        commonPrint().log(
            QStringLiteral("single instance lock: ") + errorText(std::current_exception()), LogLevel::warning);
        _failure = ENOENT;
        return false;
    }
}

bool SingleInstanceLock::acquire(const QString& lockFilePath)
{
#ifdef Q_OS_UNIX
    // Taken once per process; a second open of the same file would conflict with our own lock.
    if (_fd != -1)
        return true;
    _failure = 0;
    const QByteArray path = QFile::encodeName(lockFilePath);
    // Close-on-exec: the core and the system tools we start must not inherit the lock and
    // keep it alive after we are gone.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd == -1) {
        _failure = errno;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Held by another process; any other refusal is a fault of the file system.
        _failure = errno == EWOULDBLOCK ? 0 : errno;
        ::close(fd);
        return false;
    }
    // Deliberately never closed or unlocked: the lock lasts until the process ends.
    _fd = fd;
    return true;
#else
    Q_UNUSED(lockFilePath);
    _failure = ENOSYS;
    return false;
#endif
}

} // namespace karvo
