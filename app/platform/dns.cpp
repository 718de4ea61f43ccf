#include "platform/dns.h"

#include <QRegularExpression>

#include "platform/system.h"

using namespace Qt::StringLiterals;

namespace karvo {

MacOS::MacOS(CommandRunner& runner)
    : _runner(runner)
{ }

MacOS& MacOS::instance()
{
    static MacOS instance(systemCommandRunner());
    return instance;
}

QCoro::Task<std::optional<QString>> MacOS::defaultServiceName()
{
    QStringList routeArguments { u"-n"_s, u"get"_s, u"default"_s };
    const CommandResult route = co_await _runner.run(u"route"_s, routeArguments);
    if (!route.started)
        co_return std::nullopt;
    QString interfaceLine;
    for (const QString& line : route.standardOutput.split(u'\n')) {
        if (line.contains(u"interface:"_s)) {
            interfaceLine = line;
            break;
        }
    }
    const QStringList parts = interfaceLine.trimmed().split(u' ');
    if (parts.size() != 2)
        co_return std::nullopt;
    const QString device = parts[1];

    QStringList orderArguments { u"-listnetworkserviceorder"_s };
    const CommandResult order = co_await _runner.run(u"networksetup"_s, orderArguments);
    if (!order.started)
        co_return std::nullopt;
    // The device name must end where it ends: "en1" is not "en10".
    const QRegularExpression devicePattern(u"Device: "_s + QRegularExpression::escape(device) + u"(?![A-Za-z0-9])"_s);
    static const QRegularExpression orderLine(u"^\\(\\d+\\).*"_s);
    for (const QString& block : order.standardOutput.split(u"\n\n"_s)) {
        if (!devicePattern.match(block).hasMatch())
            continue;
        for (const QString& line : block.split(u'\n')) {
            if (!orderLine.match(line).hasMatch())
                continue;
            const QString trimmed = line.trimmed();
            const qsizetype space = trimmed.indexOf(u' ');
            if (space < 0 || space + 1 >= trimmed.size())
                co_return std::nullopt;
            co_return trimmed.mid(space + 1);
        }
        co_return std::nullopt;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QStringList>> MacOS::readDns(QString serviceName)
{
    QStringList arguments { u"-getdnsservers"_s, serviceName };
    const CommandResult result = co_await _runner.run(u"networksetup"_s, arguments);
    if (!result.ok())
        co_return std::nullopt;
    const QString output = result.standardOutput.trimmed();
    if (output.startsWith(u"There aren't any DNS Servers set on"_s))
        co_return QStringList {};
    QStringList servers;
    for (const QString& line : output.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            servers.append(line.trimmed());
    }
    co_return servers;
}

QCoro::Task<std::optional<QStringList>> MacOS::systemDns()
{
    const auto serviceName = co_await defaultServiceName();
    if (!serviceName)
        co_return std::nullopt;
    auto servers = co_await readDns(*serviceName);
    // A list holding our own resolver is not what the user had: keep the earlier one.
    if (servers && !servers->contains(QString::fromLatin1(publicResolver)))
        _savedDns = servers;
    co_return servers;
}

QCoro::Task<> MacOS::setDns(QString serviceName, QStringList servers)
{
    QStringList arguments { u"-setdnsservers"_s, serviceName };
    if (servers.isEmpty())
        arguments.append(u"Empty"_s);
    else
        arguments.append(servers);
    co_await _runner.run(u"networksetup"_s, arguments);
}

QCoro::Task<> MacOS::updateDns(bool restore)
{
    const auto serviceName = co_await defaultServiceName();
    if (!serviceName)
        co_return;
    if (restore) {
        if (!_savedDns)
            co_return;
        const QStringList servers = *_savedDns;
        // Restored once: a later restore must not undo a change the user made since.
        _savedDns.reset();
        co_await setDns(*serviceName, servers);
        co_return;
    }
    const auto current = co_await readDns(*serviceName);
    const QString resolver = QString::fromLatin1(publicResolver);
    if (!current || current->contains(resolver))
        co_return;
    _savedDns = current;
    QStringList servers = *current;
    servers.append(resolver);
    co_await setDns(*serviceName, servers);
}

namespace NetworkInterfaceExt {

bool includesIPv4(const QNetworkInterface& networkInterface)
{
    const auto entries = networkInterface.addressEntries();
    return std::any_of(entries.begin(), entries.end(),
        [](const QNetworkAddressEntry& entry) { return entry.ip().protocol() == QAbstractSocket::IPv4Protocol; });
}

bool isWifi(const QString& interfaceName)
{
    const QString name = interfaceName.toLower();
    return name.contains(u"wlan"_s) || name.contains(u"wi-fi"_s) || name == u"en0"_s || name == u"eth0"_s;
}

} // namespace NetworkInterfaceExt

} // namespace karvo
