// The layout, packing, positioning, chart and motion rules of the shared widgets, without a
// display: each is a plain function of its inputs.

#include <cmath>
#include <numbers>

#include <QTest>

#include "await_task.h"
#include "test_main.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/donut_geometry.h"
#include "ui/widgets/grid_placement.h"
#include "ui/widgets/input_items_model.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/popup_position.h"
#include "ui/widgets/state_layer.h"
#include "ui/widgets/super_grid_model.h"
#include "widget_lookup.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::near;

Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(karvo::WidgetState)
Q_DECLARE_METATYPE(karvo::StateOpacities)

namespace {

struct Child
{
    int span;
    std::optional<int> cells;
    double height;
};

std::vector<QRectF> place(double width, int columns, double mainSpacing, double crossSpacing,
    const std::vector<Child>& children, QSizeF* size = nullptr)
{
    std::vector<GridCellCount> cells;
    for (const Child& child : children)
        cells.push_back({ child.span, child.cells });
    const GridPlacement placement = placeGrid(width, columns, mainSpacing, crossSpacing, cells,
        [&children](int index, double) { return children[size_t(index)].height; });
    if (size)
        *size = placement.size;
    return placement.rects;
}

} // namespace

class TestWidgetRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridPlacesHighestThenLeftmost_data();
    void gridPlacesHighestThenLeftmost();
    void gridSizesAndSpacing();
    void gridOriginTreatsNearLevelsAsEqual();

    void permutationMovesDraggedItem_data();
    void permutationMovesDraggedItem();
    void dropCommitsTheSlotOrder();
    void skylineMatchesTheGrid_data();
    void skylineMatchesTheGrid();
    void skylinePreviewFollowsThePermutation();
    void dropSpringSettlesAtItsEnd();
    void autoScrollStepsByTheOverhang_data();
    void autoScrollStepsByTheOverhang();

    void popupStaysInsideTheArea_data();
    void popupStaysInsideTheArea();

    void donutInterpolatesOnALogScale();
    void donutArcs();

    void curvesAndSequences();
    void transitionValues();

    void listModelEditsUniqueValues();
    void listModelSelectsDeletesAndGoesBack();
    void listModelReordersAndResets();
    void mapModelKeepsKeysUnique();
    void editedEntryCountsAsAChange();

    void controllerFollowsInjectedTime();

    void stateLayerShowsTheStrongestState_data();
    void stateLayerShowsTheStrongestState();
};

void TestWidgetRules::gridPlacesHighestThenLeftmost_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<std::vector<int>>("spans");
    QTest::addColumn<std::vector<int>>("heights");
    // x, y pairs, one per child, in cells of 100 wide.
    QTest::addColumn<std::vector<int>>("expected");

    QTest::newRow("halves then full then one") << 4 << std::vector { 2, 2, 4, 1 } << std::vector { 10, 10, 10, 10 }
                                               << std::vector { 0, 0, 200, 0, 0, 10, 0, 20 };
    QTest::newRow("short ones beside the tall one")
        << 8 << std::vector { 4, 4, 4 } << std::vector { 100, 50, 50 } << std::vector { 0, 0, 400, 0, 400, 50 };
    QTest::newRow("span wider than the grid is the full width")
        << 2 << std::vector { 1, 5, 1 } << std::vector { 10, 10, 10 } << std::vector { 0, 0, 0, 10, 0, 20 };
    QTest::newRow("span below one is one column")
        << 2 << std::vector { 0, 1 } << std::vector { 10, 10 } << std::vector { 0, 0, 100, 0 };
    QTest::newRow("column count below one is one column")
        << 0 << std::vector { 1, 3 } << std::vector { 10, 20 } << std::vector { 0, 0, 0, 10 };
    QTest::newRow("fills the hole left of a tall child")
        << 3 << std::vector { 1, 2, 1, 1 } << std::vector { 30, 10, 10, 10 }
        << std::vector { 0, 0, 100, 0, 100, 10, 200, 10 };
}

