#include <QApplication>
#include <QTest>

#include <cmath>

#include "test_main.h"
#include "ui/widgets/palette.h"

using namespace karvo;

namespace {

// A 250 x 250 picker, shown, bound to a holder starting at `initial`.
struct Fixture
{
    Holder<QColor> holder;
    Palette palette;

    explicit Fixture(QColor initial)
        : holder(initial)
        , palette(&holder)
    {
        palette.resize(250, 250);
        palette.show();
    }

    void press(QPointF at) { QTest::mousePress(&palette, Qt::LeftButton, {}, at.toPoint()); }
    void move(QPointF to) { QTest::mouseMove(&palette, to.toPoint()); }
    void release(QPointF at) { QTest::mouseRelease(&palette, Qt::LeftButton, {}, at.toPoint()); }
    void click(QPointF at)
    {
        press(at);
        release(at);
    }
};

constexpr QPointF centre { 125, 125 };

} // namespace

class TestPalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void geometryOfTheDialogBox()
    {
        const auto g = PaletteGeometry::of({ 250, 250 });
        QCOMPARE(g.innerRadius, 105.0);
        QCOMPARE(g.innerRadius - PaletteGeometry::gap, 97.0);
        QVERIFY(std::abs(g.half - 68.589) < 1e-3);
        QCOMPARE(g.centre, centre);
        // A wide box keeps the picker round, sized by its height.
        QCOMPARE(PaletteGeometry::of({ 400, 250 }).innerRadius, 105.0);
    }

    void pressInTheSquarePicksShade_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<double>("value");
        // s is about 68.6: a point 68 from the centre is just inside the square.
        QTest::newRow("centre") << centre << 0.5 << 0.5;
        QTest::newRow("top-right corner") << centre + QPointF(68, -68) << 0.996 << 0.996;
        QTest::newRow("bottom-left corner") << centre + QPointF(-68, 68) << 0.004 << 0.004;
        QTest::newRow("right edge, middle") << centre + QPointF(68, 0) << 0.996 << 0.5;
    }
    void pressInTheSquarePicksShade()
    {
        QFETCH(QPointF, at);
        QFETCH(double, saturation);
        QFETCH(double, value);
        Fixture f(QColor::fromHsvF(0.5f, 0.2f, 0.3f));
        const double hue = f.palette.colorHue();
        f.click(at);
        QVERIFY(std::abs(f.palette.colorSaturation() - saturation) < 1e-3);
        QVERIFY(std::abs(f.palette.colorValue() - value) < 1e-3);
        QCOMPARE(f.palette.colorHue(), hue);
        const QColor written = f.holder.value();
        QVERIFY(std::abs(written.hsvSaturationF() - saturation) < 0.01);
        QVERIFY(std::abs(written.valueF() - value) < 0.01);
    }

    void pressOnTheRingPicksHue_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<double>("hue");
        // The ring runs from 105 to 125 from the centre; hues grow clockwise from the right.
        QTest::newRow("right") << centre + QPointF(115, 0) << 0.0;
        QTest::newRow("below") << centre + QPointF(0, 115) << 90.0;
        QTest::newRow("left") << centre + QPointF(-115, 0) << 180.0;
        QTest::newRow("above") << centre + QPointF(0, -115) << 270.0;
        QTest::newRow("inner edge") << centre + QPointF(0, 105) << 90.0;
    }
    void pressOnTheRingPicksHue()
    {
        QFETCH(QPointF, at);
        QFETCH(double, hue);
        Fixture f(QColor::fromHsvF(0.3f, 1.0f, 1.0f));
        f.click(at);
        QCOMPARE(f.palette.colorHue(), hue);
        QCOMPARE(f.palette.colorSaturation(), 1.0);
        QVERIFY(std::abs(f.holder.value().hsvHueF() * 360.0 - hue) < 1.0);
    }

    // Between the square and the ring, and outside the ring, a press and its drag change nothing.
    void pressOutsideBothChangesNothing_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::newRow("gap beside the square") << centre + QPointF(100, 0);
        QTest::newRow("gap at the square's corner") << centre + QPointF(70, 70);
        QTest::newRow("outside the ring, in the box's corner") << QPointF(5, 5);
    }
    void pressOutsideBothChangesNothing()
    {
        QFETCH(QPointF, at);
        const QColor initial = QColor::fromHsvF(0.3f, 0.4f, 0.5f);
        Fixture f(initial);
        int changes = 0;
        connect(&f.holder, &HolderBase::changed, this, [&] { ++changes; });
        f.press(at);
        f.move(centre);
        f.move(centre + QPointF(115, 0));
        f.release(centre + QPointF(115, 0));
        QCOMPARE(changes, 0);
        QCOMPARE(f.holder.value(), initial);
    }

    void squareDragIsPinnedToTheSquareAndKeepsHue()
    {
        Fixture f(QColor::fromHsvF(0.5f, 0.5f, 0.5f));
        const double hue = f.palette.colorHue();
        f.press(centre);
        // Out over the ring, up and to the right: saturation and value pin at 1, the hue stays.
        f.move(centre + QPointF(115, -115));
        QCOMPARE(f.palette.colorSaturation(), 1.0);
        QCOMPARE(f.palette.colorValue(), 1.0);
        QCOMPARE(f.palette.colorHue(), hue);
        f.move(centre + QPointF(-200, 200));
        QCOMPARE(f.palette.colorSaturation(), 0.0);
        QCOMPARE(f.palette.colorValue(), 0.0);
        f.release(centre + QPointF(-200, 200));
    }

    void ringDragFollowsTheAngleAnywhere()
    {
        Fixture f(QColor::fromHsvF(0.0f, 0.5f, 0.5f));
        f.press(centre + QPointF(115, 0));
        f.move(centre + QPointF(0, 20)); // deep inside the square, still turning the ring
        QCOMPARE(f.palette.colorHue(), 90.0);
        QVERIFY(std::abs(f.palette.colorSaturation() - 0.5) < 1e-4);
        f.move(centre + QPointF(-30, -30));
        QCOMPARE(f.palette.colorHue(), 225.0);
        f.release(centre + QPointF(-30, -30));
        // After the gesture a fresh press in the gap does nothing again.
        const QColor after = f.holder.value();
        f.click(centre + QPointF(100, 0));
        QCOMPARE(f.holder.value(), after);
    }

    void everyPickKeepsTheAlpha()
    {
        Fixture f(QColor(10, 20, 30, 128));
        f.click(centre);
        QCOMPARE(f.holder.value().alpha(), 128);
        f.click(centre + QPointF(0, 115));
        QCOMPARE(f.holder.value().alpha(), 128);
    }

    // A holder starting at transparent black (nothing picked) never holds an invisible colour: what
    // the palette shows is confirmed as is, and picks come out opaque.
    void transparentStartGivesOpaqueColours()
    {
        Fixture f(QColor::fromRgba(0));
        QCOMPARE(f.holder.value().alpha(), 255);
        QCOMPARE(f.holder.value().rgb(), qRgb(0, 0, 0));
        f.click(centre + QPointF(68, -68));
        f.click(centre + QPointF(0, 115));
        QCOMPARE(f.holder.value().alpha(), 255);
        QVERIFY(f.holder.value().hsvSaturationF() > 0.9);
    }

    // Others changing the holder later do not move the palette's own state.
    void readsTheHolderOnce()
    {
        Fixture f(QColor::fromHsvF(0.25f, 0.5f, 0.5f));
        f.holder.setValue(QColor(Qt::red));
        QVERIFY(std::abs(f.palette.colorHue() - 90.0) < 0.5);
    }

    void keyboardMovesTheThumbs()
    {
        Fixture f(QColor::fromHsvF(0.0f, 0.5f, 0.5f));
        f.palette.setFocus();
        QTest::keyClick(&f.palette, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&f.palette, Qt::Key_Down);
        QTest::keyClick(&f.palette, Qt::Key_PageDown);
        // The starting colour went through QColor's 16-bit channels.
        QVERIFY(std::abs(f.palette.colorSaturation() - 0.6) < 1e-4);
        QVERIFY(std::abs(f.palette.colorValue() - 0.49) < 1e-4);
        QCOMPARE(f.palette.colorHue(), 359.0);
    }
};

KARVO_TEST_GUI_MAIN(TestPalette)
#include "tst_palette.moc"
