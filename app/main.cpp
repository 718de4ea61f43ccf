#include "karvo/app.h"

#include <QApplication>
#include <QTimer>

#include "application.h"

int runApp(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Karvo"));
    QApplication::setOrganizationName(QStringLiteral("Karvo"));
    QApplication::setApplicationVersion(QStringLiteral(KARVO_VERSION));
    // The window is hidden to the tray, not closed, so its closing must not end the process.
    QApplication::setQuitOnLastWindowClosed(false);

    karvo::MainWindow window;
    window.show();

    // KARVO_QUIT_AFTER_MS lets scripted runs (screenshots, smoke tests) end the demo on their own.
    const int quitAfter = qEnvironmentVariableIntValue("KARVO_QUIT_AFTER_MS");
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &application, &QCoreApplication::quit);

    return QApplication::exec();
}