void TestWidgetRules::gridPlacesHighestThenLeftmost()
{
    QFETCH(int, columns);
    QFETCH(std::vector<int>, spans);
    QFETCH(std::vector<int>, heights);
    QFETCH(std::vector<int>, expected);

    std::vector<Child> children;
    for (size_t i = 0; i < spans.size(); ++i)
        children.push_back({ spans[i], std::nullopt, double(heights[i]) });
    const double width = 100.0 * std::max(1, columns);
    const std::vector<QRectF> rects = place(width, columns, 0, 0, children);
    QCOMPARE(rects.size(), spans.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        QVERIFY2(rects[i].topLeft() == QPointF(expected[2 * i], expected[2 * i + 1]),
            qPrintable(QStringLiteral("child %1 at %2,%3").arg(i).arg(rects[i].x()).arg(rects[i].y())));
    }
}

void TestWidgetRules::gridSizesAndSpacing()
{
    // Two columns of 100 with a gap of 10: cell extent 55, a one-column child 45 wide.
    QSizeF size;
    auto rects = place(100, 2, 8, 10, { { 1, std::nullopt, 20 }, { 1, 2, 0 }, { 2, std::nullopt, 5 } }, &size);
    QCOMPARE(rects[0], QRectF(0, 0, 45, 20));
    // Two cells high: 2 × 55 − the main-axis spacing.
    QCOMPARE(rects[1], QRectF(55, 0, 45, 102));
    QCOMPARE(rects[2], QRectF(0, 110, 100, 5));
    QCOMPARE(size, QSizeF(100, 110 + 5));

    // Nothing to place: the tallest column (0) less one spacing.
    place(100, 2, 8, 10, {}, &size);
    QCOMPARE(size.height(), -8.0);
}

void TestWidgetRules::gridOriginTreatsNearLevelsAsEqual()
{
    // Levels within the tolerance are one level: the first of them wins.
    QCOMPARE(gridOrigin({ 10.5, 10.0, 20 }, 1), (GridOrigin { 0, 10.5 }));
    QCOMPARE(gridOrigin({ 12.0, 10.0, 20 }, 1), (GridOrigin { 1, 10.0 }));
    // A two-wide run exists only at the level of the tallest of its columns.
    QCOMPARE(gridOrigin({ 0, 30, 10 }, 2), (GridOrigin { 0, 30 }));
    QCOMPARE(gridOrigin({}, 1).crossAxisIndex, 0);
}

void TestWidgetRules::permutationMovesDraggedItem_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("first over fourth") << 0 << 3 << std::vector { 1, 2, 3, 0, 4 };
    QTest::newRow("fourth over first") << 3 << 0 << std::vector { 3, 0, 1, 2, 4 };
    QTest::newRow("onto itself") << 2 << 2 << std::vector { 0, 1, 2, 3, 4 };
    QTest::newRow("out of range") << 2 << 7 << std::vector { 0, 1, 2, 3, 4 };
}

void TestWidgetRules::permutationMovesDraggedItem()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(std::vector<int>, expected);
    QCOMPARE(moveInPermutation({ 0, 1, 2, 3, 4 }, from, to, from), expected);
}

void TestWidgetRules::dropCommitsTheSlotOrder()
{
    // Hovering 0 over 3 and then over 2: the slots say where every item shows.
    std::vector<int> slots = moveInPermutation({ 0, 1, 2, 3, 4 }, 0, 3, 0);
    slots = moveInPermutation(slots, 3, slotOf(slots, 2), 0);
    QCOMPARE(slots, (std::vector { 1, 0, 2, 3, 4 }));
    const std::vector<QString> items { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s };
    std::vector<QString> committed = commitDrop(items, 0, slotOf(slots, 0));
    QCOMPARE(committed, (std::vector<QString> { u"b"_s, u"a"_s, u"c"_s, u"d"_s, u"e"_s }));
    // The committed list shows in the slot order.
    for (size_t k = 0; k < slots.size(); ++k)
        QCOMPARE(committed[k], items[size_t(slots[k])]);
    QCOMPARE(commitDrop(items, 2, 2), items);
    QCOMPARE(commitDrop(items, 9, 0), items);
}

