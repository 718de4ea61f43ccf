#include <chrono>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include "activity_watch.h"
#include "gallery_registry.h"
#include "l10n/locale.h"
#include "test_main.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/snack_bar.h"
#include "ui/navigation/window_metrics.h"
#include "ui/pages/login/error_banner.h"
#include "ui/pages/notice/notice_rendering.h"
#include "ui/shell/navigation_bar.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/common_card.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using gallery::ActivityWatch;

// Runs the event loop until the pages hold still: nothing changed for a moment, a pass over the
// queue finds nothing more to do, and no step a page runs later is waiting. At most `limit`: a
// page that never stops is audited as it is then.
void settle(const ActivityWatch& watch, std::chrono::milliseconds limit = 5s)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limit.count()) {
        QTest::qWait(5);
        if (watch.quietMs() < 20 || gallery::pendingSteps() > 0)
            continue;
        // The process may not have run while the moment passed: what was queued meanwhile counts.
        const quint64 before = watch.changes();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (watch.changes() == before)
            return;
    }
}

QString describe(const QWidget* widget)
{
    QStringList path;
    for (const QWidget* w = widget; w && path.size() < 5; w = w->parentWidget()) {
        QString step = QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty())
            step += u'#' + w->objectName();
        path.prepend(step);
    }
    return path.join(u" > "_s);
}

QString accessibleText(QWidget* widget, QAccessible::Text kind)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(kind).trimmed() : QString();
}

QString accessibleName(QWidget* widget)
{
    return accessibleText(widget, QAccessible::Name);
}

// A control built for the language test; `read` is the widget whose text is checked.
struct Probe
{
    QWidget* shown;
    QWidget* read;
};
using ProbeBuilder = std::function<Probe()>;

// The controls Tab can reach in `root` that an assistive technology would read out without a name.
QStringList unnamedControls(QWidget* root)
{
    QStringList unnamed;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() || !widget->isEnabled()
            || !widget->isVisibleTo(root))
            continue;
        if (accessibleName(widget).isEmpty())
            unnamed << describe(widget);
    }
    return unnamed;
}

// The controls Tab stops at in `root`, as the audit sees them.
QList<QWidget*> tabStops(QWidget* root)
{
    QList<QWidget*> stops;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->isEnabled()
            && widget->isVisibleTo(root))
            stops << widget;
    }
    return stops;
}

// The controls the keyboard cannot leave: Tab (and, where Tab is typed as text, Ctrl+Tab) does
// not move the focus elsewhere within a few presses.
QStringList focusTraps(QWidget* root)
{
    QStringList traps;
    const QList<QWidget*> stops = tabStops(root);
    if (stops.size() < 2)
        return traps;
    for (QWidget* stop : stops) {
        if (!stop->isVisible())
            continue;
        stop->setFocus(Qt::TabFocusReason);
        if (QApplication::focusWidget() != stop)
            continue;
        bool left = false;
        for (int press = 0; press < 40 && !left; ++press) {
            const auto* plain = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
            const auto* rich = qobject_cast<QTextEdit*>(QApplication::focusWidget());
            const bool typesTab = (plain && !plain->tabChangesFocus() && !plain->isReadOnly())
                || (rich && !rich->tabChangesFocus() && !rich->isReadOnly());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, typesTab ? Qt::ControlModifier : Qt::NoModifier);
            left = QApplication::focusWidget() != stop;
        }
        if (!left)
            traps << describe(stop);
    }
    return traps;
}

} // namespace

