#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>

#include "test_main.h"
#include "ui/theme/color_scheme.h"
#include "ui/theme/dynamic_scheme.h"
#include "ui/theme/hct.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

// Role columns of the table, in the struct's order.
const QList<QColor ColorScheme::*>& roleFields()
{
    static const QList<QColor ColorScheme::*> fields { &ColorScheme::primary, &ColorScheme::onPrimary,
        &ColorScheme::primaryContainer, &ColorScheme::onPrimaryContainer, &ColorScheme::primaryFixed,
        &ColorScheme::primaryFixedDim, &ColorScheme::onPrimaryFixed, &ColorScheme::onPrimaryFixedVariant,
        &ColorScheme::secondary, &ColorScheme::onSecondary, &ColorScheme::secondaryContainer,
        &ColorScheme::onSecondaryContainer, &ColorScheme::secondaryFixed, &ColorScheme::secondaryFixedDim,
        &ColorScheme::onSecondaryFixed, &ColorScheme::onSecondaryFixedVariant, &ColorScheme::tertiary,
        &ColorScheme::onTertiary, &ColorScheme::tertiaryContainer, &ColorScheme::onTertiaryContainer,
        &ColorScheme::tertiaryFixed, &ColorScheme::tertiaryFixedDim, &ColorScheme::onTertiaryFixed,
        &ColorScheme::onTertiaryFixedVariant, &ColorScheme::error, &ColorScheme::onError, &ColorScheme::errorContainer,
        &ColorScheme::onErrorContainer, &ColorScheme::surface, &ColorScheme::onSurface, &ColorScheme::surfaceVariant,
        &ColorScheme::onSurfaceVariant, &ColorScheme::surfaceDim, &ColorScheme::surfaceBright,
        &ColorScheme::surfaceContainerLowest, &ColorScheme::surfaceContainerLow, &ColorScheme::surfaceContainer,
        &ColorScheme::surfaceContainerHigh, &ColorScheme::surfaceContainerHighest, &ColorScheme::inverseSurface,
        &ColorScheme::onInverseSurface, &ColorScheme::inversePrimary, &ColorScheme::outline,
        &ColorScheme::outlineVariant, &ColorScheme::shadow, &ColorScheme::scrim, &ColorScheme::surfaceTint };
    return fields;
}

int channelDistance(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

} // namespace

class TestColorScheme : public QObject
{
    Q_OBJECT

    int _worstDeviation = 0;

private Q_SLOTS:
    void hctOfColor_data()
    {
        QTest::addColumn<uint>("argb");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("tone");
        QTest::newRow("blue 1976D2") << 0xFF1976D2u << 259.3683 << 57.4185 << 49.2730;
        QTest::newRow("red") << 0xFFFF0000u << 27.4082 << 113.3579 << 53.2329;
        QTest::newRow("green") << 0xFF00FF00u << 142.1399 << 108.4101 << 87.7370;
        QTest::newRow("blue") << 0xFF0000FFu << 282.7882 << 87.2307 << 32.3026;
        QTest::newRow("yellow") << 0xFFFFFF00u << 111.0511 << 75.5095 << 97.1382;
        QTest::newRow("grey") << 0xFF808080u << 209.4938 << 1.8960 << 53.5850;
    }
    void hctOfColor()
    {
        QFETCH(uint, argb);
        const Hct hct = Hct::fromArgb(argb);
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QFETCH(double, tone);
        QVERIFY2(std::abs(hct.hue() - hue) < 1e-3, qPrintable(QString::number(hct.hue())));
        QVERIFY2(std::abs(hct.chroma() - chroma) < 1e-3, qPrintable(QString::number(hct.chroma())));
        QVERIFY2(std::abs(hct.tone() - tone) < 1e-3, qPrintable(QString::number(hct.tone())));
    }

    // Beyond the gamut the solver keeps hue and tone and gives the most chroma there is.
    void solvesHueChromaTone_data()
    {
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("tone");
        QTest::addColumn<uint>("expected");
        QTest::newRow("chroma beyond the gamut") << 270.0 << 200.0 << 50.0 << 0xFF126EFFu;
        QTest::newRow("light yellow-green") << 120.0 << 60.0 << 90.0 << 0xFFD6EE5Bu;
        QTest::newRow("dark red, clamped") << 27.0 << 120.0 << 30.0 << 0xFF930001u;
        QTest::newRow("near white") << 200.0 << 10.0 << 99.0 << 0xFFF1FFFFu;
        QTest::newRow("no chroma is grey") << 0.0 << 0.0 << 50.0 << 0xFF777777u;
        QTest::newRow("in gamut") << 300.0 << 36.0 << 40.0 << 0xFF66558Eu;
    }
    void solvesHueChromaTone()
    {
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QFETCH(double, tone);
        QFETCH(uint, expected);
        const QRgb got = solveHct(hue, chroma, tone);
        QVERIFY2(channelDistance(got, expected) <= 1, qPrintable(QColor(got).name()));
    }

