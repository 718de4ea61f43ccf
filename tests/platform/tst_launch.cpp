#include <QTest>

#include <qcoro/qcorotask.h>

#include "await_task.h"
#include "common/print.h"
#include "platform/channel.h"
#include "platform/launch.h"
#include "test_main.h"

using namespace karvo;
using namespace karvo::test;
using namespace Qt::StringLiterals;

namespace {

// The host side of "launch_at_startup", as the host program serves it.
struct FakeHost
{
    std::optional<bool> enabled = false; // none: the host answers without a value
    QList<QVariant> setCalls;

    void serve(MethodChannels& channels)
    {
        channels.setHandler(u"launch_at_startup"_s, [this](MethodCall call) -> QCoro::Task<MethodReply> {
            if (call.method == u"launchAtStartupIsEnabled"_s)
                co_return enabled ? MethodReply::success(*enabled) : MethodReply::success();
            if (call.method == u"launchAtStartupSetEnabled"_s) {
                setCalls.append(call.arguments);
                enabled = call.arguments.toMap().value(u"setEnabledValue"_s).toBool();
                co_return MethodReply::success();
            }
            co_return MethodReply::notImplemented();
        });
    }
};

QVariant setEnabledArguments(bool value)
{
    return QVariantMap { { u"setEnabledValue"_s, value } };
}

} // namespace

class TestLaunch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void channelReplies()
    {
        MethodChannels channels;
        MethodChannel channel(u"window_ext"_s, channels);
        QVERIFY_THROWS_EXCEPTION(MissingPluginException, awaitTask(channel.invokeMethod(u"anything"_s)));

        channel.setMethodCallHandler([](MethodCall call) -> QCoro::Task<MethodReply> {
            if (call.method == u"echo"_s)
                co_return MethodReply::success(call.arguments);
            if (call.method == u"fail"_s)
                co_return MethodReply::error(u"E1"_s, u"broken"_s);
            co_return MethodReply::notImplemented();
        });
        QCOMPARE(awaitTask(channel.invokeMethod(u"echo"_s, 42)), QVariant(42));
        QVERIFY_THROWS_EXCEPTION(MissingPluginException, awaitTask(channel.invokeMethod(u"other"_s)));
        try {
            awaitTask(channel.invokeMethod(u"fail"_s));
            QFAIL("no exception");
        } catch (const PlatformException& error) {
            QCOMPARE(error.code(), u"E1"_s);
        }
        // Other channels are untouched; removing the handler empties the channel again.
        QVERIFY(!channels.hasHandler(u"launch_at_startup"_s));
        channel.setMethodCallHandler({});
        QVERIFY(!channels.hasHandler(u"window_ext"_s));
    }

    void enableAndDisable_data()
    {
        QTest::addColumn<bool>("initially");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QList<QVariant>>("expectedSets");
        QTest::newRow("enable when off") << false << true << QList<QVariant> { setEnabledArguments(true) };
        QTest::newRow("enable when on") << true << true << QList<QVariant> {};
        QTest::newRow("disable when on") << true << false << QList<QVariant> { setEnabledArguments(false) };
        QTest::newRow("disable when off") << false << false << QList<QVariant> {};
    }

    void enableAndDisable()
    {
        QFETCH(bool, initially);
        QFETCH(bool, enable);
        QFETCH(QList<QVariant>, expectedSets);
        MethodChannels channels;
        FakeHost host;
        host.enabled = initially;
        host.serve(channels);
        AutoLaunch autoLaunch(channels);

        QCOMPARE(awaitTask(enable ? autoLaunch.enable() : autoLaunch.disable()), true);
        QCOMPARE(host.setCalls, expectedSets);
        QCOMPARE(awaitTask(autoLaunch.isEnable()), enable);
    }

    void updateStatus_data()
    {
        QTest::addColumn<bool>("initially");
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<QList<QVariant>>("expectedSets");
        QTest::newRow("on, wanted on") << true << true << QList<QVariant> {};
        QTest::newRow("on, wanted off") << true << false << QList<QVariant> { setEnabledArguments(false) };
        QTest::newRow("off, wanted on") << false << true << QList<QVariant> { setEnabledArguments(true) };
        QTest::newRow("off, wanted off") << false << false << QList<QVariant> {};
    }

    void updateStatus()
    {
        QFETCH(bool, initially);
        QFETCH(bool, wanted);
        QFETCH(QList<QVariant>, expectedSets);
        MethodChannels channels;
        FakeHost host;
        host.enabled = initially;
        host.serve(channels);
        AutoLaunch autoLaunch(channels);

        awaitTask(autoLaunch.updateStatus(wanted));
        QTRY_COMPARE(host.setCalls, expectedSets);
        QCOMPARE(host.enabled, std::optional(wanted));
    }

    void emptyAnswerFails()
    {
        MethodChannels channels;
        FakeHost host;
        host.enabled.reset();
        host.serve(channels);
        AutoLaunch autoLaunch(channels);
        QVERIFY_THROWS_EXCEPTION(KarvoError, awaitTask(autoLaunch.isEnable()));
        QVERIFY_THROWS_EXCEPTION(KarvoError, awaitTask(autoLaunch.updateStatus(true)));
        QVERIFY(host.setCalls.isEmpty());
    }

    void appPathIsResolved()
    {
        MethodChannels channels;
        AutoLaunch autoLaunch(channels);
        QCOMPARE(autoLaunch.appPath(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    }

    void initApp_data()
    {
        QTest::addColumn<int>("outcome"); // 0 available, 1 not available, 2 throws
        QTest::addColumn<QStringList>("expectedLog");
        QTest::newRow("available") << 0 << QStringList {};
        QTest::newRow("not available") << 1 << QStringList { u"[APP] 警告: 无法获取有效的API配置"_s };
        QTest::newRow("fails") << 2 << QStringList { u"[APP] 应用初始化失败: config fetch broke"_s };
    }

    void initApp()
    {
        QFETCH(int, outcome);
        QFETCH(QStringList, expectedLog);
        QStringList log;
        commonPrint().setAppLogSink([&](const QString& line, LogLevel) { log.append(line); });
        int checks = 0;
        InitService::setCheckAvailability([&, outcome]() -> QCoro::Task<bool> {
            ++checks;
            if (outcome == 2)
                throw KarvoError(u"config fetch broke"_s);
            co_return outcome == 0;
        });

        awaitTask(InitService::initApp());
        QCOMPARE(checks, 1);
        QCOMPARE(log, expectedLog);
        commonPrint().setAppLogSink({});
        InitService::setCheckAvailability({});
    }

    void webViewIsAlwaysAvailable()
    {
        QVERIFY(awaitTask(WebView2Checker::isWebView2Available()));
        QVERIFY(awaitTask(WebView2Checker::isWebView2Available()));
    }
};

KARVO_TEST_MAIN(TestLaunch)
#include "tst_launch.moc"
