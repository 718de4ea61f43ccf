// lock_holder <lock file>: prints "locked" and holds the single-instance lock until killed,
// or prints "busy" and exits with 1 when another process holds it.
#include <cstdio>

#include <QCoreApplication>

#include "platform/single_instance_lock.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    if (!karvo::singleInstanceLock().acquire(QString::fromLocal8Bit(argv[1]))) {
        std::fputs("busy\n", stdout);
        std::fflush(stdout);
        return 1;
    }
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