    // Every sRGB colour is reachable: solving its own hue, chroma and tone gives it back.
    void solverRoundTripsEveryColor()
    {
        QRandomGenerator random(20);
        int worst = 0;
        for (int i = 0; i < 3000; ++i) {
            const QRgb argb = 0xFF000000u | (random.generate() & 0xFFFFFFu);
            const Hct hct = Hct::fromArgb(argb);
            const QRgb back = solveHct(hct.hue(), hct.chroma(), hct.tone());
            worst = std::max(worst, channelDistance(argb, back));
            QVERIFY2(channelDistance(argb, back) <= 1,
                qPrintable(u"%1 came back as %2"_s.arg(QColor(argb).name(), QColor(back).name())));
        }
    }

    // The table holds 20 seeds x the nine variants x light and dark at standard contrast, and four seeds
    // at contrast -1, -0.5, 0.5 and 1, every role printed by the reference implementation. Allowed:
    // - one step per channel: the reference solves luminance to a looser tolerance, so a channel that
    //   sits near a half step can round the other way;
    // - three steps near white (tone 99 and up): sRGB white itself has a hue and chroma there, so most
    //   hues do not exist at such tones; we give the grey of the tone, the reference a corner colour;
    // - two steps for the content and fidelity tertiary roles: their palette takes the hue of a rounded
    //   colour, and a half-step rounding difference there turns a low-chroma palette by a few degrees.
    void matchesReference_data()
    {
        QTest::addColumn<QColor>("seed");
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<double>("contrast");
        QTest::addColumn<QStringList>("expected");

        QFile file(QStringLiteral(SCHEME_TABLE));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList header = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
        QCOMPARE(header.size(), 4 + roleFields().size());
        while (!file.atEnd()) {
            const QStringList cells = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
            QCOMPARE(cells.size(), header.size());
            const auto variant = enumFromText<DynamicSchemeVariant>(cells[1]);
            QVERIFY2(variant, qPrintable(cells[1]));
            QTest::addRow(
                "%s %s %s %s", qPrintable(cells[0]), qPrintable(cells[1]), qPrintable(cells[2]), qPrintable(cells[3]))
                << QColor(u"#"_s + cells[0]) << int(*variant)
                << int(cells[2] == "dark"_L1 ? Brightness::dark : Brightness::light) << cells[3].toDouble()
                << cells.mid(4);
        }
    }
    void matchesReference()
    {
        QFETCH(QColor, seed);
        QFETCH(int, variant);
        QFETCH(int, brightness);
        QFETCH(double, contrast);
        QFETCH(QStringList, expected);
        const ColorScheme scheme
            = colorSchemeFromSeed(seed, DynamicSchemeVariant(variant), Brightness(brightness), contrast);
        QCOMPARE(scheme.brightness, Brightness(brightness));
        static const QStringList names = [] {
            QFile file(QStringLiteral(SCHEME_TABLE));
            file.open(QIODevice::ReadOnly | QIODevice::Text);
            return QString::fromUtf8(file.readLine()).trimmed().split(u'\t').mid(4);
        }();
        QStringList wrong;
        for (qsizetype i = 0; i < roleFields().size(); ++i) {
            const QColor got = scheme.*roleFields()[i];
            const QRgb want = QColor(u"#"_s + expected[i]).rgb();
            QCOMPARE(got.alpha(), 255);
            const int distance = channelDistance(got.rgb(), want);
            _worstDeviation = std::max(_worstDeviation, distance);
            const bool nearWhite = Hct::fromArgb(want).tone() >= 98.95;
            const bool fromRoundedHue = names[i].contains("tertiary"_L1, Qt::CaseInsensitive)
                && (DynamicSchemeVariant(variant) == DynamicSchemeVariant::content
                    || DynamicSchemeVariant(variant) == DynamicSchemeVariant::fidelity);
            if (distance > (nearWhite ? 3 : fromRoundedHue ? 2 : 1))
                wrong << u"%1 %2 (want #%3)"_s.arg(names[i], got.name().toUpper(), expected[i]);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u", "_s)));
    }

    void cleanupTestCase() { qInfo("largest channel deviation from the reference: %d", _worstDeviation); }
};

KARVO_TEST_MAIN(TestColorScheme)
#include "tst_color_scheme.moc"