void TestWidgetRules::skylineMatchesTheGrid_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<std::vector<int>>("spans");
    QTest::addColumn<std::vector<int>>("heights");
    QTest::newRow("dashboard mix") << 4 << std::vector { 2, 2, 4, 1, 1, 2 } << std::vector { 80, 80, 120, 80, 40, 80 };
    QTest::newRow("wide item waits for a wide run")
        << 4 << std::vector { 1, 1, 3, 2, 1 } << std::vector { 100, 40, 60, 30, 30 };
    QTest::newRow("eight columns") << 8 << std::vector { 4, 4, 4, 2, 6 } << std::vector { 100, 50, 50, 70, 20 };
}

void TestWidgetRules::skylineMatchesTheGrid()
{
    // The preview during a drag must put each item where the grid will after the commit.
    QFETCH(int, columns);
    QFETCH(std::vector<int>, spans);
    QFETCH(std::vector<int>, heights);
    const double spacing = 16;
    std::vector<Child> children;
    for (size_t i = 0; i < spans.size(); ++i)
        children.push_back({ spans[i], std::nullopt, double(heights[i]) });
    QSizeF size;
    const std::vector<QRectF> rects = place(800, columns, spacing, spacing, children, &size);
    std::vector<QSizeF> sizes;
    std::vector<int> identity;
    for (size_t i = 0; i < rects.size(); ++i) {
        sizes.push_back(rects[i].size());
        identity.push_back(int(i));
    }
    const std::vector<QPointF> packed = packSkyline(identity, sizes, size, spacing, spacing);
    for (size_t i = 0; i < rects.size(); ++i) {
        QVERIFY2(near(packed[i].x(), rects[i].x()) && near(packed[i].y(), rects[i].y()),
            qPrintable(QStringLiteral("item %1: packed %2,%3 grid %4,%5")
                           .arg(i)
                           .arg(packed[i].x())
                           .arg(packed[i].y())
                           .arg(rects[i].x())
                           .arg(rects[i].y())));
    }
}

void TestWidgetRules::skylinePreviewFollowsThePermutation()
{
    // Three equal items in a row of three; dragging the first over the third previews it last.
    const std::vector<QSizeF> sizes(3, QSizeF(100, 50));
    const std::vector<QPointF> next = packSkyline({ 1, 2, 0 }, sizes, QSizeF(300, 50), 0, 0);
    QCOMPARE(next, (std::vector { QPointF(0, 0), QPointF(100, 0), QPointF(200, 0) }));
    // An item wider than the container fits nowhere: it stays in view at the left edge.
    QCOMPARE(skylineNextOffset({ QPointF(100, 20) }, QSizeF(150, 10), 100), QPointF(0, 20));
}

void TestWidgetRules::dropSpringSettlesAtItsEnd()
{
    QCOMPARE(DropSpring::x(0), 0.0);
    QVERIFY(near(DropSpring::dx(0), 0));
    QVERIFY(!DropSpring::isDone(0));
    // Under-damped: it overshoots the slot once before settling.
    double peak = 0;
    double settled = -1;
    for (double t = 0; t < 3; t += 0.001) {
        peak = std::max(peak, DropSpring::x(t));
        if (settled < 0 && DropSpring::isDone(t))
            settled = t;
    }
    QVERIFY(peak > 1.1 && peak < 1.2);
    QVERIFY(settled > 0 && settled < 3);
    QVERIFY(std::abs(DropSpring::x(settled) - 1) < 0.5);
}

void TestWidgetRules::autoScrollStepsByTheOverhang_data()
{
    // A viewport from 100 to 500 over a scroll range of 0 to 1000, now at 300.
    QTest::addColumn<double>("pixels");
    QTest::addColumn<double>("proxyStart");
    QTest::addColumn<double>("proxyEnd");
    QTest::addColumn<double>("expected"); // -1: no step
    QTest::newRow("inside") << 300.0 << 150.0 << 450.0 << -1.0;
    QTest::newRow("past the bottom by 5") << 300.0 << 305.0 << 505.0 << 305.0;
    QTest::newRow("past the bottom by 60: at most 20") << 300.0 << 360.0 << 560.0 << 320.0;
    QTest::newRow("past the top by 12") << 300.0 << 88.0 << 288.0 << 288.0;
    QTest::newRow("past the top by 90: at most 20") << 300.0 << 10.0 << 210.0 << 280.0;
    QTest::newRow("less than a pixel") << 300.0 << 300.5 << 500.5 << -1.0;
    QTest::newRow("near the end of the range") << 995.0 << 300.0 << 560.0 << 1000.0;
    QTest::newRow("at the end of the range") << 1000.0 << 300.0 << 560.0 << -1.0;
    QTest::newRow("at the start, past the top") << 0.0 << 50.0 << 250.0 << -1.0;
    // Taller than the viewport: the top edge wins.
    QTest::newRow("over both edges") << 300.0 << 90.0 << 600.0 << 290.0;
}

