// Pull-to-refresh on a scroll area, driven by mouse and wheel events offscreen.

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include "common/future_ext.h"
#include "test_main.h"
#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/drag_scroll.h"
#include "ui/widgets/pull_to_refresh.h"

using namespace karvo;

namespace {

// A tall page in a scroll area with a button at its top, and a refresh that runs until told.
struct Rig
{
    Rig()
    {
        auto* content = new QWidget;
        content->setFixedSize(300, 2000);
        button = new QPushButton(QStringLiteral("Open"), content);
        button->setGeometry(20, 20, 200, 40);
        area.setWidget(content);
        area.resize(320, 400);
        pull = attachPullToRefresh(&area, [this]() -> QCoro::Task<> {
            ++refreshes;
            co_await done.future();
        });
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        // What is under the pointer: the button, the page or the viewport.
        QWidget* target = area.viewport()->childAt(area.viewport()->mapFrom(&area, at));
        if (!target)
            target = area.viewport();
        const QPoint local = target->mapFrom(&area, at);
        QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        event.setTimestamp(++time);
        QApplication::sendEvent(target, &event);
    }
    // Presses on the button, moves straight down by each of `steps`, lets go.
    void drag(std::initializer_list<int> steps, bool letGo = true)
    {
        const QPoint from(100, 40);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int dy : steps)
            mouse(QEvent::MouseMove, from + QPoint(0, dy), Qt::LeftButton);
        if (letGo)
            mouse(QEvent::MouseButtonRelease, from + QPoint(0, steps.size() ? *(steps.end() - 1) : 0), Qt::NoButton);
    }
    void wheel(int angle)
    {
        QWidget* target = area.viewport();
        const QPointF at(100, 100);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }
    void endRefresh()
    {
        done.complete(true);
        QCoreApplication::processEvents();
        pull->settle().finish();
    }

    QScrollArea area;
    QPushButton* button;
    PullToRefresh* pull;
    Completer<bool> done;
    int refreshes = 0;
    // Across rigs too: a press at the same time and place counts as the one before.
    static inline quint64 time = 1000;
};

} // namespace

