#include <QCoreApplication>
#include <QFileInfo>

#include "app_delegate.h"
#include "karvo/app.h"

int main(int argc, char** argv)
{
    // The executable's own path, absolute, is what starts at login.
    const QString executable = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    karvo::host::AppDelegate delegate(karvo::host::LoginItems::forPlatform(executable));
    return karvo::runApp(argc, argv, &delegate);
}