void TestWidgetRules::autoScrollStepsByTheOverhang()
{
    QFETCH(double, pixels);
    QFETCH(double, proxyStart);
    QFETCH(double, proxyEnd);
    QFETCH(double, expected);
    const std::optional<double> to = AutoScrollStep::next(pixels, 0, 1000, 100, 500, proxyStart, proxyEnd);
    QCOMPARE(to.value_or(-1), expected);
}

void TestWidgetRules::popupStaysInsideTheArea_data()
{
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<QSizeF>("popup");
    QTest::addColumn<QPointF>("expected");
    const QSizeF menu(200, 150);
    // In an 800 × 600 area; the corner aimed at is the anchor + (48, −8).
    QTest::newRow("room everywhere") << QPointF(400, 100) << menu << QPointF(248, 92);
    QTest::newRow("target at the right edge") << QPointF(780, 100) << menu << QPointF(584, 92);
    QTest::newRow("target near the bottom") << QPointF(400, 560) << menu << QPointF(248, 434);
    QTest::newRow("target at the top left") << QPointF(0, 0) << menu << QPointF(0, 0);
    QTest::newRow("wider than the area") << QPointF(400, 100) << QSizeF(900, 150) << QPointF(0, 92);
    QTest::newRow("taller than the area") << QPointF(400, 100) << QSizeF(200, 590) << QPointF(248, 0);
}

void TestWidgetRules::popupStaysInsideTheArea()
{
    QFETCH(QPointF, anchor);
    QFETCH(QSizeF, popup);
    QFETCH(QPointF, expected);
    QCOMPARE(overflowAwarePosition(popupCornerFor(anchor), popup, QSizeF(800, 600)), expected);
}

void TestWidgetRules::donutInterpolatesOnALogScale()
{
    const QColor up(Qt::red);
    const QColor down(Qt::blue);
    // 10 → 1000 is one to three decades past the unit: halfway is 100, plus the one unit.
    auto mid = interpolatedData({ { 10, up } }, { { 1000, down } }, 0.5);
    QVERIFY(near(mid[0].value(), 101));
    QCOMPARE(mid[0].color, down);
    // Both below 0.1: weight 1 each, whatever the progress.
    mid = interpolatedData({ { 0, up }, { 0, down } }, { { 0, up }, { 0.05, down } }, 0.3);
    QVERIFY(near(mid[0].value(), 1) && near(mid[1].value(), 1));
    // Lists of different lengths are drawn as they are.
    const std::vector<DonutChartData> three { { 1, up }, { 2, up }, { 3, up } };
    QCOMPARE(interpolatedData({ { 5, up } }, three, 0.5), three);
}

void TestWidgetRules::donutArcs()
{
    const double pi = std::numbers::pi;
    DonutGeometry g = donutGeometry(QSizeF(100, 100), 10, { { 1, Qt::red }, { 1, Qt::blue } });
    QCOMPARE(g.ring, QRectF(5, 5, 90, 90));
    QVERIFY(near(g.gap, std::asin(10.0 / 90) * 2 * 1.1));
    QCOMPARE(g.arcs.size(), size_t(2));
    QVERIFY(near(g.arcs[0].start, -pi / 2 + g.gap / 2));
    QVERIFY(near(g.arcs[0].sweep, (2 * pi - 2 * g.gap) / 2));
    QVERIFY(near(g.arcs[1].start, g.arcs[0].start + g.arcs[0].sweep + g.gap));
    QCOMPARE(g.arcs[1].color, QColor(Qt::blue));

    // A zero segment takes no arc and moves nothing along.
    g = donutGeometry(QSizeF(100, 100), 10, { { 0, Qt::red }, { 2, Qt::blue } });
    QCOMPARE(g.arcs.size(), size_t(1));
    QVERIFY(near(g.arcs[0].start, -pi / 2 + g.gap / 2));

    // Narrow and tall: the width sets the diameter, the ring touches the sides.
    g = donutGeometry(QSizeF(60, 200), 10, { { 1, Qt::red } });
    QCOMPARE(g.ring, QRectF(5, 75, 50, 50));

    QVERIFY(donutGeometry(QSizeF(100, 100), 10, {}).arcs.empty());
    QVERIFY(donutGeometry(QSizeF(100, 100), 10, { { 0, Qt::red } }).arcs.empty());
    // Too small for its own stroke: nothing rather than a broken angle.
    QVERIFY(donutGeometry(QSizeF(12, 12), 10, { { 1, Qt::red } }).arcs.empty());
}

