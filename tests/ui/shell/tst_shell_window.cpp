#include <cmath>

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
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
#include "ui/theme/color_scheme.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/views/kit/view_destinations.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/context_ext.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/transitions.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;

Q_DECLARE_METATYPE(karvo::DynamicSchemeVariant)
Q_DECLARE_METATYPE(karvo::Brightness)

namespace {

QStringList labelsOf(const QList<NavigationItem>& items)
{
    QStringList out;
    for (const NavigationItem& item : items)
        out << enumText(item.label);
    return out;
}

// A 420 × 300 window with the status layer over it, its clocks held still: the test steps them.
struct StatusRig
{
    QWidget host;
    StatusQueue queue;
    StatusManager manager;

    explicit StatusRig(Clock& clock)
        : queue(clock)
        , manager(queue, &host)
    {
        host.resize(420, 300);
        for (AnimationController* animation :
            { manager.entrance(), manager.sizing(), manager.movement(), manager.folding() })
            animation->pause();
        host.show();
    }
};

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

    // Pointer events on the status card at `at` in its window (which stays put while the card
    // moves), with their times (for the fling).
    static void mouse(QWidget* card, QEvent::Type type, QPointF at, qint64 time)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const QPointF global = card->window()->mapToGlobal(at);
        QMouseEvent event(type, card->mapFromGlobal(global), global, button, held, {});
        event.setTimestamp(quint64(time));
        QApplication::sendEvent(card, &event);
    }
    static void press(QWidget* card, QPointF at, qint64 time = 0) { mouse(card, QEvent::MouseButtonPress, at, time); }
    static void drag(QWidget* card, QPointF at, qint64 time = 0) { mouse(card, QEvent::MouseMove, at, time); }
    static void release(QWidget* card, QPointF at, qint64 time = 0)
    {
        mouse(card, QEvent::MouseButtonRelease, at, time);
    }
    static void swipe(QWidget* card, QPointF from, QPointF to)
    {
        press(card, from);
        drag(card, to);
        release(card, to);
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

    // The selected rail glyph is white on the indicator in the light theme where white reads
    // (the default seed's container: 4.6:1), and the container's own foreground where it would
    // not (a pale container: 1.07:1 on yellow, 1.29:1 on any tonal scheme).
    void railSelectedGlyphIsWhiteWhereItReads_data()
    {
        QTest::addColumn<QColor>("seed");
        QTest::addColumn<DynamicSchemeVariant>("variant");
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<QString>("expected");
        const QColor blue(0x19, 0x76, 0xD2);
        QTest::newRow("default blue, content")
            << blue << DynamicSchemeVariant::content << Brightness::light << u"white"_s;
        QTest::newRow("deep purple, content")
            << QColor(0x66, 0x53, 0x90) << DynamicSchemeVariant::content << Brightness::light << u"white"_s;
        QTest::newRow("yellow, content") << QColor(0xFF, 0xFF, 0x00) << DynamicSchemeVariant::content
                                         << Brightness::light << u"onPrimaryContainer"_s;
        QTest::newRow("blue, tonal spot")
            << blue << DynamicSchemeVariant::tonalSpot << Brightness::light << u"onPrimaryContainer"_s;
        QTest::newRow("dark") << blue << DynamicSchemeVariant::content << Brightness::dark << u"primary 90 %"_s;
    }

    void railSelectedGlyphIsWhiteWhereItReads()
    {
        QFETCH(QColor, seed);
        QFETCH(DynamicSchemeVariant, variant);
        QFETCH(Brightness, brightness);
        QFETCH(QString, expected);
        const ColorScheme scheme = colorSchemeFromSeed(seed, variant, brightness);
        const QColor glyph = railSelectedIconColor(scheme);
        if (expected == u"white"_s)
            QCOMPARE(glyph, QColor(Qt::white));
        else if (expected == u"onPrimaryContainer"_s)
            QCOMPARE(glyph, scheme.onPrimaryContainer);
        else
            QCOMPARE(glyph, withOpacity(scheme.primary, 0.9));
    }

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
        // Each item carries its page's icon; the dashboard alone has no description.
        QCOMPARE(Navigation::iconOf(all.first()), Icons::spaceDashboard);
        QCOMPARE(Navigation::iconOf(all.last()), Icons::person);
        QCOMPARE(all.first().description, std::nullopt);
        QCOMPARE(all.last().description, std::optional(u"profileDesc"_s));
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

    // Narrow, with page animation on: a switch scrolls the strip of pages over 300 ms (ease-out)
    // from where it stands, the pages on the way passing by; a switch during a switch goes on
    // from there without a jump. Wide, or with the setting off, the page jumps.
    void pageSwitchSlidesOnlyOnTheNarrowLayout()
    {
        setWidth(500);
        setOpenLogs(false);
        HomePage home(*rig.controller, *rig.container);
        home.resize(500, 800);
        home.show();
        PageView* view = home.pageView();
        view->slide()->pause();
        QCOMPARE(home.bottomBar()->destinations().size(), 3); // dashboard, plans, profile
        rig.controller->toPage(PageLabel::profile);
        QCOMPARE(view->position(), 0.0);
        view->slide()->setElapsed(150);
        const double half = 2 * Curves::easeOut.transform(0.5);
        QCOMPARE(view->position(), half);
        QWidget* plans = home.page(PageLabel::plans);
        QWidget* profile = home.page(PageLabel::profile);
        QVERIFY(plans && profile && plans->isVisible() && profile->isVisible());
        // Each page sits in its navigator, which the strip places.
        QCOMPARE(Navigator::of(plans)->x(), int(std::lround((1 - half) * view->width())));
        QCOMPARE(Navigator::of(profile)->x(), int(std::lround((2 - half) * view->width())));
        // Back to plans half way: it turns from where it stands.
        rig.controller->toPage(PageLabel::plans);
        QCOMPARE(view->position(), half);
        view->slide()->setElapsed(150);
        QCOMPARE(view->position(), half + (1 - half) * Curves::easeOut.transform(0.5));
        view->slide()->setElapsed(300);
        QCOMPARE(view->position(), 1.0);
        QCOMPARE(Navigator::of(plans)->pos(), QPoint(0, 0));
        QVERIFY(!profile->isVisible());

        // With the setting off it jumps.
        rig.container->settings().appSetting.update([](AppSettingProps props) {
            props.isAnimateToPage = false;
            return props;
        });
        rig.controller->toPage(PageLabel::dashboard);
        QVERIFY(!view->slide()->isAnimating());
        QCOMPARE(view->position(), 0.0);
        // Wide, with the setting on: it jumps too.
        rig.container->settings().appSetting.update([](AppSettingProps props) {
            props.isAnimateToPage = true;
            return props;
        });
        setWidth(1280);
        home.resize(1280, 800);
        rig.controller->toPage(PageLabel::profile);
        QVERIFY(!view->slide()->isAnimating());
        QCOMPARE(Navigator::of(profile)->pos(), QPoint(0, 0));
        QVERIFY(profile->isVisible());
        QVERIFY(!plans->isVisible());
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
        // It covers the page area only: the rail, or the bottom bar, stays in reach.
        for (const bool narrow : { false, true }) {
            setWidth(narrow ? 500 : 800);
            QWidget* navigation = narrow ? static_cast<QWidget*>(home.bottomBar()) : home.sidebar();
            QTRY_VERIFY(navigation->isVisible());
            QTRY_COMPARE(home.loadingOverlay()->geometry(), home.pageView()->geometry());
            const QPoint onNavigation = navigation->mapTo(&home, navigation->rect().center());
            QWidget* hit = home.childAt(onNavigation);
            QVERIFY(hit && hit != home.loadingOverlay() && !home.loadingOverlay()->isAncestorOf(hit));
        }
        setWidth(800);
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
        StatusRig status(rig.clock);
        StatusQueue& queue = status.queue;
        StatusManager& manager = status.manager;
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
        // A swipe past the threshold slides it away, folds it, and the next one shows at once.
        swipe(manager.card(), { 20, 20 }, { 250, 20 });
        manager.movement()->finish();
        manager.folding()->finish();
        QCOMPARE(manager.shownText(), u"second"_s);
        // A text longer than the card stays on one line, cut with an ellipsis.
        queue._cancelMessage(queue.shown().first().id);
        const QString longText = u"word "_s.repeated(80);
        queue.message(longText);
        QCOMPARE(manager.shownText(), longText);
        auto* label = manager.card()->findChild<QLabel*>();
        QVERIFY(label->text().endsWith(u'…'));
        QVERIFY(!label->wordWrap());
    }

    // The box around the card grows to it over 100 ms, linearly, from the window's end edge, the
    // card centred in it; a swipe follows the pointer, goes back or out from where it is let go
    // (or caught again), and once out the card folds before the next message takes its place.
    void statusCardSlidesFoldsAndItsBoxFollows()
    {
        StatusRig status(rig.clock);
        StatusQueue& queue = status.queue;
        StatusManager& manager = status.manager;
        queue.message(u"first"_s);
        queue.message(u"second"_s);
        const QSizeF card = manager.card()->size();
        QCOMPARE(card.width(), 396.0);
        const double end = 420 - 12;
        const double home = end - card.width();

        // Growing in: half way at 50 ms, its end edge held, the card centred and clipped.
        manager.sizing()->setElapsed(50);
        QCOMPARE(manager.boxRect().size(), card / 2);
        QCOMPARE(manager.boxRect().right(), end);
        QCOMPARE(manager.cardRect().center(), manager.boxRect().center());
        QVERIFY(manager.geometry().width() <= std::ceil(card.width() / 2) + 1);
        manager.sizing()->setElapsed(100);
        QCOMPARE(manager.boxRect().size(), card);
        QCOMPARE(manager.cardRect().left(), home);

        QWidget* cardWidget = manager.card();
        AnimationController* move = manager.movement();
        // A short drag follows the pointer and, let go, goes back over its share of 200 ms.
        press(cardWidget, { 20, 20 });
        drag(cardWidget, { 119, 20 });
        QCOMPARE(manager.cardRect().left(), home + 99);
        release(cardWidget, { 119, 20 });
        QCOMPARE(move->status(), AnimationController::Status::reverse);
        move->setElapsed(25); // half of the 50 ms a quarter of the width takes
        QCOMPARE(manager.cardRect().left(), home + 49.5);
        // Caught on the way back, it goes on from where it stands: no jump.
        press(cardWidget, { 60, 20 });
        QCOMPARE(manager.cardRect().left(), home + 49.5);
        drag(cardWidget, { 60 + 150, 20 }); // now 199.5 of 396: past 40 %
        release(cardWidget, { 60 + 150, 20 });
        QCOMPARE(move->status(), AnimationController::Status::forward);
        const double out = 199.5 / 396;
        move->setElapsed(qRound((1 - out) * 200 / 2));
        QVERIFY(std::abs(manager.cardRect().left() - (home + 396 * (out + 1) / 2)) < 1.5);
        // Caught on the way out and let go short of the threshold: back it comes.
        press(cardWidget, { 10, 20 });
        drag(cardWidget, { 10 - 200, 20 });
        release(cardWidget, { 10 - 200, 20 });
        QCOMPARE(move->status(), AnimationController::Status::reverse);
        move->finish();
        QCOMPARE(manager.cardRect().left(), home);
        QCOMPARE(manager.shownText(), u"first"_s);

        // To the start, past the threshold: out over what is left of 200 ms, unclipped.
        press(cardWidget, { 300, 20 });
        drag(cardWidget, { 100, 20 });
        release(cardWidget, { 100, 20 });
        move->finish();
        QCOMPARE(manager.cardRect().left(), home - card.width());
        QVERIFY(manager.geometry().left() <= int(manager.cardRect().left()));
        // Out of sight it folds: nothing for the first 40 % of 300 ms, then down to nothing.
        AnimationController* fold = manager.folding();
        QCOMPARE(fold->status(), AnimationController::Status::forward);
        fold->setElapsed(120);
        manager.sizing()->finish();
        QCOMPARE(manager.boxRect().height(), card.height());
        fold->setElapsed(210);
        manager.sizing()->finish();
        QVERIFY(manager.boxRect().height() > 0 && manager.boxRect().height() < card.height());
        // A folding card no longer answers the pointer.
        press(cardWidget, { 20, 20 });
        release(cardWidget, { 20, 20 });
        QCOMPARE(fold->status(), AnimationController::Status::forward);
        fold->setElapsed(300);
        // The next one shows at once, in its place, and the box grows to it from where it stood.
        QCOMPARE(manager.shownText(), u"second"_s);
        QCOMPARE(manager.cardRect().left(), home);
        QVERIFY(manager.boxRect().height() < card.height());
        manager.sizing()->setElapsed(100);
        QCOMPARE(manager.boxRect().size(), card);
    }

    // When the next message follows at once (time ran out, or the action was pressed), the one
    // going fades out over the first 30 % of the fade-through while the next one waits unseen.
    // The last one goes at once.
    void statusMessageFadesThroughToTheNext()
    {
        StatusRig status(rig.clock);
        StatusQueue& queue = status.queue;
        StatusManager& manager = status.manager;
        queue.message(u"first"_s);
        manager.entrance()->finish();
        manager.sizing()->finish();
        QVERIFY(!manager.outgoing());
        queue.message(u"second"_s);
        rig.clock.advance(3000);
        QCOMPARE(manager.shownText(), u"second"_s);
        QWidget* outgoing = manager.outgoing();
        QVERIFY(outgoing && outgoing->isVisible());
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(outgoing->graphicsEffect());
        QVERIFY(fade);
        manager.entrance()->setElapsed(45);
        QVERIFY(fade->opacity() > 0 && fade->opacity() < 1);
        QCOMPARE(qobject_cast<TransformEffect*>(manager.graphicsEffect())->opacity(), 0.0);
        manager.entrance()->setElapsed(90);
        QCOMPARE(fade->opacity(), 0.0);
        manager.entrance()->setElapsed(300);
        QVERIFY(!manager.outgoing());
        rig.clock.advance(3000);
        QCOMPARE(manager.shownText(), QString());
        QCoreApplication::processEvents();
        QVERIFY(!manager.outgoing());
    }

    // A quick flick slides the card away however short it was; a flick back against the drag
    // brings it back however far it went.
    void statusCardFlings_data()
    {
        QTest::addColumn<QList<int>>("xs");
        QTest::addColumn<bool>("out");
        // Positions 10 ms apart; the release follows the last move at once.
        QTest::newRow("short quick flick") << QList<int> { 20, 30, 45 } << true;
        QTest::newRow("short slow drag") << QList<int> { 20, 21, 22, 23 } << false;
        QTest::newRow("far, flicked back") << QList<int> { 20, 250, 240 } << false;
        QTest::newRow("far, slow at the end") << QList<int> { 20, 250, 251 } << true;
    }
    void statusCardFlings()
    {
        QFETCH(QList<int>, xs);
        QFETCH(bool, out);
        StatusRig status(rig.clock);
        StatusQueue& queue = status.queue;
        StatusManager& manager = status.manager;
        queue.message(u"first"_s);
        QWidget* card = manager.card();
        qint64 at = 1000;
        press(card, { double(xs.first()), 20 }, at);
        for (int x : xs.mid(1))
            drag(card, { double(x), 20 }, at += 10);
        release(card, { double(xs.last()), 20 }, at);
        QCOMPARE(manager.movement()->status(),
            out ? AnimationController::Status::forward : AnimationController::Status::reverse);
    }

    // A screen reader reads each message as it comes into view: the card is a notification named
    // by the message on screen, and out of view once the message went.
    void statusMessagesReachAssistiveTechnology()
    {
        StatusRig status(rig.clock);
        QAccessibleInterface* card = QAccessible::queryAccessibleInterface(status.manager.card());
        QVERIFY(card);
        QCOMPARE(card->role(), QAccessible::Notification);
        QVERIFY(card->state().invisible);
        const QString full = u"Could not save database.sqlite: the disk is full"_s;
        status.queue.message(full);
        status.queue.message(u"second"_s);
        QVERIFY(!card->state().invisible);
        QCOMPARE(card->text(QAccessible::Name), full);
        status.queue._cancelMessage(status.queue.shown().first().id);
        QVERIFY(!card->state().invisible);
        QCOMPARE(card->text(QAccessible::Name), u"second"_s);
        status.queue._cancelMessage(status.queue.shown().first().id);
        QVERIFY(card->state().invisible);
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
