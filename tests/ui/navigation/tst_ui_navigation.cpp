#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "await_task.h"
#include "common/future_ext.h"
#include "common/guard.h"
#include "l10n/app_localizations.h"
#include "test_main.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/navigation/window_metrics.h"
#include "ui/widgets/common_dialog.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;
using karvo::test::startTask;

namespace {

// Destinations of the registry test: one with a fallback, one provided key by key.
struct Greeting
{
    using Result = QString;
    QString name;
    static QString fallback(QWidget*, const Greeting& greeting) { return u"no one greets "_s + greeting.name; }
};
enum class Door
{
    front,
    back,
};
struct Room
{
    using Result = int;
    Door door;
    Door key() const { return door; }
};

// A page that loads something slow and writes into itself when it arrives.
class LoadingPage : public QLabel
{
public:
    LoadingPage(Completer<QString>& reply, bool& resumedDead)
    {
        [](LoadingPage* self, Completer<QString>& reply, bool& resumedDead) -> QCoro::Task<> {
            auto alive = guard(self);
            const QString text = co_await reply.future();
            if (!alive) {
                resumedDead = true;
                co_return;
            }
            self->setText(text);
        }(this, reply, resumedDead);
    }
};

} // namespace

class TestUiNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A destination opens through what its feature provides, else its fallback or nothing; a
    // test's own handler gives the previous one back when it ends.
    void destinationsOpenWhatIsProvided()
    {
        Destinations& registry = destinations();
        QCOMPARE(registry.open(nullptr, Greeting { u"Ann"_s }), u"no one greets Ann"_s);
        registry.provide<Greeting>([](QWidget*, const Greeting& greeting) { return u"hello "_s + greeting.name; });
        QCOMPARE(registry.open(nullptr, Greeting { u"Ann"_s }), u"hello Ann"_s);
        {
            ProvidedDestination<Greeting> faked([](QWidget*, const Greeting&) { return u"fake"_s; });
            QCOMPARE(registry.open(nullptr, Greeting { u"Ann"_s }), u"fake"_s);
        }
        QCOMPARE(registry.open(nullptr, Greeting { u"Ann"_s }), u"hello Ann"_s);
        registry.provide<Greeting>({});
        QVERIFY(!registry.provides(Greeting {}));

        registry.provide<Room>(Door::back, [](QWidget*, const Room&) { return 2; });
        QVERIFY(!registry.provides(Room { Door::front }));
        QCOMPARE(registry.open(nullptr, Room { Door::front }), 0);
        QCOMPARE(registry.open(nullptr, Room { Door::back }), 2);
        registry.provide<Room>(Door::back, {});
    }

    void pushResolvesWithPoppedValue()
    {
        Navigator navigator(new QLabel(QStringLiteral("root")));
        auto* page = new QLabel(QStringLiteral("page"));
        auto pending = startTask(navigator.push(page));
        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.currentPage(), page);
        QVERIFY(!pending->done);

        QVERIFY(popRoute(page, 42));
        QVERIFY(pending->done);
        QCOMPARE(pending->value.toInt(), 42);
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentPage(), navigator.rootPage());
        // The root page is no route: there is nothing to pop.
        QVERIFY(!popRoute(navigator.rootPage(), 1));
    }

    void popScopeDecidesTheBackAction_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("popped");
        QTest::newRow("refuses") << false << false;
        QTest::newRow("allows") << true << true;
    }

    void popScopeDecidesTheBackAction()
    {
        QFETCH(bool, answer);
        QFETCH(bool, popped);
        Navigator navigator(new QLabel);
        int asked = 0;
        auto* page = new CommonPopScope(new QLabel(QStringLiteral("form")), [&](QWidget*) -> QCoro::Task<bool> {
            ++asked;
            co_return answer;
        });
        auto pending = startTask(navigator.push(page));
        QCOMPARE(awaitTask(navigator.maybePop()), popped);
        QCOMPARE(asked, 1);
        QCOMPARE(pending->done, popped);
        QCOMPARE(navigator.depth(), popped ? 1 : 2);
        if (!popped) {
            // A pop by code does not ask the scope.
            navigator.pop(QStringLiteral("direct"));
            QCOMPARE(asked, 1);
            QCOMPARE(pending->value.toString(), QStringLiteral("direct"));
        }
    }

    void popScopeGoneWhileAskingDoesNotPop()
    {
        Navigator navigator(new QLabel);
        Completer<bool> answer;
        auto* page = new CommonPopScope(
            new QLabel, [&](QWidget*) -> QCoro::Task<bool> { co_return co_await answer.future(); });
        auto pending = startTask(navigator.push(page));
        bool result = true;
        bool finished = false;
        [](Navigator& n, bool& r, bool& f) -> QCoro::Task<> {
            r = co_await n.maybePop();
            f = true;
        }(navigator, result, finished);
        // The page is closed by code while its scope is still deciding.
        navigator.pop(1);
        answer.complete(true);
        QVERIFY(finished);
        QVERIFY(!result);
        QCOMPARE(pending->value.toInt(), 1);
    }

    void routeDestroyedUnpoppedResolvesEmpty()
    {
        auto navigator = std::make_unique<Navigator>(new QLabel);
        auto pending = startTask(navigator->push(new QLabel));
        navigator.reset();
        QVERIFY(!pending->done);
        QTRY_VERIFY(pending->done);
        QVERIFY(!pending->value.isValid());
    }

    void closingAPageMidRequestLeavesItAlone()
    {
        Navigator navigator(new QLabel);
        Completer<QString> reply;
        bool resumedDead = false;
        auto* page = new LoadingPage(reply, resumedDead);
        startTask(navigator.push(page));
        navigator.pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The reply arrives after the page was deleted: the guard stops the coroutine.
        reply.complete(QStringLiteral("late"));
        QVERIFY(resumedDead);
    }

    void dialogIsAwaitedAndDismissible()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto* button = new QPushButton(QStringLiteral("ok"));
        auto* dialog = new CommonDialog(QStringLiteral("Title"), new QLabel(QStringLiteral("body")), { button });
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog] { popRoute(dialog, QStringLiteral("ok")); });
        auto answered = startTask(showDialog(&window, dialog));
        QCOMPARE(openRoutes(&window).size(), 1);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(answered->done);
        QCOMPARE(answered->value.toString(), QStringLiteral("ok"));
        QCOMPARE(openRoutes(&window).size(), 0);

        // A tap on the scrim answers nothing; a non-dismissible dialog ignores it.
        ModalRoute::Options fixed;
        fixed.dismissible = false;
        auto kept = startTask(showDialog(&window, new CommonDialog(QStringLiteral("t"), new QLabel), fixed));
        QTest::mouseClick(openRoutes(&window).first(), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!kept->done);
        QTest::keyClick(openRoutes(&window).first(), Qt::Key_Escape);
        QTRY_VERIFY(kept->done);
        QVERIFY(!kept->value.isValid());

        auto dismissed = startTask(showDialog(&window, new CommonDialog(QStringLiteral("t"), new QLabel)));
        QTest::mouseClick(openRoutes(&window).first(), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(dismissed->done);
        QVERIFY(!dismissed->value.isValid());
    }

    // A page that asks for the keyboard while a dialog covers it (a page shown under a dialog at
    // start) waits for it: the keyboard stays in the dialog, and the page has it once Escape
    // has closed the dialog.
    void dialogKeepsTheKeyboardUntilItCloses()
    {
        QWidget window;
        window.resize(800, 600);
        auto* field = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* dialog = new CommonDialog(u"Title"_s, new QLabel(u"body"_s), { new QPushButton(u"ok"_s) });
        auto answered = startTask(showDialog(&window, dialog));
        QWidget* inDialog = QApplication::focusWidget();
        QVERIFY(dialog->isAncestorOf(inDialog));
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), inDialog);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(answered->done);
        QVERIFY(!answered->value.isValid());
        QCOMPARE(QApplication::focusWidget(), field);
    }

    // A message about the user's data stays readable above what opens after it: a later dialog
    // (a notice popping up) waits until the message has closed, and a snack bar stays above
    // every route, those opened after it too.
    void messagesStayAboveLaterRoutes()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        const auto isAbove = [&window](const QWidget* upper, const QWidget* lower) {
            // A window's children are listed bottom first.
            return window.children().indexOf(upper) > window.children().indexOf(lower);
        };
        ModalRoute::Options keepAbove;
        keepAbove.keepAbove = true;
        auto* data = new CommonDialog(u"Data"_s, new QLabel);
        auto message = startTask(showDialog(&window, data, keepAbove));
        showSnackBar(&window, u"not saved"_s, std::nullopt, std::chrono::hours(1));
        auto* notice = new CommonDialog(u"Notice"_s, new QLabel);
        auto noticed = startTask(showDialog(&window, notice));
        QCOMPARE(openRoutes(&window).size(), 1);
        QCOMPARE(openRoutes(&window).first()->content(), data);
        const auto* snack = window.findChild<QWidget*>(u"karvoSnackBar"_s, Qt::FindDirectChildrenOnly);
        QVERIFY(snack && snack->isVisible());
        QVERIFY(isAbove(snack, openRoutes(&window).first()));

        openRoutes(&window).first()->pop(true);
        QTRY_VERIFY(message->done);
        QTRY_COMPARE(openRoutes(&window).size(), 1);
        QCOMPARE(openRoutes(&window).first()->content(), notice);
        QVERIFY(isAbove(snack, openRoutes(&window).first()));
        openRoutes(&window).first()->pop();
        QTRY_VERIFY(noticed->done);
        clearSnackBars(&window);
    }

    void openDialogGrowsWithItsContent()
    {
        // A message appearing under a field after the dialog opened: the dialog grows with it
        // instead of squeezing its content into a scroll area.
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto* label = new QLabel(QStringLiteral("one line"));
        auto* dialog = new CommonDialog(QStringLiteral("Title"), label);
        auto shown = startTask(showDialog(&window, dialog));
        // Settled: the enter animation has ended.
        QTRY_VERIFY(!dialog->graphicsEffect());
        const int before = dialog->height();
        label->setText(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
        QTRY_VERIFY(dialog->height() > before);
        QTRY_VERIFY(label->height() >= label->sizeHint().height());
        popRoute(dialog);
        QTRY_VERIFY(shown->done);
    }

    void dialogContentFollowsTheView_data()
    {
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("limits");
        QTest::newRow("short window") << QSize(800, 400) << QSize(300, 360);
        QTest::newRow("tall window") << QSize(800, 1200) << QSize(300, 500);
        QTest::newRow("narrow window") << QSize(320, 800) << QSize(280, 500);
        QTest::newRow("tiny window") << QSize(30, 30) << QSize(0, 0);
    }

    void dialogContentFollowsTheView()
    {
        QFETCH(QSize, view);
        QFETCH(QSize, limits);
        QCOMPARE(commonDialogContentLimits(view), limits);
    }

    void viewModeFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<ViewMode>("mode");
        QTest::newRow("600 is mobile") << 600 << ViewMode::mobile;
        QTest::newRow("601 is laptop") << 601 << ViewMode::laptop;
        QTest::newRow("840 is laptop") << 840 << ViewMode::laptop;
        QTest::newRow("841 is desktop") << 841 << ViewMode::desktop;
    }

    void viewModeFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(ViewMode, mode);
        QWidget window;
        window.resize(width, 500);
        windowMetrics().attach(&window);
        QCOMPARE(windowMetrics().viewMode(), mode);
        QCOMPARE(windowMetrics().isMobile(), mode == ViewMode::mobile);
        windowMetrics().attach(nullptr);
    }

    void snackBarsShowInTurn()
    {
        QWidget window;
        window.resize(640, 480);
        // The second stays until cleared: a message that came and went between two looks
        // would never be seen.
        showSnackBar(&window, QStringLiteral("first"), std::nullopt, std::chrono::milliseconds(30));
        showSnackBar(&window, QStringLiteral("second"), std::nullopt, std::chrono::hours(1));
        QCOMPARE(currentSnackBarText(&window), QStringLiteral("first"));
        QTRY_COMPARE(currentSnackBarText(&window), QStringLiteral("second"));
        clearSnackBars(&window);
        QCOMPARE(currentSnackBarText(&window), QString());
        // The last message's end leaves the bar empty.
        showSnackBar(&window, QStringLiteral("third"), std::nullopt, std::chrono::milliseconds(30));
        QCOMPARE(currentSnackBarText(&window), QStringLiteral("third"));
        QTRY_COMPARE(currentSnackBarText(&window), QString());
    }

    // Each message is a notification to assistive technology, named by its message, also when
    // it follows another in the bar that stays in view; an empty bar is out of view.
    void snackBarsReachAssistiveTechnology()
    {
        QWidget window;
        window.resize(640, 480);
        window.show();
        showSnackBar(&window, u"Profile removed"_s, std::nullopt, std::chrono::milliseconds(30));
        showSnackBar(&window, u"Saved"_s, std::nullopt, std::chrono::hours(1));
        auto* bar = window.findChild<QWidget*>(u"karvoSnackBar"_s, Qt::FindDirectChildrenOnly);
        QVERIFY(bar);
        QAccessibleInterface* notification = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(notification);
        QCOMPARE(notification->role(), QAccessible::Notification);
        QVERIFY(!notification->state().invisible);
        QCOMPARE(notification->text(QAccessible::Name), u"Profile removed"_s);
        QTRY_COMPARE(currentSnackBarText(&window), u"Saved"_s);
        QVERIFY(!notification->state().invisible);
        QCOMPARE(notification->text(QAccessible::Name), u"Saved"_s);
        clearSnackBars(&window);
        QVERIFY(notification->state().invisible);
    }

    void routeChangesMoveOnlyWhileSeen_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("slides");
        QTest::newRow("wide window fades") << 1000 << true << false;
        QTest::newRow("narrow window slides") << 500 << true << true;
        QTest::newRow("hidden window jumps") << 1000 << false << false;
    }

    // A push and a pop in quick succession: the page changes at once (a test or a click can go
    // on without waiting), the motion plays over it only where it is seen, and at rest nothing
    // of it is left (no overlay, no effect on a page, no timer).
    void routeChangesMoveOnlyWhileSeen()
    {
        QFETCH(int, width);
        QFETCH(bool, shown);
        QFETCH(bool, slides);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* navigator = new Navigator(new QLabel(QStringLiteral("root")));
        layout->addWidget(navigator);
        window.resize(width, 400);
        windowMetrics().attach(&window);
        const auto detach = qScopeGuard([] { windowMetrics().attach(nullptr); });
        if (shown) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        const auto transitions = [navigator] {
            return navigator->findChildren<QWidget*>(QStringLiteral("routeTransition"), Qt::FindDirectChildrenOnly);
        };
        const auto running = [&] {
            const QList<QWidget*> all = transitions();
            return int(std::count_if(all.cbegin(), all.cend(), [](QWidget* w) { return w->isVisible(); }));
        };

        auto* page = new QLabel(QStringLiteral("page"));
        auto pushed = startTask(navigator->push(page));
        QCOMPARE(navigator->currentPage(), page);
        QCOMPARE(running(), shown ? 1 : 0);
        QCOMPARE(page->parentWidget()->graphicsEffect() != nullptr, slides);

        navigator->pop();
        QVERIFY(pushed->done);
        QCOMPARE(navigator->currentPage(), navigator->rootPage());
        // The pop's motion takes over from the push's: one at a time.
        QCOMPARE(running(), shown ? 1 : 0);
        QCOMPARE(navigator->rootPage()->graphicsEffect() != nullptr, slides);

        QTRY_VERIFY(transitions().isEmpty());
        QVERIFY(!navigator->rootPage()->graphicsEffect());
    }

    void localeSwitchRetranslatesAnOpenPage()
    {
        LocaleNotifier::instance().load(Locale { QStringLiteral("en"), std::nullopt, std::nullopt });
        Navigator navigator(new QLabel);
        auto* page = new QLabel;
        onLocaleChanged(page, [page] { page->setText(l10n().search()); });
        const auto pushed = startTask(navigator.push(page));
        QCOMPARE(page->text(), QStringLiteral("Search"));

        LocaleNotifier::instance().load(Locale { QStringLiteral("zh"), std::nullopt, QStringLiteral("CN") });
        QCOMPARE(page->text(), AppLocalizations::current()->search());
        QVERIFY(page->text() != QStringLiteral("Search"));

        LocaleNotifier::instance().load(Locale { QStringLiteral("en"), std::nullopt, std::nullopt });
        QCOMPARE(page->text(), QStringLiteral("Search"));
        navigator.pop();
        QTRY_VERIFY(pushed->done);
    }
};

KARVO_TEST_GUI_MAIN(TestUiNavigation)
#include "tst_ui_navigation.moc"