void TestWidgetRules::curvesAndSequences()
{
    QCOMPARE(Curves::easeInOut.transform(0), 0.0);
    QCOMPARE(Curves::easeInOut.transform(1), 1.0);
    QVERIFY(near(Curves::easeInOut.transform(0.5), 0.5));
    QVERIFY(Curves::fastOutSlowIn.transform(0.5) > 0.7);
    // Back-out overshoots before it settles; back-in dips below zero first.
    QVERIFY(Curves::backOut.transform(0.6) > 1.0);
    QVERIFY(Curves::backIn.transform(0.2) < 0.0);

    // The opened page fades in between 20 % and 40 % of the way.
    const TweenSequence<double> open = openContainerOpenOpacity();
    QCOMPARE(open.transform(0.1), 0.0);
    QVERIFY(near(open.transform(0.3), 0.5));
    QCOMPARE(open.transform(0.5), 1.0);
    QCOMPARE(open.transform(1.0), 1.0);
    // Flipped, for the way back (the value runs 1 → 0): visible until 80 % remains, gone
    // below 60 %.
    const TweenSequence<double> back = open.flipped();
    QCOMPARE(back.transform(0.9), 1.0);
    QVERIFY(near(back.transform(0.7), 0.5));
    QCOMPARE(back.transform(0.5), 0.0);
    QCOMPARE(openContainerClosedOpacity().transform(0.37), 1.0);

    const auto color = openContainerColor(Qt::black, Qt::white);
    QCOMPARE(color.transform(0.1), QColor(Qt::black));
    QCOMPARE(color.transform(0.9), QColor(Qt::white));
    QCOMPARE(TweenSequence<double>().transform(0.5), 0.0);
}

void TestWidgetRules::transitionValues()
{
    // Fade-through: the old child is gone after 30 %, the new one starts there at 92 %.
    QCOMPARE(fadeThroughOutOpacity(0), 1.0);
    QCOMPARE(fadeThroughOutOpacity(0.3), 0.0);
    QCOMPARE(fadeThroughIn(0.3).opacity, 0.0);
    QVERIFY(near(fadeThroughIn(0.3).scale, 0.92));
    QCOMPARE(fadeThroughIn(1).scale, 1.0);

    const FadeRotationScaleValue start = fadeRotationScale(0);
    QVERIFY(near(start.turns, 0.8) && near(start.opacity, 0.6) && start.scale == 0);
    QCOMPARE(fadeRotationScale(1).turns, 1.0);
    // The back-in curve dips below zero: nothing turns inside out or goes negative.
    QCOMPARE(fadeScale(-0.1).opacity, 0.0);
    QVERIFY(fadeScale(-0.1).scale >= 0);
    QCOMPARE(fadeScaleEnter(0.3).opacity, 1.0);
    QVERIFY(near(fadeScaleEnter(0).scale, 0.7));
}

void TestWidgetRules::listModelEditsUniqueValues()
{
    const QStringList given { u"8.8.8.8"_s, u"1.1.1.1"_s };
    InputItemsModel<QString> model(given);
    // Adding an existing value clashes; editing an item and keeping its text does not; editing
    // it to another item's text does.
    QVERIFY(model.clashes(u"1.1.1.1"_s, std::nullopt));
    QVERIFY(!model.clashes(u"1.1.1.1"_s, QStringLiteral("1.1.1.1")));
    QVERIFY(model.clashes(u"8.8.8.8"_s, QStringLiteral("1.1.1.1")));
    QVERIFY(!model.clashes(u"9.9.9.9"_s, std::nullopt));

    model.addOrEdit(u"9.9.9.9"_s, std::nullopt);
    model.addOrEdit(u"1.0.0.1"_s, QStringLiteral("1.1.1.1"));
    QCOMPARE(model.items(), (QStringList { u"8.8.8.8"_s, u"1.0.0.1"_s, u"9.9.9.9"_s }));
    QCOMPARE(model.originItems(), given);
    QVERIFY(model.hasChanges());
}

