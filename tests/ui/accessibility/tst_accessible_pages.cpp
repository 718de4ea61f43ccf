#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include "gallery_registry.h"
#include "l10n/locale.h"
#include "test_main.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/snack_bar.h"
#include "ui/navigation/window_metrics.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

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

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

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
        QTest::qWait(50);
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
        QTest::qWait(30);
        if (page.stage)
            page.stage(widget);
        QTest::qWait(150);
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

private:
    std::unique_ptr<QWidget> _window;
    Navigator* _navigator = nullptr;
};

KARVO_TEST_GUI_MAIN(TestAccessiblePages)
#include "tst_accessible_pages.moc"
