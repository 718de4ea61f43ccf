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

    // Why the latest acquire gave false: 0 when another process holds the lock, otherwise the
    // system's error number (errno) of the step that failed, such as a folder that cannot be
    // written. A folder that refuses the lock file is not a second instance.
    int failure() const { return _failure; }

    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

private:
    SingleInstanceLock() = default;

    int _fd = -1;
    int _failure = 0;
};

inline SingleInstanceLock& singleInstanceLock()
{
    return SingleInstanceLock::instance();
}

} // namespace karvo
