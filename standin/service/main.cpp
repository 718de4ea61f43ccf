#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "demo_service.h"

// A local stand-in for the service, for the demo and for trying the client by hand.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("karvo-demo-service"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves the service's API, remote configuration and "
                                                    "subscription on 127.0.0.1 from fixture files."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Port to listen on (default: a free one)."), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption fixturesOption(QStringLiteral("fixtures"), QStringLiteral("Folder of the fixture files."),
        QStringLiteral("DIR"), QStringLiteral(KARVO_DEMO_FIXTURES));
    parser.addOption(portOption);
    parser.addOption(fixturesOption);
    parser.process(application);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fputs("karvo-demo-service: --port takes a number from 0 to 65535\n", stderr);
        return 2;
    }
    karvo::standin::DemoService service(parser.value(fixturesOption));
    if (service.listen(quint16(port)) == 0) {
        std::fprintf(stderr, "karvo-demo-service: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("karvo-demo-service listening on %s\n", qPrintable(service.baseUrl()));
    std::printf("  API base:      %s\n", qPrintable(service.apiBaseUrl()));
    std::printf("  demo account:  %s / %s\n", qPrintable(service.demoEmail()), qPrintable(service.demoPassword()));
    std::printf("  point the client at it: KARVO_SERVICE_URL=%s\n", qPrintable(service.baseUrl()));
    std::fflush(stdout);
    return application.exec();
}
