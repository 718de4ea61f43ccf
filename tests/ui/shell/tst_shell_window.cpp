#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include "await_task.h"
#include "controller_rig.h"
#include "fake_shell.h"
#include "l10n/locale.h"
#include "providers/provider_container.h"
#include "test_main.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/navigation.h"
#include "ui/navigation/navigator.h"
#include "ui/shell/home_page.h"
#include "ui/shell/main_window.h"
#include "ui/shell/managers.h"
#include "ui/shell/navigation_bar.h"
#include "ui/shell/status_manager.h"
#include "ui/theme/theme.h"
#include "ui/views/kit/view_destinations.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/context_ext.h"
#include "ui/widgets/transitions.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;

namespace {

QStringList labelsOf(const QList<NavigationItem>& items)
{
    QStringList out;
    for (const NavigationItem& item : items)
        out << enumText(item.label);
    return out;
}

} // namespace

class TestShellWindow : public QObject
{
    Q_OBJECT

private:
    ControllerRig rig;
    Shell shell;
    FakeWindow window;
    QList<bool> autoLaunchCalls;

    void setWidth(double width) { rig.container->app().viewSize.setValue(QSizeF(width, 700)); }

    // The widgets of `wanted` that Tab reaches, starting at `start`, within one round.
    static QSet<QWidget*> reachedByTab(QWidget* start, const QSet<QWidget*>& wanted)
    {
        start->setFocus(Qt::TabFocusReason);
        QSet<QWidget*> reached;
        for (int i = 0; i < 40 && reached.size() < wanted.size(); ++i) {
            if (wanted.contains(QApplication::focusWidget()))
                reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return reached;
    }
    void setOpenLogs(bool on)
    {
        rig.container->settings().appSetting.update([on](AppSettingProps props) {
            props.openLogs = on;
            return props;
        });
    }

private Q_SLOTS:
    void init()
    {
        rig.build();
        // The items of the application's own navigation, with their icons and pages.
        DerivedHooks derived;
        derived.navigationItems = [](bool openLogs, bool hasMore) { return navigation().getItems(openLogs, hasMore); };
        rig.container = std::make_unique<ProviderContainer>(QList<ProviderOverride> {}, nullptr, derived);
        ControllerHooks hooks;
        shell.setWindow(std::shared_ptr<WindowShell>(&window, [](WindowShell*) {}));
        shell.setNavigation(std::shared_ptr<NavigationShell>(&navigation(), [](NavigationShell*) {}));
        hooks.shell = &shell;
        hooks.updateDns = [](bool) -> QCoro::Task<> { co_return; };
        hooks.updateAutoLaunch = [this](bool on) -> QCoro::Task<> {
            autoLaunchCalls << on;
            co_return;
        };
        rig.attach(std::move(hooks));
        window.calls.clear();
        autoLaunchCalls.clear();
    }

    void cleanup() { rig.reset(); }

    void itemsPerViewMode_data()
    {
        QTest::addColumn<bool>("openLogs");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("600 is the narrow layout")
            << true << true << 600.0 << QStringList { u"dashboard"_s, u"plans"_s, u"more"_s, u"profile"_s };
        QTest::newRow("601 is the wide layout")
            << true << true << 601.0 << QStringList { u"dashboard"_s, u"logs"_s, u"plans"_s, u"more"_s, u"profile"_s };
        QTest::newRow("no logs, no more, wide")
            << false << false << 1280.0 << QStringList { u"dashboard"_s, u"plans"_s, u"profile"_s };
        QTest::newRow("no more, narrow") << true << false << 400.0
                                         << QStringList { u"dashboard"_s, u"plans"_s, u"profile"_s };
    }

    void itemsPerViewMode()
    {
        QFETCH(bool, openLogs);
        QFETCH(bool, hasMore);
        QFETCH(double, width);
        QFETCH(QStringList, labels);
        const auto mode = width > 600 ? NavigationItemMode::desktop : NavigationItemMode::mobile;
        const QList<NavigationItem> all = navigation().getItems(openLogs, hasMore);
        QCOMPARE(all.size(), 8);
        QCOMPARE(labelsOf(itemsForMode(all, mode)), labels);
        // The logs page is never in the bottom bar; the more list has it only when enabled.
        QCOMPARE(labelsOf(itemsForMode(all, NavigationItemMode::more)).contains(u"logs"_s), openLogs);
        QCOMPARE(Navigation::title(all.last()), u"My Profile"_s);
        QCOMPARE(Navigation::title(all.first()), u"Home"_s);
    }

    void pagesAreBuiltOnceAndKept()
    {
        setWidth(1280);
        setOpenLogs(true);
        rig.container->app().currentPageLabel.setValue(PageLabel::plans);
        HomePage home(*rig.controller, *rig.container);
        home.resize(1280, 800);
        home.show();
        QCOMPARE(home.currentLabel(), std::optional(PageLabel::plans));
        QVERIFY(home.sidebar()->isVisible());
        QVERIFY(!home.bottomBar()->isVisibleTo(&home));
        QWidget* plans = home.page(PageLabel::plans);
        QVERIFY(plans);
        QVERIFY(!home.page(PageLabel::profile));

        // The rail switches pages through the controller.
        const auto& rail = home.sidebar()->rail().destinations();
        QCOMPARE(rail.size(), 4);
        QTest::mouseClick(rail[3], Qt::LeftButton);
        QCOMPARE(rig.container->app().currentPageLabel.value(), PageLabel::profile);
        QCOMPARE(home.currentLabel(), std::optional(PageLabel::profile));
        QVERIFY(rail[3]->isSelected());
        rig.controller->toPage(PageLabel::plans);
        QCOMPARE(home.page(PageLabel::plans), plans);
        QVERIFY(plans->isVisible());

        // A label that is not among the items leaves the page where it is.
        rig.controller->toPage(PageLabel::requests);
        QCOMPARE(home.currentLabel(), std::optional(PageLabel::plans));

        // Narrow: the bottom bar instead of the sidebar, the same kept page.
        setWidth(500);
        QVERIFY(!home.sidebar()->isVisibleTo(&home));
        QVERIFY(home.bottomBar()->isVisibleTo(&home));
        QCOMPARE(home.bottomBar()->destinations().size(), 3);
        QCOMPARE(home.page(PageLabel::plans), plans);
    }

    void initialPageFallsBackToTheFirst()
    {
        setWidth(1280);
        setOpenLogs(false);
        rig.container->app().currentPageLabel.setValue(PageLabel::logs);
        HomePage home(*rig.controller, *rig.container);
        QCOMPARE(home.currentLabel(), std::optional(PageLabel::dashboard));
        QCOMPARE(home.sidebar()->rail().currentIndex(), 0);
        // The logs page appears: the page view lands on it without animating.
        setOpenLogs(true);
        QCOMPARE(home.currentLabel(), std::optional(PageLabel::logs));
    }

    void backPopsASubPageThenHides()
    {
        setWidth(1280);
        HomePage home(*rig.controller, *rig.container);
        home.show();
        QWidget* dashboard = home.page(PageLabel::dashboard);
        Navigator* navigator = Navigator::of(dashboard);
        QVERIFY(navigator);
        runDetached(navigator->push(new QWidget), u"push"_s);
        QTRY_VERIFY(navigator->canPop());
        awaitTask(home.handleBack());
        QTRY_VERIFY(!navigator->canPop());
        QVERIFY(window.calls.isEmpty());
        // At the root the application hides (minimise on exit is on by default).
        awaitTask(home.handleBack());
        QCOMPARE(window.calls, QStringList { u"hide"_s });
    }

    void loadingOverlayHidesOnTheBarrierOnly()
    {
        std::optional<ProvidedDestination<SubscriptionCheckDestination>> check;
        check.emplace([](QWidget*, const SubscriptionCheckDestination&) -> QCoro::Task<> { co_return; });
        HomePage home(*rig.controller, *rig.container);
        check.reset();
        home.resize(800, 600);
        home.show();
        QVERIFY(home.isLoading());
        QTest::mouseClick(home.loadingOverlay()->card(), Qt::LeftButton);
        QVERIFY(home.isLoading());
        QTest::mouseClick(home.loadingOverlay(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!home.isLoading());
    }

    void windowGeometryIsRestoredAndKept()
    {
        // Within the offscreen screen (800 by 600), which bounds a restored window.
        rig.container->settings().windowSetting.setValue(WindowProps { 720, 520, 40.0, 30.0 });
        MainWindow main;
        main.attach(*rig.controller, *rig.container);
        QCOMPARE(main.size(), QSize(720, 520));
        QCOMPARE(main.pos(), QPoint(30, 40));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.resize(760, 560);
        QTRY_COMPARE(rig.container->settings().windowSetting.value().width, 760.0);
        QCOMPARE(rig.container->settings().windowSetting.value().height, 560.0);
    }

    // The window is on screen before the application takes it (the window comes first at
    // start-up), so no resize tells its size: the layout must come from its real size at once.
    void layoutFollowsTheRealSizeFromTheStart_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("mobile");
        QTest::newRow("default 680: the rail") << 680 << false;
        QTest::newRow("560: the bottom bar") << 560 << true;
    }

    void layoutFollowsTheRealSizeFromTheStart()
    {
        QFETCH(int, width);
        QFETCH(bool, mobile);
        rig.container->app().viewSize.setValue(QSizeF(mobile ? 1280 : 0, 700));
        rig.container->settings().windowSetting.setValue(
            WindowProps { double(width), 580, std::nullopt, std::nullopt });
        MainWindow main;
        main.resize(width, 580);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.attach(*rig.controller, *rig.container);
        QCOMPARE(rig.container->app().isMobileView.value(), mobile);
        auto* home = new HomePage(*rig.controller, *rig.container);
        main.setCentralWidget(home);
        QCOMPARE(home->sidebar()->isVisibleTo(home), !mobile);
        QCOMPARE(home->bottomBar()->isVisibleTo(home), mobile);
    }

    // Ctrl+1 to Ctrl+9 choose the destinations in order, and Tab reaches every control of the
    // sidebar.
    void keyboardReachesEveryDestination()
    {
        setWidth(1280);
        setOpenLogs(true);
        QWidget frame;
        frame.resize(1000, 700);
        auto* layout = new QVBoxLayout(&frame);
        auto* home = new HomePage(*rig.controller, *rig.container);
        layout->addWidget(home);
        frame.show();
        QApplication::setActiveWindow(&frame);
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QTest::keyClick(&frame, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(home->currentLabel(), std::optional(PageLabel::logs));
        QTest::keyClick(&frame, Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(home->currentLabel(), std::optional(PageLabel::profile));
        // Beyond the last destination: nothing changes.
        QTest::keyClick(&frame, Qt::Key_9, Qt::ControlModifier);
        QCOMPARE(home->currentLabel(), std::optional(PageLabel::profile));

        const QList<NavigationDestination*> rail = home->sidebar()->rail().destinations();
        QSet<QWidget*> wanted(rail.begin(), rail.end());
        wanted.insert(home->sidebar()->findChild<QWidget*>(u"settingsButton"_s));
        QCOMPARE(reachedByTab(rail.first(), wanted), wanted);
        // Enter on a focused destination opens its page.
        rail[2]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rail[2], Qt::Key_Return);
        QCOMPARE(home->currentLabel(), std::optional(PageLabel::plans));

        // The bottom bar of the narrow layout, the same way.
        setWidth(500);
        QTRY_VERIFY(home->bottomBar()->isVisible());
        const QList<NavigationDestination*> bar = home->bottomBar()->destinations();
        const QSet<QWidget*> barWanted(bar.begin(), bar.end());
        QTRY_VERIFY(bar.last()->isVisible());
        QCOMPARE(reachedByTab(bar.first(), barWanted), barWanted);
    }

    // Launch at login follows the setting, but only the last of quick changes reaches the system.
    void launchAtLoginTakesTheLastOfQuickChanges()
    {
        MainWindow main;
        main.attach(*rig.controller, *rig.container);
        for (int i = 0; i < 3; ++i) {
            rig.controller->updateAutoLaunch();
            rig.clock.advance(200);
        }
        QVERIFY(autoLaunchCalls.isEmpty());
        rig.clock.advance(600);
        QTRY_COMPARE(autoLaunchCalls, QList<bool> { true });
    }

    void closingHidesOrExitsBySetting()
    {
        MainWindow main;
        main.attach(*rig.controller, *rig.container);
        QCloseEvent close;
        QApplication::sendEvent(&main, &close);
        QVERIFY(!close.isAccepted());
        QTRY_COMPARE(window.calls, QStringList { u"hide"_s });
    }

    // Writes the home page in both themes, wide and narrow, in Chinese and Russian, when asked
    // to (KARVO_SCREENSHOT_DIR): these are for looking at, not for comparing.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("KARVO_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("KARVO_SCREENSHOT_DIR is not set");
        QDir().mkpath(dir);
        setOpenLogs(true);
        struct Shot
        {
            QString locale;
            Brightness brightness;
            int width;
        };
        const QList<Shot> shots { { u"zh_CN"_s, Brightness::light, 1280 }, { u"ru"_s, Brightness::dark, 1280 },
            { u"ru"_s, Brightness::light, 600 }, { u"zh_CN"_s, Brightness::dark, 600 } };
        for (const Shot& shot : shots) {
            const Locale locale = Locale::fromTag(shot.locale);
            LocaleNotifier::instance().load(locale);
            ThemeInputs inputs = theme().inputs();
            inputs.brightness = shot.brightness;
            inputs.localeName = shot.locale;
            theme().setInputs(inputs);
            theme().setApplyToApplication(true);
            theme().apply();
            setWidth(shot.width);
            QWidget frame;
            frame.resize(shot.width, 800);
            auto* layout = new QVBoxLayout(&frame);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* home = new HomePage(*rig.controller, *rig.container);
            layout->addWidget(home);
            StatusQueue queue(rig.clock);
            StatusManager status(queue, &frame);
            // The pre-release ribbon on one of them, to see it over the page.
            PreReleaseBanner* banner
                = PreReleaseBanner::install(frame, shot.width == 600 && shot.brightness == Brightness::dark);
            frame.show();
            rig.controller->toPage(PageLabel::plans);
            queue.message(Navigation::title(PageLabel::plans),
                std::make_shared<const CommonMessage::Action>(
                    CommonMessage::Action { Navigation::title(PageLabel::more), [] {} }));
            if (banner)
                banner->raise();
            QTest::qWait(400);
            const QString name = u"%1/home-%2-%3-%4.png"_s.arg(dir, shot.locale,
                shot.brightness == Brightness::dark ? u"dark"_s : u"light"_s, QString::number(shot.width));
            QVERIFY(frame.grab().save(name));
        }
    }

    void statusMessagesShowInTheWindow()
    {
        QWidget host;
        host.resize(420, 300);
        StatusQueue queue(rig.clock);
        StatusManager manager(queue, &host);
        host.show();
        queue.message(u"first"_s);
        queue.message(u"second"_s);
        QCOMPARE(manager.shownText(), u"first"_s);
        // It comes in with the fade-through: unseen for the first 30 %, then fading in while it
        // grows from 92 %; once in, drawn plainly.
        AnimationController* entrance = manager.entrance();
        entrance->setElapsed(60);
        auto* effect = qobject_cast<TransformEffect*>(manager.graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->opacity(), 0.0);
        QCOMPARE(effect->scale(), 0.92);
        entrance->setElapsed(195);
        QVERIFY(effect->opacity() > 0.5 && effect->opacity() < 1);
        entrance->setElapsed(300);
        QVERIFY(!manager.graphicsEffect());
        // Narrower than 500: the card takes the available width.
        QCOMPARE(manager.card()->width(), 420 - 24);
        // A swipe dismisses it and the next one shows at once.
        QWidget* card = manager.card();
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(20, 20));
        QMouseEvent move(QEvent::MouseMove, QPointF(150, 20), card->mapToGlobal(QPointF(150, 20)), Qt::LeftButton,
            Qt::LeftButton, {});
        QApplication::sendEvent(card, &move);
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(150, 20));
        QCOMPARE(manager.shownText(), u"second"_s);
    }

    // A message posted from inside the window with an action shows the action's label; pressing
    // it removes the message, then runs the action.
    void statusActionShowsItsLabel()
    {
        MainWindow main;
        main.resize(600, 400);
        StatusQueue queue(rig.clock);
        StatusManager manager(queue, &main);
        main.setStatusQueue(&queue);
        auto* page = new QPushButton(u"page"_s);
        main.setCentralWidget(page);
        main.show();
        int pressed = 0;
        QString shownAtPress;
        BuildContextExtension::showNotifier(
            page, u"Profile removed"_s, MessageActionState { u"Undo"_s, [&] {
                                                                shownAtPress = queue.shown().value(0).text;
                                                                ++pressed;
                                                            } });
        BuildContextExtension::showNotifier(page, u"next"_s);
        QCOMPARE(manager.shownText(), u"Profile removed"_s);
        auto* action = manager.card()->findChild<QPushButton*>();
        QVERIFY(action && action->isVisible());
        QCOMPARE(action->text(), u"Undo"_s);
        QTest::mouseClick(action, Qt::LeftButton);
        QCOMPARE(pressed, 1);
        QCOMPARE(shownAtPress, u"next"_s);
        QCOMPARE(manager.shownText(), u"next"_s);
        QVERIFY(!action->isVisibleTo(manager.card()));
        main.setStatusQueue(nullptr);
    }
};

KARVO_TEST_GUI_MAIN(TestShellWindow)
#include "tst_shell_window.moc"
