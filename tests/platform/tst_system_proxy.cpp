#include <QTest>

#include "await_task.h"
#include "platform/command_runner.h"
#include "proxy/proxy.h"
#include "recording_command_runner.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;
using karvo::test::RecordingCommandRunner;

namespace {
const QString tool = u"/usr/sbin/networksetup"_s;

CommandResult listing(const QString& output)
{
    return CommandResult { true, 0, output, {} };
}

// The argument lists, in order, of the calls after the listing.
QList<QStringList> commandArguments(const RecordingCommandRunner& runner)
{
    QList<QStringList> out;
    for (qsizetype i = 1; i < runner.calls.size(); ++i)
        out << runner.calls[i].arguments;
    return out;
}
} // namespace

class TestSystemProxy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startProxy_data()
    {
        QTest::addColumn<QString>("services");
        QTest::addColumn<QStringList>("bypass");
        QTest::addColumn<QList<QStringList>>("expected");

        const QString note = u"An asterisk (*) denotes that a network service is disabled.\n"_s;
        const auto forService = [](const QString& s, const QString& bypass) {
            return QList<QStringList> {
                { u"-setwebproxystate"_s, s, u"on"_s },
                { u"-setwebproxy"_s, s, u"127.0.0.1"_s, u"7892"_s },
                { u"-setsecurewebproxystate"_s, s, u"on"_s },
                { u"-setsecurewebproxy"_s, s, u"127.0.0.1"_s, u"7892"_s },
                { u"-setsocksfirewallproxystate"_s, s, u"on"_s },
                { u"-setsocksfirewallproxy"_s, s, u"127.0.0.1"_s, u"7892"_s },
                { u"-setproxybypassdomains"_s, s, bypass },
            };
        };
        QTest::newRow("disabled service skipped, bypass joined")
            << note + u"Wi-Fi\n*Thunderbolt Bridge\n"_s << QStringList { u"localhost"_s, u"*.local"_s, u"10.0.0.0/8"_s }
            << forService(u"Wi-Fi"_s, u"localhost,*.local,10.0.0.0/8"_s);
        QTest::newRow("empty bypass is one empty argument")
            << note + u"USB 10/100 LAN\n"_s << QStringList {} << forService(u"USB 10/100 LAN"_s, QString());
        QTest::newRow("services one after another")
            << note + u"Wi-Fi\nEthernet\n"_s << QStringList { u"a"_s }
            << forService(u"Wi-Fi"_s, u"a"_s) + forService(u"Ethernet"_s, u"a"_s);
        QTest::newRow("no enabled service") << note + u"*Wi-Fi\n"_s << QStringList { u"a"_s } << QList<QStringList> {};
    }

    void startProxy()
    {
        QFETCH(QString, services);
        QFETCH(QStringList, bypass);
        QFETCH(QList<QStringList>, expected);

        RecordingCommandRunner runner;
        runner.answer(tool + u" -listallnetworkservices"_s, listing(services));
        plugins::Proxy proxy(runner);
        QVERIFY(awaitTask(proxy.startProxy(7892, bypass)));
        QCOMPARE(runner.calls.first().program, tool);
        QCOMPARE(runner.calls.first().arguments, QStringList { u"-listallnetworkservices"_s });
        for (const auto& call : runner.calls)
            QCOMPARE(call.program, tool);
        QCOMPARE(commandArguments(runner), expected);
    }

    void stopProxy()
    {
        RecordingCommandRunner runner;
        runner.answer(tool + u" -listallnetworkservices"_s,
            listing(u"An asterisk (*) denotes that a network service is disabled.\nWi-Fi\n*Bridge\n"_s));
        // A service the tool rejects is no failure.
        runner.answer(tool + u" -setautoproxystate"_s, CommandResult { true, 4, {}, u"not a service"_s });
        plugins::Proxy proxy(runner);
        QVERIFY(awaitTask(proxy.stopProxy()));
        const QList<QStringList> expected {
            { u"-setautoproxystate"_s, u"Wi-Fi"_s, u"off"_s },
            { u"-setwebproxystate"_s, u"Wi-Fi"_s, u"off"_s },
            { u"-setsecurewebproxystate"_s, u"Wi-Fi"_s, u"off"_s },
            { u"-setsocksfirewallproxystate"_s, u"Wi-Fi"_s, u"off"_s },
            { u"-setproxybypassdomains"_s, u"Wi-Fi"_s, QString() },
        };
        QCOMPARE(commandArguments(runner), expected);
    }

    void missingToolFails_data()
    {
        QTest::addColumn<QString>("failing"); // the command line prefix that cannot be run
        QTest::newRow("listing") << tool;
        QTest::newRow("a service command") << tool + u" -setwebproxy"_s;
    }

    void missingToolFails()
    {
        QFETCH(QString, failing);
        RecordingCommandRunner runner;
        runner.answer(tool + u" -listallnetworkservices"_s, listing(u"note *\nWi-Fi\nEthernet\n"_s));
        runner.answer(failing, CommandResult {});
        plugins::Proxy proxy(runner);
        QVERIFY(!awaitTask(proxy.startProxy(7892, { u"a"_s })));
        // It stops at the first service.
        for (const auto& call : runner.calls)
            QVERIFY(!call.arguments.contains(u"Ethernet"_s));
        if (failing == tool)
            QVERIFY(!awaitTask(proxy.stopProxy()));
    }

    // This system has no network-setup tool: both operations report failure.
    void realRunnerWithoutTool()
    {
        if (QFile::exists(tool))
            QSKIP("the network-setup tool exists here");
        ProcessCommandRunner runner(1000);
        plugins::Proxy proxy(runner);
        QVERIFY(!awaitTask(proxy.startProxy(7892, { u"localhost"_s }), 1000));
        QVERIFY(!awaitTask(proxy.stopProxy(), 1000));
    }
};

KARVO_TEST_MAIN(TestSystemProxy)
#include "tst_system_proxy.moc"
