#include "karvo/app.h"

#include <QApplication>
#include <QTimer>

#include "application.h"
#include "window_ext/window_ext.h"

int karvo::runApp(int argc, char** argv, HostDelegate* host)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Karvo"));
    QApplication::setOrganizationName(QStringLiteral("Karvo"));
    QApplication::setApplicationVersion(QStringLiteral(KARVO_VERSION));
    // The window is hidden to the tray, not closed, so its closing must not end the process.
    QApplication::setQuitOnLastWindowClosed(false);
    if (host)
        host->applicationStarted(application);

    WindowExt::instance().attach();
    QObject::connect(&WindowExt::instance(), &WindowExt::shouldTerminate, &application, [] { QCoreApplication::exit(0); });

    MainWindow window;
    window.show();

    // KARVO_QUIT_AFTER_MS lets scripted runs (screenshots, smoke tests) end the demo on their own.
    const int quitAfter = qEnvironmentVariableIntValue("KARVO_QUIT_AFTER_MS");
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &application, &QCoreApplication::quit);

    return QApplication::exec();
}
