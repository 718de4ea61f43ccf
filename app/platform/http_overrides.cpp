#include "platform/http_overrides.h"

#include <QNetworkAccessManager>

#include "common/print.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

VeltoHttpOverrides::Sources& sources()
{
    static VeltoHttpOverrides::Sources current;
    return current;
}

constexpr int defaultMixedPort = 7892;

} // namespace

void VeltoHttpOverrides::setSources(Sources newSources)
{
    sources() = std::move(newSources);
}

void VeltoHttpOverrides::install()
{
    // Qt owns and deletes the factory.
    QNetworkProxyFactory::setApplicationProxyFactory(new VeltoHttpOverrides);
}

QNetworkAccessManager* VeltoHttpOverrides::createHttpClient(QObject* parent)
{
    auto* manager = new QNetworkAccessManager(parent);
    // Set on the manager itself, so no built-in exception for local names applies.
    manager->setProxyFactory(new VeltoHttpOverrides);
    return manager;
}

QString VeltoHttpOverrides::handleFindProxy(const QUrl& uri)
{
    if (uri.host() == u"127.0.0.1"_s)
        return u"DIRECT"_s;
    const auto& current = sources();
    const bool isStart = current.isRunning ? current.isRunning() : false;
    commonPrint().log(u"find "_s + uri.toString() + u" proxy:"_s + (isStart ? u"true"_s : u"false"_s), LogLevel::info);
    return proxyDirective(uri);
}

QString VeltoHttpOverrides::proxyDirective(const QUrl& uri)
{
    if (uri.host() == u"127.0.0.1"_s)
        return u"DIRECT"_s;
    const auto& current = sources();
    const int port = current.mixedPort ? current.mixedPort() : defaultMixedPort;
    const bool isStart = current.isRunning ? current.isRunning() : false;
    if (!isStart)
        return u"DIRECT"_s;
    return u"PROXY localhost:"_s + QString::number(port);
}

bool VeltoHttpOverrides::connectsDirectly(QNetworkAccessManager& manager, const QUrl& url)
{
    const QNetworkProxyQuery query(url);
    QList<QNetworkProxy> proxies;
    if (QNetworkProxyFactory* factory = manager.proxyFactory()) {
        // Asked silently: the manager logs its own question when it sends.
        if (dynamic_cast<VeltoHttpOverrides*>(factory))
            return proxyDirective(url) == u"DIRECT"_s;
        proxies = factory->queryProxy(query);
    } else if (manager.proxy().type() != QNetworkProxy::DefaultProxy) {
        proxies = { manager.proxy() };
    } else {
        proxies = QNetworkProxyFactory::proxyForQuery(query);
    }
    return proxies.isEmpty() || proxies.first().type() == QNetworkProxy::NoProxy;
}

QNetworkProxy VeltoHttpOverrides::toNetworkProxy(const QString& directive)
{
    static const QString prefix = u"PROXY "_s;
    if (!directive.startsWith(prefix))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const QString hostPort = directive.mid(prefix.size());
    const qsizetype colon = hostPort.lastIndexOf(u':');
    return QNetworkProxy(QNetworkProxy::HttpProxy, hostPort.left(colon), quint16(hostPort.mid(colon + 1).toUInt()));
}

QList<QNetworkProxy> VeltoHttpOverrides::queryProxy(const QNetworkProxyQuery& query)
{
    // The rule is for HTTP clients: listening and plain sockets stay direct.
    if (query.queryType() != QNetworkProxyQuery::UrlRequest)
        return { QNetworkProxy(QNetworkProxy::NoProxy) };
    return { toNetworkProxy(handleFindProxy(query.url())) };
}

QString packageInfoUa(const QString& version)
{
    return u"Trellan/v"_s + version + u" clash-verge Platform/macos"_s;
}

} // namespace karvo
