#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include "stand_in_core.h"

// Started by the application with the path of its socket as the only argument.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: KarvoCore <socket path>\n", stderr);
        return 2;
    }

    karvo::standin::Json faults = karvo::standin::Json::object();
    const QString faultsPath = qEnvironmentVariable("KARVO_CORE_FAULTS");
    if (!faultsPath.isEmpty()) {
        QFile file(faultsPath);
        if (file.open(QIODevice::ReadOnly))
            faults = karvo::standin::Json::parse(file.readAll().toStdString(), nullptr, false);
        if (!faults.is_object())
            faults = karvo::standin::Json::object();
    }

    karvo::standin::StandInCore core(arguments.at(1), faults);
    // From inside the event loop, so that a connection refused at once still ends the process.
    QTimer::singleShot(0, &core, &karvo::standin::StandInCore::connectToApplication);
    return application.exec();
}
