#include <QString>

#include "app_delegate.h"
#include "karvo/app.h"

int main(int argc, char** argv)
{
    // The executable's own path, absolute, is what starts at login.
    const QString executable = karvo::host::LoginItems::executableFromArgv0(QString::fromLocal8Bit(argv[0]));
    karvo::host::AppDelegate delegate(karvo::host::LoginItems::forPlatform(executable));
    return karvo::runApp(argc, argv, &delegate);
}
