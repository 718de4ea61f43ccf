#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "test_main.h"
#include "ui/theme/theme.h"
#include "ui/widgets/color_scheme_box.h"

using namespace karvo;

namespace {

constexpr QRgb brownSeed = 0xFF795548;
constexpr QRgb defaultSeed = 0xFF1976D2; // the system colour when nothing else is known

QImage render(ColorSchemeBox& box)
{
    box.resize(96, 96);
    return box.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestColorSchemeBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void swatchShowsTheSeedsScheme()
    {
        ColorSchemeBox box(QColor::fromRgb(brownSeed));
        const ColorScheme expected = schemeForPrimaryColor(QColor::fromRgb(brownSeed));
        QCOMPARE(box.scheme(), expected);
        QVERIFY(box.scheme().primary != schemeForPrimaryColor(QColor::fromRgb(defaultSeed)).primary);
        const QImage image = render(box);
        // The 72-wide circle sits in the middle of the 96-wide card.
        QCOMPARE(image.pixelColor(30, 48), expected.primary);
        QCOMPARE(image.pixelColor(66, 34), expected.secondary);
        QCOMPARE(image.pixelColor(66, 62), expected.tertiary);
        // Unselected plain card: its own surface shows outside the circle.
        QCOMPARE(image.pixelColor(8, 48), expected.surfaceContainerLow);
    }

    // Only the system colour's swatch carries the corner mark: against the same scheme given as an
    // explicit colour, the two differ in that corner and nowhere else.
    void systemColourSwatchHasTheCornerMark()
    {
        ColorSchemeBox system(std::nullopt);
        ColorSchemeBox explicitSeed(QColor::fromRgb(defaultSeed));
        QCOMPARE(system.scheme(), explicitSeed.scheme());
        const QImage a = render(system);
        const QImage b = render(explicitSeed);
        const QRect corner(96 - 4 - 20, 96 - 4 - 20, 20, 20);
        bool cornerDiffers = false;
        for (int y = 0; y < 96; ++y) {
            for (int x = 0; x < 96; ++x) {
                if (a.pixel(x, y) == b.pixel(x, y))
                    continue;
                QVERIFY2(corner.contains(x, y), qPrintable(QStringLiteral("differs at %1,%2").arg(x).arg(y)));
                cornerDiffers = true;
            }
        }
        QVERIFY(cornerDiffers);
    }

    void selectedShowsTheBadgeAndPressingCallsBack()
    {
        int presses = 0;
        ColorSchemeBox box(QColor::fromRgb(brownSeed), false, [&] { ++presses; });
        const ColorScheme& s = box.scheme();
        QCOMPARE(render(box).pixelColor(48, 38), s.secondary);
        box.setSelected(true);
        const QImage selected = render(box);
        QCOMPARE(selected.pixelColor(48, 38), s.inversePrimary); // the badge's ring, above the check
        QCOMPARE(selected.pixelColor(8, 48), s.secondaryContainer);
        box.show();
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(48, 48));
        QTest::keyClick(&box, Qt::Key_Space);
        QCOMPARE(presses, 2);
    }

    // The wrapper puts its child under the seed's scheme and follows the theme's brightness.
    void primaryColorBoxThemesItsChild()
    {
        auto* child = new QLabel(QStringLiteral("#795548"));
        PrimaryColorBox box(QColor::fromRgb(brownSeed), child);
        QCOMPARE(box.scheme(), schemeForPrimaryColor(QColor::fromRgb(brownSeed)));
        QCOMPARE(child->palette().color(QPalette::Highlight), paletteOf(box.scheme()).color(QPalette::Highlight));

        QSignalSpy changed(&box, &PrimaryColorBox::schemeChanged);
        ThemeInputs dark = theme().inputs();
        dark.brightness = theme().isDark() ? Brightness::light : Brightness::dark;
        const bool wasDark = theme().isDark();
        theme().setInputs(dark);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(box.scheme().isDark(), !wasDark);

        box.setPrimaryColor(std::nullopt);
        QCOMPARE(box.scheme(), schemeForPrimaryColor(QColor::fromRgb(defaultSeed)));
    }
};

KARVO_TEST_GUI_MAIN(TestColorSchemeBox)
#include "tst_color_scheme_box.moc"
