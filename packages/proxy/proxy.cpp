#include "proxy/proxy.h"

#include <vector>

#include <QDir>

#include "platform/app_path.h"
#include "platform/system.h"
#include "proxy/linux_proxy.h"

using namespace Qt::StringLiterals;

namespace karvo::plugins {

Proxy::Proxy(CommandRunner& runner)
    : _runner(runner)
{ }

SerializedProxy::SerializedProxy(ProxyPlatform& inner)
    : _inner(inner)
    , _queue(u"system proxy"_s)
{ }

QCoro::Task<bool> SerializedProxy::startProxy(int port, QStringList bypassDomain)
{
    ProxyPlatform* inner = &_inner;
    // Built before the co_await: a temporary with a destructor inside a co_await expression is
    // destroyed twice by this compiler.
    LatestQueue::Job job = [inner, port, bypassDomain] { return inner->startProxy(port, bypassDomain); };
    co_return co_await _queue.submit(std::move(job));
}

QCoro::Task<bool> SerializedProxy::stopProxy()
{
    ProxyPlatform* inner = &_inner;
    LatestQueue::Job job = [inner] { return inner->stopProxy(); };
    co_return co_await _queue.submit(std::move(job));
}

ProxyPlatform& proxy()
{
#ifdef Q_OS_MACOS
    static Proxy platform(systemCommandRunner());
#else
    static LinuxProxy platform(
        systemCommandRunner(), [] { return QDir(appPath().homeDirPath()).filePath(u"system_proxy_backup.json"_s); });
#endif
    static SerializedProxy instance(platform);
    return instance;
}

QStringList Proxy::parseNetworkServices(const QString& listing)
{
    QStringList services;
    for (const QString& line : listing.split(u'\n')) {
        // The tool's output ends with a line feed; an empty line names no service.
        if (line.contains(u'*') || line.trimmed().isEmpty())
            continue;
        services.append(line);
    }
    return services;
}

QList<QStringList> Proxy::startArguments(const QString& service, int port, const QStringList& bypassDomain)
{
    const QString address = u"127.0.0.1"_s;
    const QString portText = QString::number(port);
    return {
        { u"-setwebproxystate"_s, service, u"on"_s },
        { u"-setwebproxy"_s, service, address, portText },
        { u"-setsecurewebproxystate"_s, service, u"on"_s },
        { u"-setsecurewebproxy"_s, service, address, portText },
        { u"-setsocksfirewallproxystate"_s, service, u"on"_s },
        { u"-setsocksfirewallproxy"_s, service, address, portText },
        { u"-setproxybypassdomains"_s, service, bypassDomain.join(u',') },
    };
}

QList<QStringList> Proxy::stopArguments(const QString& service)
{
    return {
        { u"-setautoproxystate"_s, service, u"off"_s },
        { u"-setwebproxystate"_s, service, u"off"_s },
        { u"-setsecurewebproxystate"_s, service, u"off"_s },
        { u"-setsocksfirewallproxystate"_s, service, u"off"_s },
        { u"-setproxybypassdomains"_s, service, QString() },
    };
}

QCoro::Task<std::optional<QStringList>> Proxy::_getNetworkDeviceListWithMacos()
{
    QStringList arguments;
    arguments.append(u"-listallnetworkservices"_s);
    const CommandResult result = co_await _runner.run(QString::fromLatin1(networksetup), arguments);
    if (!result.started)
        co_return std::nullopt;
    co_return parseNetworkServices(result.standardOutput);
}

QCoro::Task<bool> Proxy::runForServices(std::function<QList<QStringList>(const QString& service)> commandsOf)
{
    const std::optional<QStringList> services = co_await _getNetworkDeviceListWithMacos();
    if (!services)
        co_return false;
    const QString program = QString::fromLatin1(networksetup);
    for (const QString& service : *services) {
        // The commands of one service run side by side; services one after another. An exit
        // status is not a failure: only a tool that cannot be run is.
        std::vector<QCoro::Task<CommandResult>> running;
        for (const QStringList& arguments : commandsOf(service))
            running.push_back(_runner.run(program, arguments));
        for (QCoro::Task<CommandResult>& command : running) {
            const CommandResult result = co_await std::move(command);
            if (!result.started)
                co_return false;
        }
    }
    co_return true;
}

QCoro::Task<bool> Proxy::startProxy(int port, QStringList bypassDomain)
{
    std::function<QList<QStringList>(const QString&)> commands
        = [port, bypassDomain](const QString& service) { return startArguments(service, port, bypassDomain); };
    const bool done = co_await runForServices(std::move(commands));
    co_return done;
}

QCoro::Task<bool> Proxy::stopProxy()
{
    std::function<QList<QStringList>(const QString&)> commands
        = [](const QString& service) { return stopArguments(service); };
    const bool done = co_await runForServices(std::move(commands));
    co_return done;
}

} // namespace karvo::plugins
