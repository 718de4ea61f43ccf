#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "app_delegate.h"
#include "await_task.h"
#include "common/task.h"
#include "launch_at_startup.h"
#include "platform/channel.h"
#include "registrant.h"
#include "test_main.h"
#include "window_ext/window_ext.h"

using namespace karvo;
using namespace karvo::host;
using namespace Qt::StringLiterals;

namespace {

class FakeLoginItems final : public LoginItems
{
public:
    bool enabled = false;
    bool accept = true;
    int changes = 0;
    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool value) override
    {
        ++changes;
        if (accept)
            enabled = value;
        return accept;
    }
    void removeUnfinishedWrites() const override { }
};

QVariantMap setEnabledArgs(const QVariant& value)
{
    return { { u"setEnabledValue"_s, value } };
}

} // namespace

class HostTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        _delegate = std::make_unique<AppDelegate>(std::make_shared<FakeLoginItems>());
        _delegate->applicationStarted(*qApp);
        WindowExt::instance().attach();
    }

    void quitRequestBecomesOneShouldTerminate()
    {
        QSignalSpy terminate(&WindowExt::instance(), &WindowExt::shouldTerminate);
        QVERIFY(!QApplication::quitOnLastWindowClosed());
        for (int i = 0; i < 2; ++i) {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
        }
        QCOMPARE(terminate.count(), 2); // one per request
        // The event loop is still running: a cancelled quit does not end it.
        bool stillRunning = false;
        QTimer::singleShot(0, this, [&] { stillRunning = true; });
        QTRY_VERIFY(stillRunning);
    }

    // The library's side of the channel answers nothing to any call and turns only
    // "shouldTerminate" into a quit request.
    void windowChannelCalls_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("terminates");
        QTest::addColumn<int>("taskbars");
        QTest::newRow("shouldTerminate") << u"shouldTerminate"_s << 1 << 0;
        QTest::newRow("taskbarCreated") << u"taskbarCreated"_s << 0 << 1;
        QTest::newRow("unknown") << u"windowMoved"_s << 0 << 0;
    }

    void windowChannelCalls()
    {
        QFETCH(QString, method);
        WindowExt::instance().attach();
        QSignalSpy terminate(&WindowExt::instance(), &WindowExt::shouldTerminate);
        QSignalSpy taskbar(&WindowExt::instance(), &WindowExt::taskbarCreated);
        const MethodReply reply = karvo::test::awaitTask(MethodChannels::instance().send(
            QString::fromLatin1(WindowExt::channelName), MethodCall { method, QVariant(42) }));
        QCOMPARE(reply.kind, MethodReply::Kind::success);
        QVERIFY(!reply.value.isValid());
        QTEST(int(terminate.count()), "terminates");
        QTEST(int(taskbar.count()), "taskbars");
    }

    void reopenShowsHiddenWindowsOnly()
    {
        QWidget first, second;
        first.show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        first.hide();
        // A visible window: nothing changes.
        QVERIFY(AppDelegate::applicationShouldHandleReopen(AppDelegate::hasVisibleWindows()));
        QVERIFY(!first.isVisible());
        second.hide();
        // Hidden top-level widgets that are not the application's windows stay hidden.
        QMenu menu;
        QWidget tooltip(nullptr, Qt::ToolTip);
        QDialog closedDialog;
        for (QWidget* shown : std::initializer_list<QWidget*> { &menu, &tooltip, &closedDialog }) {
            shown->show();
            shown->hide();
        }
        QWidget neverShown;
        QVERIFY(!AppDelegate::hasVisibleWindows());
        QVERIFY(AppDelegate::applicationShouldHandleReopen(false));
        QVERIFY(first.isVisible());
        QVERIFY(second.isVisible());
        QVERIFY(!menu.isVisible());
        QVERIFY(!tooltip.isVisible());
        QVERIFY(!closedDialog.isVisible());
        QVERIFY(!neverShown.isVisible());
    }

    void launchAtStartupMethods_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("enabledAfter");
        QTest::addColumn<int>("changes");
        using K = MethodReply::Kind;
        QTest::newRow("set true") << u"launchAtStartupSetEnabled"_s << QVariant(setEnabledArgs(true)) << int(K::success)
                                  << true << 1;
        QTest::newRow("set false") << u"launchAtStartupSetEnabled"_s << QVariant(setEnabledArgs(false))
                                   << int(K::success) << false << 1;
        QTest::newRow("no arguments") << u"launchAtStartupSetEnabled"_s << QVariant() << int(K::success) << false << 0;
        QTest::newRow("not a map") << u"launchAtStartupSetEnabled"_s << QVariant(true) << int(K::success) << false << 0;
        QTest::newRow("map without key") << u"launchAtStartupSetEnabled"_s << QVariant(QVariantMap()) << int(K::success)
                                         << false << 0;
        QTest::newRow("not a boolean") << u"launchAtStartupSetEnabled"_s << QVariant(setEnabledArgs(u"yes"_s))
                                       << int(K::error) << false << 0;
        QTest::newRow("other capitalisation")
            << u"LaunchAtStartupSetEnabled"_s << QVariant(setEnabledArgs(true)) << int(K::notImplemented) << false << 0;
        QTest::newRow("unknown") << u"launchAtStartupToggle"_s << QVariant() << int(K::notImplemented) << false << 0;
    }

    void launchAtStartupMethods()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        FakeLoginItems items;
        const MethodReply reply = handleLaunchAtStartup(MethodCall { method, arguments }, items);
        QTEST(int(reply.kind), "kind");
        QTEST(items.enabled, "enabledAfter");
        QTEST(items.changes, "changes");
        QCOMPARE(handleLaunchAtStartup(MethodCall { u"launchAtStartupIsEnabled"_s, {} }, items).value.toBool(),
            items.enabled);
    }

    void launchAtStartupFailureStillAnswersSuccess()
    {
        FakeLoginItems items;
        items.accept = false;
        const MethodReply reply
            = handleLaunchAtStartup(MethodCall { u"launchAtStartupSetEnabled"_s, setEnabledArgs(true) }, items);
        QCOMPARE(reply.kind, MethodReply::Kind::success);
        QVERIFY(!handleLaunchAtStartup(MethodCall { u"launchAtStartupIsEnabled"_s, {} }, items).value.toBool());
    }

    void channelIsServedThroughTheRegistry()
    {
        std::optional<MethodReply> reply;
        auto body = [](std::optional<MethodReply>& out) -> QCoro::Task<> {
            MethodCall call { u"launchAtStartupIsEnabled"_s, {} };
            out = co_await MethodChannels::instance().send(u"launch_at_startup"_s, std::move(call));
        };
        runDetached(body(reply), u"channel"_s);
        QTRY_VERIFY(reply.has_value());
        QCOMPARE(reply->kind, MethodReply::Kind::success);
        QCOMPARE(reply->value.toBool(), false);
    }

    void desktopEntryWritesThePathAsData()
    {
        QTemporaryDir dir;
        const QString path = u"/opt/My Apps/Kar\"vo $HOME `x` 100%\\bin/Karvo"_s;
        DesktopAutostartLoginItems items(dir.path() + u"/autostart"_s, path);
        QVERIFY(!items.isEnabled());
        QVERIFY(items.setEnabled(true));
        QVERIFY(items.isEnabled());
        QFile file(items.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(file.readAll());
        QVERIFY2(content.contains(
                     QStringLiteral("Exec=\"/opt/My Apps/Kar\\\\\"vo \\\\$HOME \\\\`x\\\\` 100%%\\\\\\\\bin/Karvo\"")),
            qPrintable(content));
        QVERIFY2(content.contains(u"\nIcon=karvo\n"_s), qPrintable(content)); // the installed icon
        QVERIFY(items.setEnabled(false));
        QVERIFY(!items.isEnabled());
        QVERIFY(items.setEnabled(false)); // removing what is not there is fine
        // A line break could end the entry's line and add keys of its own: refused.
        DesktopAutostartLoginItems broken(dir.path(), u"/bin/a\nExec=evil"_s);
        QVERIFY(!broken.setEnabled(true));
        QVERIFY(!broken.isEnabled());
    }

    // The autostart folder is shared: a write of our entry cut short leaves its new file there,
    // and start-up removes that one only.
    void unfinishedEntryWritesGo()
    {
        QTemporaryDir dir;
        DesktopAutostartLoginItems items(dir.path(), u"/usr/bin/karvo"_s);
        QVERIFY(items.setEnabled(true));
        const QStringList names { u"karvo.desktop.tmp-5x0q2"_s, u"other.desktop.tmp-5x0q2"_s, u"karvo.desktop.bak"_s };
        for (const QString& name : names)
            QVERIFY(QFile(dir.filePath(name)).open(QIODevice::WriteOnly));
        items.removeUnfinishedWrites();
        QStringList left = QDir(dir.path()).entryList(QDir::Files);
        left.sort();
        QCOMPARE(left, (QStringList { u"karvo.desktop"_s, u"karvo.desktop.bak"_s, u"other.desktop.tmp-5x0q2"_s }));
        QVERIFY(items.isEnabled());
    }

    void executableIsFoundAsTheShellFoundIt()
    {
        // Started as "karvo" from a terminal or a desktop entry, the entry for login must name
        // the program in PATH, not a file of that name in whatever directory it was started from.
        QTemporaryDir bin;
        QFile program(bin.path() + u"/karvo"_s);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.close();
        QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + oldPath);
        const QString found = LoginItems::executableFromArgv0(u"karvo"_s);
        qputenv("PATH", oldPath);
        QCOMPARE(found, bin.path() + u"/karvo"_s);
        QCOMPARE(LoginItems::executableFromArgv0(u"/usr/bin/karvo"_s), u"/usr/bin/karvo"_s); // a link stays a link
        QCOMPARE(LoginItems::executableFromArgv0(u"build/bin/Karvo"_s), QDir::current().absoluteFilePath(u"build/bin/Karvo"_s));
    }

    void launchAgentWritesThePathAsData()
    {
        QTemporaryDir dir;
        LaunchAgentLoginItems items(dir.path(), u"/Applications/A&B <x>.app/Contents/MacOS/Karvo"_s);
        QVERIFY(items.setEnabled(true));
        QVERIFY(items.isEnabled());
        QFile file(items.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<string>/Applications/A&amp;B &lt;x&gt;.app/Contents/MacOS/Karvo</string>"));
        QVERIFY(items.setEnabled(false));
        QVERIFY(!QFile::exists(items.filePath()));
    }

    void facilitiesRegisterInOrder()
    {
        const QStringList names = registerPlatformFacilities();
        QCOMPARE(names.size(), 17);
        QCOMPARE(names.first(), u"connectivity"_s);
        QCOMPARE(names.at(15), u"window_ext"_s);
        QCOMPARE(names.last(), u"window_manager"_s);
        QVERIFY(WindowExtPlugin::sharedInstance() != nullptr);
    }

private:
    std::unique_ptr<AppDelegate> _delegate;
};

KARVO_TEST_GUI_MAIN(HostTest)
#include "tst_host.moc"
