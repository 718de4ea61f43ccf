#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/clock.h"
#include "common/throttler.h"
#include "test_main.h"
#include "ui/theme/theme.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/context_ext.h"
#include "ui/widgets/picker.h"
#include "ui/widgets/render.h"

using namespace karvo;
using namespace karvo::test;
using namespace Qt::StringLiterals;

namespace {

struct Scheme
{
    QColor surface;
    QColor surfaceContainer;
    QColor primary;
};

class FakeStatusManager : public QWidget, public StatusMessageTarget
{
public:
    QStringList messages;
    void message(const QString& text, std::optional<MessageActionState>) override { messages.append(text); }
};

} // namespace

class TestUiHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opacities_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("expected");
        const QColor c(10, 20, 30);
        QTest::newRow("0") << ColorExtension::opacity0(c).alpha() << 0;
        QTest::newRow("10") << ColorExtension::opacity10(c).alpha() << 15;
        QTest::newRow("15") << ColorExtension::opacity15(c).alpha() << 38;
        QTest::newRow("30") << ColorExtension::opacity30(c).alpha() << 77;
        QTest::newRow("38") << ColorExtension::opacity38(c).alpha() << 97;
        QTest::newRow("50") << ColorExtension::opacity50(c).alpha() << 128;
        QTest::newRow("60") << ColorExtension::opacity60(c).alpha() << 153;
        QTest::newRow("80") << ColorExtension::opacity80(c).alpha() << 204;
        // The shortcuts set the alpha; they do not scale a translucent colour's.
        const QColor translucent(10, 20, 30, 100);
        QTest::newRow("50 of translucent") << ColorExtension::opacity50(translucent).alpha() << 128;
        QTest::newRow("80 of translucent") << ColorExtension::opacity80(translucent).alpha() << 204;
    }

    void opacities()
    {
        QFETCH(int, alpha);
        QFETCH(int, expected);
        QCOMPARE(alpha, expected);
    }

    void shading()
    {
        const QColor blue = QColor::fromHslF(0.6f, 0.5f, 0.5f);
        QCOMPARE(ColorExtension::darken(blue, 0), blue);
        QCOMPARE(ColorExtension::darken(blue, 101), QColor(0, 0, 0));
        QVERIFY(qAbs(ColorExtension::darken(blue, 10).lightnessF() - 0.4) < 0.01);
        QCOMPARE(ColorExtension::darken(QColor(10, 10, 10), 50), QColor(0, 0, 0));
        QCOMPARE(ColorExtension::hex(QColor(255, 0, 0)), u"#FF0000"_s);
        QCOMPARE(ColorExtension::hex(QColor(10, 171, 205, 3)), u"#0AABCD"_s);
        // Compared as drawn: the blend keeps more precision than eight bits.
        QCOMPARE(ColorExtension::blendDarken(QColor(100, 100, 100), true, 0.5).rgba(), QColor(178, 178, 178).rgba());
        QCOMPARE(ColorExtension::blendDarken(QColor(100, 100, 100), false, 0.5).rgba(), QColor(50, 50, 50).rgba());
        // The one blend of two colours: the ends are the colours themselves, alpha blends too.
        const QColor from(10, 200, 40, 255);
        const QColor to(250, 0, 120, 55);
        QCOMPARE(lerpColor(from, to, 0.0).rgba(), from.rgba());
        QCOMPARE(lerpColor(from, to, 1.0).rgba(), to.rgba());
        QCOMPARE(lerpColor(from, to, 0.25).rgba(), QColor(70, 150, 60, 205).rgba());

        const Scheme scheme { QColor(240, 240, 240), QColor(200, 200, 200), QColor(1, 2, 3) };
        const Scheme same = ColorSchemeExtension::toPureBlack(scheme, false);
        QCOMPARE(same.surface, scheme.surface);
        const Scheme black = ColorSchemeExtension::toPureBlack(scheme, true);
        QCOMPARE(black.surface, QColor(0, 0, 0));
        QCOMPARE(black.surfaceContainer, ColorExtension::darken(scheme.surfaceContainer, 5));
        QCOMPARE(black.primary, scheme.primary);

        CommonTheme theme(QColor(100, 0, 0), QColor(0, 100, 0), false, 1.0);
        QCOMPARE(theme.darken2SecondaryContainer(), QColor(0, 80, 0));
        QCOMPARE(theme.darken3PrimaryContainer(), QColor(70, 0, 0));
    }

    void textStyles()
    {
        TextStyle plain;
        plain.font.setPointSizeF(12);
        QCOMPARE(TextStyleExtension::toLight(plain).color, std::optional<QColor>());
        TextStyle red = plain;
        red.color = QColor(255, 0, 0);
        QCOMPARE(TextStyleExtension::toLight(red).color->alpha(), 204);
        QCOMPARE(TextStyleExtension::toLighter(red).color->alpha(), 153);
        QCOMPARE(TextStyleExtension::toBold(plain).font.weight(), QFont::Bold);
        QCOMPARE(TextStyleExtension::toJetBrainsMono(plain).font.family(), u"JetBrainsMono"_s);
        QCOMPARE(TextStyleExtension::adjustSize(plain, 2).font.pointSizeF(), 14.0);
        // The theme's own styles are pixel-sized: they grow in pixels and stay pixel-sized.
        const TextTheme theme = makeTextTheme({ u"Roboto"_s }, 1.0);
        for (const QFont& font : { theme.bodyMedium, theme.titleSmall, theme.labelSmall }) {
            const QFont grown = TextStyleExtension::adjustSize(TextStyle { font, {} }, 2).font;
            QCOMPARE(grown.pixelSize(), font.pixelSize() + 2);
            QCOMPARE(grown.pointSizeF(), -1.0);
            QCOMPARE(TextStyleExtension::adjustSize(TextStyle { font, {} }, -2).font.pixelSize(), font.pixelSize() - 2);
        }
    }

    void widgetHeight_data()
    {
        QTest::addColumn<double>("rows");
        QTest::addColumn<double>("textScale");
        QTest::addColumn<double>("expected");
        QTest::newRow("no rows") << 0.0 << 1.0 << 0.0;
        QTest::newRow("one row") << 1.0 << 1.0 << 80.0;
        QTest::newRow("two rows") << 2.0 << 1.0 << 174.0;
        QTest::newRow("larger text") << 2.0 << 1.5 << 2 * (100.0 + 14.0) - 14.0;
        QTest::newRow("smaller text") << 1.0 << 0.8 << 72.0;
    }

    void widgetHeight()
    {
        QFETCH(double, rows);
        QFETCH(double, textScale);
        QFETCH(double, expected);
        QCOMPARE(getWidgetHeight(rows, textScale), expected);
    }

    void layoutConstants()
    {
        QCOMPARE(baseInfoEdgeInsets(1.5), QMarginsF(16, 16, 16, 16));
        QCOMPARE(listHeaderPadding(0.8), QMarginsF(16 * 0.9, 24 * 0.9, 8 * 0.9, 8 * 0.9));
    }

    void measureCaches()
    {
        QFont font;
        font.setPointSizeF(10);
        QFont big = font;
        big.setPointSizeF(20);
        Measure measure = Measure::of({ font, font, font, big }, 1.0);
        const double small = measure.bodySmallHeight();
        QVERIFY(small > 0);
        QVERIFY(measure.titleSmallHeight() > small);
        QCOMPARE(measure.bodySmallHeight(), small);
        Measure scaled = Measure::of({ font, font, font, big }, 2.0);
        QVERIFY(scaled.bodySmallHeight() > small);
        QCOMPARE(measure.computeTextSize(u"a\nb\nc"_s, font, 2).height(), 2 * small);
    }

    void showNotifierFindsTheStatusManager()
    {
        FakeStatusManager manager;
        QWidget page(&manager);
        QWidget button(&page);
        BuildContextExtension::showNotifier(&button, u"Copied"_s);
        QCOMPARE(manager.messages, QStringList { u"Copied"_s });
        QWidget lonely;
        BuildContextExtension::showNotifier(&lonely, u"nobody hears"_s);
        QCOMPARE(manager.messages.size(), 1);
    }

    void renderPause()
    {
        ManualClock clock;
        Throttler throttler(clock);
        QList<bool> applied;
        Render render(throttler, [&](bool paused) { applied.append(paused); });

        render.pause();
        clock.advance(1000);
        render.pause(); // dropped: a pause is already on its way
        clock.advance(3999);
        QVERIFY(!render.isPaused());
        clock.advance(1);
        QVERIFY(render.isPaused());
        QCOMPARE(applied, QList<bool> { true });
        clock.advance(10000);
        QCOMPARE(applied, QList<bool> { true });

        render.active(); // resumes now and re-arms the pause
        QCOMPARE(applied, (QList<bool> { true, false }));
        clock.advance(2000);
        render.resume(); // cancels the pending pause
        clock.advance(10000);
        QVERIFY(!render.isPaused());
        QCOMPARE(applied, (QList<bool> { true, false }));
    }

    void picker_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }

    void picker()
    {
        QFETCH(bool, choose);
        QTemporaryDir dir;
        const QString target = dir.filePath(u"out/backup.zip"_s);
        QList<std::pair<Picker::Mode, QString>> shown;
        Picker picker(
            [&](Picker::Mode mode, QString directory, QString fileName) -> QCoro::Task<std::optional<QString>> {
                shown.append({ mode, directory + u'|' + fileName });
                co_return choose ? std::optional(target) : std::nullopt;
            },
            [&] { return dir.path(); });

        const QString temporary = dir.filePath(u"tmp-123"_s);
        QFile file(temporary);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("archive");
        file.close();

        const auto chosen = awaitTask(picker.saveFileWithPath(u"backup.zip"_s, temporary));
        QCOMPARE(chosen.has_value(), choose);
        QVERIFY(!QFile::exists(temporary));
        QCOMPARE(shown.value(0).first, Picker::Mode::save);
        QCOMPARE(shown.value(0).second, dir.path() + u"|backup.zip"_s);
        if (choose) {
            QFile copy(target);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), QByteArray("archive"));
        }

        const auto saved = awaitTask(picker.saveFile(u"log.txt"_s, "lines"));
        QCOMPARE(saved.has_value(), choose);
    }
};

KARVO_TEST_GUI_MAIN(TestUiHelpers)
#include "tst_ui_helpers.moc"