void TestWidgetRules::listModelSelectsDeletesAndGoesBack()
{
    InputItemsModel<QString> model(QStringList { u"a"_s, u"b"_s, u"c"_s, u"d"_s });
    model.toggleSelected(u"b"_s);
    QVERIFY(model.isSelecting());
    // Part selected: select all takes all; all selected: it clears.
    model.selectAll();
    QCOMPARE(model.selection().size(), 4);
    model.selectAll();
    QVERIFY(!model.isSelecting());

    model.toggleSelected(u"b"_s);
    model.toggleSelected(u"d"_s);
    model.toggleSelected(u"b"_s);
    model.toggleSelected(u"c"_s);
    model.deleteSelected();
    QCOMPARE(model.items(), (QStringList { u"a"_s, u"b"_s }));
    QVERIFY(!model.isSelecting());

    // Back with a selection only clears it; then it leaves.
    model.toggleSelected(u"a"_s);
    QVERIFY(!model.back());
    QVERIFY(!model.isSelecting());
    QVERIFY(model.back());
}

void TestWidgetRules::listModelReordersAndResets()
{
    InputItemsModel<QString> model(QStringList { u"a"_s, u"b"_s, u"c"_s, u"d"_s });
    // Row 0 dropped below row 2 reports the gap 3: it lands at index 2.
    model.reorder(0, 3);
    QCOMPARE(model.items(), (QStringList { u"b"_s, u"c"_s, u"a"_s, u"d"_s }));
    QVERIFY(model.hasChanges());
    model.reorder(2, 0);
    QCOMPARE(model.items(), (QStringList { u"a"_s, u"b"_s, u"c"_s, u"d"_s }));
    // Back in the starting order: no change to offer a reset for.
    QVERIFY(!model.hasChanges());
    model.reorder(3, 4);
    QCOMPARE(model.items().last(), QStringLiteral("d"));

    model.addOrEdit(u"e"_s, std::nullopt);
    model.reset();
    QCOMPARE(model.items(), (QStringList { u"a"_s, u"b"_s, u"c"_s, u"d"_s }));
    QVERIFY(!model.hasChanges());
}

void TestWidgetRules::mapModelKeepsKeysUnique()
{
    const QList<MapInputEntry> hosts { { u"router"_s, u"192.168.1.1"_s }, { u"nas"_s, u"192.168.1.2"_s } };
    InputItemsModel<MapInputEntry> model(hosts);
    QVERIFY(model.clashes(u"nas"_s, std::nullopt));
    QVERIFY(!model.clashes(u"nas"_s, QStringLiteral("nas")));
    // Values may repeat; only keys are unique.
    model.addOrEdit({ u"printer"_s, u"192.168.1.2"_s }, std::nullopt);
    model.addOrEdit({ u"storage"_s, u"192.168.1.3"_s }, MapInputEntry { u"nas"_s, u"192.168.1.2"_s });
    QCOMPARE(model.items(),
        (QList<MapInputEntry> { { u"router"_s, u"192.168.1.1"_s }, { u"storage"_s, u"192.168.1.3"_s },
            { u"printer"_s, u"192.168.1.2"_s } }));
    model.toggleSelected(u"router"_s);
    QVERIFY(model.isSelected({ u"router"_s, u"anything"_s }));
    model.deleteSelected();
    QCOMPARE(model.items().size(), 2);
    QCOMPARE(model.items().first().first, QStringLiteral("storage"));
}

