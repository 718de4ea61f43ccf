#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "test_main.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/focus_ring.h"

using namespace karvo;
using namespace Qt::StringLiterals;

class TestFocusRing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { installFocusRing(); }

    // The ring shows where the keyboard is, only while the keyboard moves it, and never on a
    // control that shows its focus itself.
    void followsTheKeyboardNotTheMouse()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* first = new QPushButton(u"First"_s);
        auto* icon = new IconButton(0xE5CD, u"Close"_s);
        auto* field = new QLineEdit;
        auto* hidden = new QPushButton(u"Later"_s);
        column->addWidget(first);
        column->addWidget(icon);
        column->addWidget(field);
        column->addWidget(hidden);
        window.resize(300, 240);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // On showing, the window gave the first control focus by itself: no ring for that.
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QVERIFY(!focusRingTarget());
        hidden->setFocus(Qt::OtherFocusReason);
        first->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focusRingTarget(), first);
        auto* ring = window.findChild<FocusRing*>();
        QVERIFY(ring && ring->isVisible());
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
        first->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focusRingTarget(), first);
        QTest::mouseClick(icon, Qt::LeftButton);
        QTRY_VERIFY(!focusRingTarget());
        QVERIFY(!ring->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_VERIFY(focusRingTarget());

        // A control that goes away takes its ring along.
        hidden->setFocus(Qt::TabFocusReason);
        first->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focusRingTarget(), first);
        first->hide();
        QTRY_VERIFY(focusRingTarget() != first);
    }
};

KARVO_TEST_GUI_MAIN(TestFocusRing)
#include "tst_focus_ring.moc"