class TestAccessiblePages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        fonts::registerFonts();
        // Every motion ends at once: a page is audited as it stands when it has come in.
        AnimationController::turnAnimationsOff();
        QCoreApplication::instance()->installEventFilter(&_watch);
        theme().setApplyToApplication(true);
        LocaleNotifier::instance().load(Locale::fromTag(u"en"_s));
        _window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        _navigator = new Navigator(nullptr, _window.get());
        layout->addWidget(_navigator);
        setRootWindow(_window.get());
        windowMetrics().attach(_window.get());
        _window->resize(1280, 800);
        _window->show();
        QApplication::setActiveWindow(_window.get());
        QVERIFY(QTest::qWaitForWindowActive(_window.get()));
    }

    void cleanupTestCase()
    {
        _window.reset();
        setRootWindow(nullptr);
    }

    void cleanup()
    {
        // What a page opened must not stand over the next one.
        for (ModalRoute* route : _window->findChildren<ModalRoute*>())
            route->pop();
        for (Navigator* navigator : _window->findChildren<Navigator*>())
            while (navigator->depth() > 1)
                navigator->pop();
        clearSnackBars(_window.get());
        settle(_watch);
        for (ModalRoute* route : _window->findChildren<ModalRoute*>())
            delete route;
    }

    // Every control a keyboard reaches has a name to read out and lets the keyboard go on, on
    // every page and in whatever the page opens (dialogs, sheets).
    void everyControlIsNamedAndCanBeLeft_data()
    {
        QTest::addColumn<int>("index");
        const QList<gallery::Page> pages = gallery::pages();
        for (int i = 0; i < int(pages.size()); ++i)
            QTest::newRow(qPrintable(pages[i].id)) << i;
    }

    void everyControlIsNamedAndCanBeLeft()
    {
        QFETCH(int, index);
        const gallery::Page page = gallery::pages().at(index);
        QWidget* widget = page.build();
        _navigator->setRootPage(widget);
        settle(_watch);
        if (page.stage)
            page.stage(widget);
        // A step the page runs later (a dialog it opens once its data has come) runs first.
        QTRY_VERIFY_WITH_TIMEOUT(gallery::pendingSteps() == 0, 20000);
        settle(_watch);
        for (int wait = 0; page.ready && !page.ready(widget) && wait < 200; ++wait)
            QTest::qWait(50);
        const QStringList unnamed = unnamedControls(_window.get());
        if (!unnamed.isEmpty())
            QFAIL(qPrintable(u"controls without an accessible name:\n  "_s + unnamed.join(u"\n  "_s)));
        // And the keyboard can leave every one of them.
        QApplication::setActiveWindow(_window.get());
        const QStringList traps = focusTraps(_window.get());
        if (!traps.isEmpty())
            QFAIL(qPrintable(u"controls Tab cannot leave:\n  "_s + traps.join(u"\n  "_s)));
    }

    // What a screen reader says about a control's state or purpose (chosen, what went wrong,
    // close) is in the interface language, and follows a change of language while it is shown.
    void stateTextsFollowTheInterfaceLanguage_data()
    {
        QTest::addColumn<ProbeBuilder>("build");
        QTest::addColumn<bool>("builtInEnglish");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("russian");
        const int description = QAccessible::Description;
        const int name = QAccessible::Name;
        QTest::newRow("selected navigation item") << ProbeBuilder([] {
            auto* item = new NavigationDestination(NavigationDestination::Style::rail, 0xE88A);
            item->setText(u"Dashboard"_s);
            item->setSelected(true);
            return Probe { item, item };
        }) << true << description << u"Выбрано"_s;
        QTest::newRow("selected card") << ProbeBuilder([] {
            auto* card = new CommonCard(new QLabel(u"Block trackers"_s));
            card->setSelected(true);
            return Probe { card, card };
        }) << true << description << u"Выбрано"_s;
        QTest::newRow("selected colour") << ProbeBuilder([] {
            auto* box = new ColorSchemeBox(QColor(0x66, 0x55, 0x8E), true, {});
            return Probe { box, box };
        }) << true << description << u"Выбрано"_s;
        QTest::newRow("error banner") << ProbeBuilder([] {
            auto* banner = new ErrorBanner;
            banner->setMessage(u"Неверный пароль"_s);
            return Probe { banner, banner };
        }) << true << name << u"Неверный пароль"_s;
        // A notice stands over everything while it is open: it is only ever built in one language.
        QTest::newRow("notice close button") << ProbeBuilder([] {
            auto* notice = new NoticeDialog(u"Уведомление"_s, u"Текст"_s);
            return Probe { notice, notice->findChild<QWidget*>(u"noticeClose"_s) };
        }) << false << name << u"Закрыть"_s;
    }

    void stateTextsFollowTheInterfaceLanguage()
    {
        QFETCH(ProbeBuilder, build);
        QFETCH(bool, builtInEnglish);
        QFETCH(int, kind);
        QFETCH(QString, russian);
        const auto english = qScopeGuard([] { LocaleNotifier::instance().load(Locale::fromTag(u"en"_s)); });
        LocaleNotifier::instance().load(Locale::fromTag(builtInEnglish ? u"en"_s : u"ru"_s));
        const Probe probe = build();
        QVERIFY(probe.read);
        _navigator->setRootPage(probe.shown);
        settle(_watch);
        LocaleNotifier::instance().load(Locale::fromTag(u"ru"_s));
        QCOMPARE(accessibleText(probe.read, QAccessible::Text(kind)), russian);
    }

private:
    ActivityWatch _watch;
    std::unique_ptr<QWidget> _window;
    Navigator* _navigator = nullptr;
};

KARVO_TEST_GUI_MAIN(TestAccessiblePages)
#include "tst_accessible_pages.moc"
