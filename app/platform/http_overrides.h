#pragma once

#include <functional>

#include <QNetworkProxyFactory>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QObject;

namespace karvo {

// The proxy rule of the application's own HTTP traffic: straight out while the proxy is off,
// through the core's mixed port while it runs, and always direct to 127.0.0.1.
class VeltoHttpOverrides final : public QNetworkProxyFactory
{
public:
    // Where the rule reads the proxy's state; wired by the controller. Defaults: port 7892,
    // not running.
    struct Sources
    {
        std::function<int()> mixedPort;
        std::function<bool()> isRunning;
    };

    static void setSources(Sources sources);

    // Makes the rule the process-wide default of every network manager.
    static void install();

    // A network manager that follows the rule for every host, "localhost" included.
    static QNetworkAccessManager* createHttpClient(QObject* parent = nullptr);

    // "DIRECT" or "PROXY localhost:<port>", logged.
    static QString handleFindProxy(const QUrl& uri);
    // The same decision, not logged.
    static QString proxyDirective(const QUrl& uri);
    // Whether a request for `url` on `manager` goes straight to the URL's host, as the
    // manager would decide: its own proxy or factory, else the application's.
    static bool connectsDirectly(QNetworkAccessManager& manager, const QUrl& url);
    static QNetworkProxy toNetworkProxy(const QString& directive);

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;
};

// The subscription User-Agent of an application version: "Trellan/v<version> clash-verge
// Platform/macos".
QString packageInfoUa(const QString& version = QStringLiteral(KARVO_VERSION));

} // namespace karvo
