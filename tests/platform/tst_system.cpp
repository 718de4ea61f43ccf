#include <QTest>

#include <qcoro/qcorotask.h>

#include "await_task.h"
#include "platform/dns.h"
#include "platform/system.h"
#include "recording_command_runner.h"
#include "test_main.h"

using namespace karvo;
using namespace karvo::test;
using namespace Qt::StringLiterals;

namespace {

CommandResult output(const QString& text, int exitCode = 0)
{
    return { true, exitCode, text, {} };
}

const CommandResult missing { false, -1, {}, u"not found"_s };

const QString serviceOrder = u"An asterisk (*) denotes that a network service is disabled.\n"
                             "(1) USB 10/100/1000 LAN\n"
                             "(Hardware Port: USB 10/100/1000 LAN, Device: en10)\n"
                             "\n"
                             "(2) Thunderbolt Bridge Home\n"
                             "(Hardware Port: Thunderbolt Bridge, Device: en1)\n"
                             "\n"
                             "(3) Wi-Fi\n"
                             "(Hardware Port: Wi-Fi, Device: en0)\n"_s;

QString routeFor(const QString& device)
{
    return u"   route to: default\ndestination: default\n       mask: default\n    gateway: 192.168.1.1\n  interface: "_s
        + device + u"\n      flags: <UP,GATEWAY,DONE,STATIC,PRCLONING>\n"_s;
}

// The network tools of one Mac with one service, keeping its DNS servers between calls.
class FakeMacTools final : public CommandRunner
{
public:
    QStringList dns;
    bool hasRoute = true;
    QStringList lines;

    QCoro::Task<CommandResult> run(QString program, QStringList arguments) override
    {
        lines.append((QStringList { program } + arguments).join(u' '));
        if (program == u"route"_s)
            co_return output(
                hasRoute ? routeFor(u"en0"_s) : u"route: writing to routing socket: not in table"_s, hasRoute ? 0 : 1);
        if (arguments.value(0) == u"-listnetworkserviceorder"_s)
            co_return output(serviceOrder);
        if (arguments.value(0) == u"-getdnsservers"_s) {
            co_return output(
                dns.isEmpty() ? u"There aren't any DNS Servers set on Wi-Fi.\n"_s : dns.join(u'\n') + u'\n');
        }
        if (arguments.value(0) == u"-setdnsservers"_s) {
            dns = arguments.mid(2);
            if (dns == QStringList { u"Empty"_s })
                dns.clear();
            co_return output({});
        }
        co_return missing;
    }

    QStringList setLines() const
    {
        QStringList out;
        for (const QString& line : lines) {
            if (line.contains(u"-setdnsservers"_s))
                out.append(line);
        }
        return out;
    }
};

} // namespace

class TestSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkIsAdmin_data()
    {
        QTest::addColumn<CommandResult>("stat");
        QTest::addColumn<bool>("expected");
        QTest::newRow("root-owned setuid") << output(u"root:admin -rwsr-xr-x\n"_s) << true;
        QTest::newRow("user-owned") << output(u"me:staff -rwxr-xr-x\n"_s) << false;
        QTest::newRow("root without setuid") << output(u"root:admin -rwxr-xr-x\n"_s) << false;
        QTest::newRow("missing file") << output({}, 1) << false;
        QTest::newRow("no stat tool") << missing << false;
    }

    void checkIsAdmin()
    {
        QFETCH(CommandResult, stat);
        QFETCH(bool, expected);
        RecordingCommandRunner runner;
        runner.answer(u"stat"_s, stat);
        System system(runner);
        system.setCorePathProvider([] { return u"/Applications/Karvo App.app/Contents/MacOS/KarvoCore"_s; });

        QCOMPARE(awaitTask(system.checkIsAdmin()), expected);
        QCOMPARE(runner.calls.size(), 1);
        QCOMPARE(runner.calls[0].program, u"stat"_s);
        const QStringList arguments { u"-f"_s, u"%Su:%Sg %Sp"_s,
            u"/Applications/Karvo App.app/Contents/MacOS/KarvoCore"_s };
        QCOMPARE(runner.calls[0].arguments, arguments);
    }

    void authorizeCore_data()
    {
        QTest::addColumn<CommandResult>("stat");
        QTest::addColumn<CommandResult>("osascript");
        QTest::addColumn<AuthorizeCode>("expected");
        QTest::addColumn<bool>("prompted");
        QTest::newRow("already authorised")
            << output(u"root:admin -rwsr-xr-x"_s) << output({}) << AuthorizeCode::none << false;
        QTest::newRow("granted") << output(u"me:staff -rwxr-xr-x"_s) << output({}) << AuthorizeCode::success << true;
        QTest::newRow("cancelled") << output(u"me:staff -rwxr-xr-x"_s)
                                   << CommandResult { true, 1, {}, u"User canceled. (-128)"_s } << AuthorizeCode::error
                                   << true;
        QTest::newRow("no osascript") << missing << missing << AuthorizeCode::error << true;
    }

    void authorizeCore()
    {
        QFETCH(CommandResult, stat);
        QFETCH(CommandResult, osascript);
        QFETCH(AuthorizeCode, expected);
        QFETCH(bool, prompted);
        // A path that would break out of a script or shell string if it were spliced into one.
        const QString corePath = u"/Users/a b/x\" & (do shell script \"id\") & \"/it's; rm -rf ~/KarvoCore"_s;
        RecordingCommandRunner runner;
        runner.answer(u"stat"_s, stat);
        runner.answer(u"osascript"_s, osascript);
        System system(runner);
        system.setCorePathProvider([&] { return corePath; });

        QCOMPARE(awaitTask(system.authorizeCore()), expected);
        QCOMPARE(runner.calls.size(), prompted ? 2 : 1);
        if (!prompted)
            return;
        const auto& call = runner.calls[1];
        QCOMPARE(call.program, u"osascript"_s);
        const QStringList arguments {
            u"-e"_s,
            u"on run argv"_s,
            u"-e"_s,
            u"set corePath to item 1 of argv"_s,
            u"-e"_s,
            u"do shell script \"chown root:admin \" & quoted form of corePath & \"; chmod +sx \" & quoted form of corePath with administrator privileges"_s,
            u"-e"_s,
            u"end run"_s,
            corePath,
        };
        QCOMPARE(call.arguments, arguments);
    }

    void authorizeCoreWithoutTheTools()
    {
        // On a system without the macOS tools the prompt cannot run: an error, not a crash.
        ProcessCommandRunner runner(5000);
        System system(runner);
        system.setCorePathProvider([] { return u"/nonexistent/KarvoCore"_s; });
        QCOMPARE(awaitTask(system.checkIsAdmin()), false);
        QCOMPARE(awaitTask(system.authorizeCore()), AuthorizeCode::error);
    }

    void defaultServiceName_data()
    {
        QTest::addColumn<CommandResult>("route");
        QTest::addColumn<CommandResult>("order");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("wi-fi") << output(routeFor(u"en0"_s)) << output(serviceOrder) << std::optional(u"Wi-Fi"_s);
        QTest::newRow("multi-word name") << output(routeFor(u"en1"_s)) << output(serviceOrder)
                                         << std::optional(u"Thunderbolt Bridge Home"_s);
        QTest::newRow("en10 is not en1") << output(routeFor(u"en10"_s)) << output(serviceOrder)
                                         << std::optional(u"USB 10/100/1000 LAN"_s);
        QTest::newRow("en1 alone is not en10")
            << output(routeFor(u"en1"_s)) << output(u"(1) USB LAN\n(Hardware Port: USB LAN, Device: en10)\n"_s)
            << std::optional<QString>();
        QTest::newRow("no default route") << output(u"route: writing to routing socket: not in table\n"_s, 1)
                                          << output(serviceOrder) << std::optional<QString>();
        QTest::newRow("unknown device") << output(routeFor(u"utun3"_s)) << output(serviceOrder)
                                        << std::optional<QString>();
        QTest::newRow("order number only")
            << output(routeFor(u"en0"_s)) << output(u"(1)\n(Hardware Port: Wi-Fi, Device: en0)\n"_s)
            << std::optional<QString>();
        QTest::newRow("no route tool") << missing << output(serviceOrder) << std::optional<QString>();
        QTest::newRow("no networksetup") << output(routeFor(u"en0"_s)) << missing << std::optional<QString>();
    }

    void defaultServiceName()
    {
        QFETCH(CommandResult, route);
        QFETCH(CommandResult, order);
        QFETCH(std::optional<QString>, expected);
        RecordingCommandRunner runner;
        runner.answer(u"route -n get default"_s, route);
        runner.answer(u"networksetup -listnetworkserviceorder"_s, order);
        MacOS macOS(runner);
        QCOMPARE(awaitTask(macOS.defaultServiceName()), expected);
        QCOMPARE(runner.lines().value(0), u"route -n get default"_s);
    }

    void systemDnsReadsTheList()
    {
        RecordingCommandRunner runner;
        runner.answer(u"route"_s, output(routeFor(u"en0"_s)));
        runner.answer(u"networksetup -listnetworkserviceorder"_s, output(serviceOrder));
        runner.answer(u"networksetup -getdnsservers Wi-Fi"_s, output(u"1.1.1.1\n8.8.4.4\n"_s));
        MacOS macOS(runner);
        const QStringList expected { u"1.1.1.1"_s, u"8.8.4.4"_s };
        QCOMPARE(awaitTask(macOS.systemDns()), std::optional(expected));
        QCOMPARE(macOS.savedDns(), std::optional(expected));
    }

    void updateDns_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("applyLine");
        QTest::addColumn<QString>("restoreLine");
        QTest::newRow("automatic") << QStringList {} << u"networksetup -setdnsservers Wi-Fi 223.5.5.5"_s
                                   << u"networksetup -setdnsservers Wi-Fi Empty"_s;
        QTest::newRow("user servers") << QStringList { u"1.1.1.1"_s, u"9.9.9.9"_s }
                                      << u"networksetup -setdnsservers Wi-Fi 1.1.1.1 9.9.9.9 223.5.5.5"_s
                                      << u"networksetup -setdnsservers Wi-Fi 1.1.1.1 9.9.9.9"_s;
    }

    void updateDns()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, applyLine);
        QFETCH(QString, restoreLine);
        FakeMacTools tools;
        tools.dns = before;
        MacOS macOS(tools);

        awaitTask(macOS.updateDns(false));
        QCOMPARE(tools.setLines(), QStringList { applyLine });
        // Applying again finds the resolver in place and changes nothing.
        awaitTask(macOS.updateDns(false));
        QCOMPARE(tools.setLines(), QStringList { applyLine });
        // Restoring takes the added resolver away again, even after the second apply.
        awaitTask(macOS.updateDns(true));
        QCOMPARE(tools.setLines(), (QStringList { applyLine, restoreLine }));
        QCOMPARE(tools.dns, before);
        // A second restore (the exit sequence after the settings listener) leaves it alone.
        awaitTask(macOS.updateDns(true));
        QCOMPARE(tools.setLines().size(), 2);
    }

    void updateDnsWithoutService()
    {
        FakeMacTools tools;
        tools.hasRoute = false;
        MacOS macOS(tools);
        QCOMPARE(awaitTask(macOS.systemDns()), std::optional<QStringList>());
        awaitTask(macOS.updateDns(false));
        awaitTask(macOS.updateDns(true));
        QCOMPARE(tools.lines, (QStringList(3, u"route -n get default"_s)));
    }

    void restoreWithoutApplyDoesNothing()
    {
        FakeMacTools tools;
        tools.dns = { u"1.1.1.1"_s };
        MacOS macOS(tools);
        awaitTask(macOS.updateDns(true));
        QVERIFY(tools.setLines().isEmpty());
    }

    void realToolsAreMissingHere()
    {
        ProcessCommandRunner runner(5000);
        MacOS macOS(runner);
        QCOMPARE(awaitTask(macOS.defaultServiceName()), std::optional<QString>());
        awaitTask(macOS.updateDns(false));
        QCOMPARE(macOS.savedDns(), std::optional<QStringList>());
    }

    void isWifi_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("en0") << u"en0"_s << true;
        QTest::newRow("eth0") << u"eth0"_s << true;
        QTest::newRow("wlan0") << u"wlan0"_s << true;
        QTest::newRow("Wi-Fi") << u"Wi-Fi"_s << true;
        QTest::newRow("EN0 upper") << u"EN0"_s << true;
        QTest::newRow("en1") << u"en1"_s << false;
        QTest::newRow("en01") << u"en01"_s << false;
        QTest::newRow("eth1") << u"eth1"_s << false;
        QTest::newRow("utun") << u"utun3"_s << false;
    }

    void isWifi()
    {
        QFETCH(QString, name);
        QFETCH(bool, expected);
        QCOMPARE(NetworkInterfaceExt::isWifi(name), expected);
    }

    void includesIPv4()
    {
        const QNetworkInterface loopback = QNetworkInterface::interfaceFromName(u"lo"_s);
        if (!loopback.isValid())
            QSKIP("no loopback interface named lo");
        QVERIFY(NetworkInterfaceExt::includesIPv4(loopback));
        QVERIFY(!NetworkInterfaceExt::includesIPv4(QNetworkInterface()));
    }
};

KARVO_TEST_MAIN(TestSystem)
#include "tst_system.moc"