class TestPullToRefresh : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { installDragScroll(); }

    void pullPastThresholdRefreshesUntilDone()
    {
        Rig rig;
        QSignalSpy clicked(rig.button, &QPushButton::clicked);
        rig.drag({ 20, 60, PullToRefresh::threshold + 30 }, false);
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::armed);
        QVERIFY(rig.pull->isVisible());
        // Mid-pull the round surface shows below the top edge.
        const QImage frame = rig.pull->grab().toImage();
        const QPoint centre(frame.width() / 2, PullToRefresh::displacement + PullToRefresh::diameter / 2 + 6);
        QVERIFY(frame.pixelColor(centre).alpha() > 0);
        // Pulled as far as it goes, the disc is whole: its bottom row is clear of the edge.
        rig.mouse(QEvent::MouseMove, QPoint(100, 40 + 2 * PullToRefresh::threshold), Qt::LeftButton);
        const QImage furthest = rig.pull->grab().toImage();
        bool bottomClear = true;
        for (int x = 0; x < furthest.width(); ++x)
            bottomClear = bottomClear && furthest.pixelColor(x, furthest.height() - 1).alpha() == 0;
        QVERIFY(bottomClear);
        rig.mouse(QEvent::MouseButtonRelease, QPoint(100, 40 + PullToRefresh::threshold + 30), Qt::NoButton);
        QCOMPARE(rig.refreshes, 1);
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::refreshing);
        QVERIFY(rig.pull->isVisible());
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(rig.area.verticalScrollBar()->value(), 0);

        // Another pull while it runs starts nothing.
        rig.drag({ 20, PullToRefresh::threshold + 30 });
        QCOMPARE(rig.refreshes, 1);
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::refreshing);

        rig.endRefresh();
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::idle);
        QVERIFY(!rig.pull->isVisible());
    }

    // Pulled as far as it goes, the round surface and its shadow still fit the indicator's
    // own area: nothing is cut at its bottom edge.
    void fullPullIsNotClipped()
    {
        Rig rig;
        rig.drag({ 20, 60, 2 * PullToRefresh::threshold }, false);
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::armed);
        QImage frame(rig.pull->size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        rig.pull->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
        const int x = frame.width() / 2;
        int lowest = -1;
        for (int y = 0; y < frame.height(); ++y) {
            if (frame.pixelColor(x, y).alpha() > 0)
                lowest = y;
        }
        QVERIFY(lowest > PullToRefresh::displacement + PullToRefresh::diameter);
        QVERIFY2(lowest < frame.height() - 1, "the indicator runs into its area's bottom edge");
        rig.mouse(QEvent::MouseButtonRelease, QPoint(100, 40 + 2 * PullToRefresh::threshold), Qt::NoButton);
        rig.endRefresh();
    }

    void shortPullSpringsBack()
    {
        Rig rig;
        rig.drag({ 20, PullToRefresh::threshold / 2 });
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::settling);
        rig.pull->settle().finish();
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::idle);
        QCOMPARE(rig.refreshes, 0);
    }

    // As the platform delivers a drag: the window hears each event before the widget under it.
    void pullThroughTheWindow()
    {
        Rig rig;
        QWindow* window = rig.area.windowHandle();
        const QPoint from = rig.area.viewport()->mapTo(&rig.area, QPoint(100, 40));
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int dy : { 20, 60, PullToRefresh::threshold + 30 })
            QTest::mouseMove(window, from + QPoint(0, dy));
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(0, PullToRefresh::threshold + 30));
        QCOMPARE(rig.refreshes, 1);
        rig.endRefresh();
    }

    // A list inside the content scrolls under the hand; the page around it does not pull.
    void nestedListKeepsItsDrags()
    {
        Rig rig;
        auto* inner = new QScrollArea(rig.area.widget());
        auto* list = new QWidget;
        list->setFixedSize(200, 1000);
        inner->setWidget(list);
        inner->setGeometry(20, 80, 240, 200);
        inner->show();
        inner->verticalScrollBar()->setValue(300);
        const QPoint from(100, 150);
        rig.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int dy : { 20, 60, PullToRefresh::threshold + 30 })
            rig.mouse(QEvent::MouseMove, from + QPoint(0, dy), Qt::LeftButton);
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::idle);
        rig.mouse(QEvent::MouseButtonRelease, from + QPoint(0, PullToRefresh::threshold + 30), Qt::NoButton);
        QCOMPARE(rig.refreshes, 0);
        QVERIFY(inner->verticalScrollBar()->value() < 300);

        QWheelEvent wheel(QPointF(50, 50), list->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 5 * 120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::idle);
        QCOMPARE(rig.refreshes, 0);
    }

    void dragAwayFromTopScrolls()
    {
        Rig rig;
        rig.area.verticalScrollBar()->setValue(300);
        rig.drag({ 20, PullToRefresh::threshold + 30 });
        QCOMPARE(rig.refreshes, 0);
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::idle);
        QVERIFY(rig.area.verticalScrollBar()->value() < 300);
    }

    void pressWithoutDragStillClicks()
    {
        Rig rig;
        QSignalSpy clicked(rig.button, &QPushButton::clicked);
        rig.drag({ QApplication::startDragDistance() - 1 });
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(rig.refreshes, 0);
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::idle);
    }

    void wheelPastTopRefreshes()
    {
        Rig rig;
        // Scrolling down, or up from below the top, only scrolls.
        rig.area.verticalScrollBar()->setValue(300);
        rig.wheel(120);
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::idle);
        rig.area.verticalScrollBar()->setValue(0);
        rig.wheel(-120);
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::idle);
        rig.area.verticalScrollBar()->setValue(0);
        rig.wheel(120);
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::dragging);
        QCOMPARE(rig.refreshes, 0);
        for (int notch = 0; notch < 3; ++notch)
            rig.wheel(120);
        QCOMPARE(rig.refreshes, 1);
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::refreshing);
        rig.endRefresh();
        QCOMPARE(rig.pull->phase(), PullToRefresh::Phase::idle);
    }
};

KARVO_TEST_GUI_MAIN(TestPullToRefresh)
#include "tst_pull_to_refresh.moc"
