// lock_holder <lock file>: prints "locked" and holds the single-instance lock until killed,
// or prints "busy" and exits with 1 when another process holds it, or prints "unusable" and exits
// with 3 when the lock file cannot be made.
#include <cstdio>

#include <QCoreApplication>

#include "platform/single_instance_lock.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    if (!karvo::singleInstanceLock().acquire(QString::fromLocal8Bit(argv[1]))) {
        const bool held = karvo::singleInstanceLock().failure() == 0;
        std::fputs(held ? "busy\n" : "unusable\n", stdout);
        std::fflush(stdout);
        return held ? 1 : 3;
    }
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