// An entry that went through the edit dialog is a new entry: confirming it unchanged offers
// the reset; a list item edited to the same text does not. Reordering keeps the entries.
void TestWidgetRules::editedEntryCountsAsAChange()
{
    const QList<MapInputEntry> hosts { { u"router"_s, u"192.168.1.1"_s }, { u"nas"_s, u"192.168.1.2"_s } };
    InputItemsModel<MapInputEntry> map(hosts);
    map.reorder(0, 2);
    map.reorder(1, 0);
    QVERIFY(!map.hasChanges());
    map.addOrEdit(hosts[1], hosts[1]);
    QCOMPARE(map.items(), hosts);
    QVERIFY(map.hasChanges());
    map.toggleSelected(u"router"_s);
    map.deleteSelected();
    QVERIFY(map.hasChanges());
    map.reset();
    QVERIFY(!map.hasChanges());

    InputItemsModel<QString> list(QStringList { u"a"_s, u"b"_s });
    list.addOrEdit(u"b"_s, QStringLiteral("b"));
    QVERIFY(!list.hasChanges());
}

void TestWidgetRules::controllerFollowsInjectedTime()
{
    AnimationController controller(300, nullptr, 200);
    controller.forward();
    QCOMPARE(controller.status(), AnimationController::Status::forward);
    controller.setElapsed(150);
    QVERIFY(near(controller.value(), 0.5));
    // Reversing half-way takes half the reverse duration.
    controller.reverse();
    controller.setElapsed(50);
    QVERIFY(near(controller.value(), 0.25));
    controller.setElapsed(100);
    QCOMPARE(controller.value(), 0.0);
    QCOMPARE(controller.status(), AnimationController::Status::dismissed);
    QVERIFY(!controller.isAnimating());

    // A replaced run reports that it did not complete; a finished one that it did.
    controller.forward();
    bool completed = true;
    auto waiting = [&]() -> QCoro::Task<> { completed = co_await controller.done(); };
    waiting();
    controller.reverse();
    QVERIFY(!completed);
    controller.forward();
    controller.finish();
    QVERIFY(test::awaitTask(controller.done()));

    // Without time every run ends as it starts.
    AnimationController::setTimeDilation(0);
    controller.reverse();
    QCOMPARE(controller.value(), 0.0);
    QVERIFY(!controller.isAnimating());
    controller.animateWith(DropSpring::x, DropSpring::isDone, 1.0);
    QCOMPARE(controller.value(), 1.0);
    AnimationController::setTimeDilation(1);
}

void TestWidgetRules::stateLayerShowsTheStrongestState_data()
{
    QTest::addColumn<WidgetState>("state");
    QTest::addColumn<StateOpacities>("opacities");
    QTest::addColumn<double>("opacity");
    const StateOpacities table;
    QTest::newRow("at rest") << WidgetState {} << table << 0.0;
    QTest::newRow("hovered") << WidgetState { .hovered = true } << table << 0.08;
    QTest::newRow("focused") << WidgetState { .focused = true } << table << 0.10;
    QTest::newRow("pressed") << WidgetState { .pressed = true } << table << 0.10;
    QTest::newRow("dragged") << WidgetState { .dragged = true } << table << 0.16;
    QTest::newRow("focused under the pointer") << WidgetState { .hovered = true, .focused = true } << table << 0.10;
    QTest::newRow("pressed while dragged") << WidgetState { .pressed = true, .dragged = true } << table << 0.16;
    QTest::newRow("disabled") << WidgetState { .enabled = false, .hovered = true, .pressed = true } << table << 0.0;
    // A look with its own focus veil keeps it under the pointer too.
    QTest::newRow("own focus") << WidgetState { .hovered = true, .focused = true } << StateOpacities { .focused = 0.24 }
                               << 0.24;
    QTest::newRow("own hover") << WidgetState { .hovered = true } << StateOpacities { .hovered = 0.05 } << 0.05;
    QTest::newRow("no layer") << WidgetState { .hovered = true, .focused = true, .pressed = true } << noStateLayer
                              << 0.0;
}

void TestWidgetRules::stateLayerShowsTheStrongestState()
{
    QFETCH(WidgetState, state);
    QFETCH(StateOpacities, opacities);
    QFETCH(double, opacity);
    QCOMPARE(stateLayerOpacity(state, opacities), opacity);
}

KARVO_TEST_MAIN(TestWidgetRules)
#include "tst_widget_rules.moc"
