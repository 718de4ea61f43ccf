#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "test_main.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/keyboard_activation.h"
#include "ui/widgets/list_item.h"

using namespace karvo;
using namespace Qt::StringLiterals;

class TestFocusRing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        installFocusRing();
        installKeyboardActivation();
    }

    // Enter and Return press the focused button of any kind, as Space does; with a modifier, on
    // a disabled button or in a field they do nothing of the kind.
    void enterPressesTheFocusedButton()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* text = new QPushButton(u"Save"_s);
        auto* icon = new IconButton(0xE57F, u"Settings"_s);
        auto* check = new QCheckBox(u"Allow LAN"_s);
        auto* off = new QPushButton(u"Off"_s);
        auto* field = new QLineEdit;
        off->setEnabled(false);
        for (QWidget* widget : std::initializer_list<QWidget*> { text, icon, check, off, field })
            column->addWidget(widget);
        QMap<QAbstractButton*, int> clicks;
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*> { text, icon, check, off })
            connect(button, &QAbstractButton::clicked, this, [&clicks, button] { ++clicks[button]; });
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        for (QAbstractButton* button : std::initializer_list<QAbstractButton*> { text, icon, check }) {
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Return);
            QCOMPARE(clicks.value(button), 1);
            QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
            QCOMPARE(clicks.value(button), 2);
        }
        QVERIFY(!check->isChecked());
        text->setFocus(Qt::TabFocusReason);
        QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(off, Qt::Key_Return);
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(clicks.value(text), 2);
        QCOMPARE(clicks.value(off), 0);
    }

    // The ring shows where the keyboard is, only while the keyboard moves it, and never on a
    // control that shows its focus itself.
    void followsTheKeyboardNotTheMouse()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* first = new QPushButton(u"First"_s);
        auto* icon = new IconButton(0xE5CD, u"Close"_s);
        auto* field = new QLineEdit;
        auto* last = new QPushButton(u"Last"_s);
        column->addWidget(first);
        column->addWidget(icon);
        column->addWidget(field);
        column->addWidget(last);
        window.resize(300, 240);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Focus given by the program (a dialog's first field, say) shows no ring.
        QTRY_COMPARE(QApplication::focusWidget(), first);
        icon->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        QVERIFY(!focusRingTarget());

        // Shift+Tab: the keyboard moved it.
        QTest::keyClick(icon, Qt::Key_Backtab);
        QTRY_COMPARE(focusRingTarget(), first);
        auto* ring = window.findChild<FocusRing*>();
        QVERIFY(ring && ring->isVisible());
        // Decoration only: a screen reader never meets it among the window's children (it took
        // for the top layer of the window).
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&window);
        for (int i = 0; i < tree->childCount(); ++i)
            QVERIFY(tree->child(i)->object() != ring);
        // Around the control, with room to spare on every side.
        const QRect box(first->mapTo(&window, QPoint(0, 0)), first->size());
        QVERIFY(ring->geometry().contains(box));
        QVERIFY(ring->geometry() != box);

        QTest::keyClick(first, Qt::Key_Tab);
        QTRY_COMPARE(focusRingTarget(), icon);
        QVERIFY(ring->geometry().contains(QRect(icon->mapTo(&window, QPoint(0, 0)), icon->size())));

        // A text field draws its own focused border.
        QTest::keyClick(icon, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTRY_VERIFY(!focusRingTarget());

        // The mouse takes the ring away, the keyboard brings it back.
        QTest::keyClick(field, Qt::Key_Tab);
        QTRY_COMPARE(focusRingTarget(), last);
        QTest::mouseClick(icon, Qt::LeftButton);
        QTRY_VERIFY(!focusRingTarget());
        QVERIFY(!ring->isVisible());
        QCOMPARE(QApplication::focusWidget(), icon);
        QTest::keyClick(icon, Qt::Key_Backtab);
        QTRY_COMPARE(focusRingTarget(), first);

        // A control that goes away takes its ring along.
        QWidget* shown = focusRingTarget();
        shown->hide();
        QTRY_VERIFY(focusRingTarget() != shown);
    }

    // Pictures of the ring on each kind of control, light and dark, to look at.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("KARVO_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("KARVO_SCREENSHOT_DIR is not set");
        theme().setApplyToApplication(true);
        for (const Brightness brightness : { Brightness::light, Brightness::dark }) {
            ThemeInputs inputs = theme().inputs();
            inputs.brightness = brightness;
            theme().setInputs(inputs);
            QWidget window;
            window.setAutoFillBackground(true);
            auto* column = new QVBoxLayout(&window);
            column->addWidget(makeButton(u"Filled"_s, u"filled"_s));
            column->addWidget(makeButton(u"Text"_s));
            column->addWidget(new IconButton(0xE5CD, u"Close"_s));
            column->addWidget(new ListItem(u"A switch row"_s, SwitchDelegate { true, [](bool) {} }));
            auto* card = new CommonCard(new QLabel(u"A card"_s));
            card->setOnPressed([] {});
            column->addWidget(card);
            window.resize(360, 380);
            window.show();
            QApplication::setActiveWindow(&window);
            QVERIFY(QTest::qWaitForWindowActive(&window));
            const QString mode = brightness == Brightness::dark ? u"dark"_s : u"light"_s;
            for (int stop = 0; stop < 5; ++stop) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
                QTest::qWait(30);
                QVERIFY(window.grab().save(u"%1/focus-ring-%2-%3.png"_s.arg(dir, mode).arg(stop)));
            }
        }
    }
};

KARVO_TEST_GUI_MAIN(TestFocusRing)
#include "tst_focus_ring.moc"
