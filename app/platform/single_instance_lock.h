#pragma once

#include <QString>

namespace karvo {

// One running instance at a time: an exclusive operating-system lock on "KarvoCore.lock" in
// the home directory. The file stays open and locked until the process ends, so the system
// releases it on any exit, a crash included.
class SingleInstanceLock
{
public:
    static SingleInstanceLock& instance();

    // True when this process now holds the lock. Never throws; a held lock, or a file that
    // cannot be created or opened, gives false.
    bool acquire();
    bool acquire(const QString& lockFilePath);

    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

private:
    SingleInstanceLock() = default;

    int _fd = -1;
};

inline SingleInstanceLock& singleInstanceLock()
{
    return SingleInstanceLock::instance();
}

} // namespace karvo
