#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "providers/app_providers.h"
#include "test_main.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_binding.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/state_layer.h"

using namespace karvo;
using namespace Qt::StringLiterals;

class TestUiTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inputsFollowTheSettings_data()
    {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<Brightness>("system");
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("system light") << ThemeMode::system << Brightness::light << Brightness::light;
        QTest::newRow("system dark") << ThemeMode::system << Brightness::dark << Brightness::dark;
        QTest::newRow("light over dark system") << ThemeMode::light << Brightness::dark << Brightness::light;
        QTest::newRow("dark over light system") << ThemeMode::dark << Brightness::light << Brightness::dark;
    }

    void inputsFollowTheSettings()
    {
        QFETCH(ThemeMode, mode);
        QFETCH(Brightness, system);
        QFETCH(Brightness, brightness);
        ThemeProps props;
        props.themeMode = mode;
        props.textScale = { false, 1.4 };
        const ThemeInputs inputs = themeInputsOf(props, system, QColor(Qt::red), QStringLiteral("en"));
        QCOMPARE(inputs.brightness, brightness);
        // A scale that is not enabled does not count.
        QCOMPARE(inputs.textScale, 1.0);
        props.textScale.enable = true;
        QCOMPARE(themeInputsOf(props, system, QColor(Qt::red), QStringLiteral("en")).textScale, 1.4);
    }

    // The text scale is held between 0.8 and 1.4, whatever the setting says.
    void textScaleIsClamped_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("applied");
        QTest::newRow("2.0") << 2.0 << 1.4;
        QTest::newRow("0.5") << 0.5 << 0.8;
        QTest::newRow("1.2") << 1.2 << 1.2;
    }

    void textScaleIsClamped()
    {
        QFETCH(double, scale);
        ThemeProps props;
        props.textScale = { true, scale };
        QTEST(themeInputsOf(props, Brightness::light, QColor(Qt::red), QStringLiteral("en")).textScale, "applied");
    }

    void pureBlackOnlyDarkens()
    {
        ThemeInputs inputs;
        inputs.pureBlack = true;
        inputs.brightness = Brightness::light;
        QVERIFY(schemeOf(inputs).surface != QColor(Qt::black));
        inputs.brightness = Brightness::dark;
        QCOMPARE(schemeOf(inputs).surface, QColor(Qt::black));
    }

    void paletteCarriesTheRoles()
    {
        ThemeInputs inputs;
        inputs.brightness = Brightness::dark;
        const ColorScheme scheme = schemeOf(inputs);
        const QPalette palette = paletteOf(scheme);
        QCOMPARE(palette.color(QPalette::Window), scheme.surface);
        QCOMPARE(palette.color(QPalette::WindowText), scheme.onSurface);
        QCOMPARE(palette.color(QPalette::Highlight), scheme.primary);
        QCOMPARE(palette.color(QPalette::ToolTipBase), scheme.inverseSurface);
        QVERIFY(palette.color(QPalette::Disabled, QPalette::Text).alpha() < 255);
    }

    void textThemeScales()
    {
        const QStringList families = textFamilies(QStringLiteral("en"));
        const TextTheme normal = makeTextTheme(families, 1.0);
        const TextTheme large = makeTextTheme(families, 1.5);
        QCOMPARE(normal.bodyMedium.pixelSize(), 14);
        QCOMPARE(normal.titleLarge.pixelSize(), 22);
        QCOMPARE(normal.labelSmall.pixelSize(), 11);
        QCOMPARE(large.bodyMedium.pixelSize(), 21);
        QCOMPARE(normal.titleMedium.weight(), QFont::Medium);
    }

    void cjkFaceFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("face");
        QTest::newRow("simplified") << QStringLiteral("zh_CN") << fonts::cjkSimplified;
        QTest::newRow("traditional") << QStringLiteral("zh_TW") << fonts::cjkTraditional;
        QTest::newRow("japanese") << QStringLiteral("ja") << fonts::cjkJapanese;
        QTest::newRow("korean") << QStringLiteral("ko") << fonts::cjkKorean;
        QTest::newRow("russian") << QStringLiteral("ru") << fonts::cjkSimplified;
    }

    void cjkFaceFollowsTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, face);
        const QStringList families = textFamilies(locale);
        QCOMPARE(families.first(), fonts::text);
        QCOMPARE(families.value(1), face);
        QCOMPARE(families.last(), fonts::emoji);
    }

    void themeTellsOnlyRealChanges()
    {
        Theme theme;
        QSignalSpy changed(&theme, &Theme::changed);
        ThemeInputs inputs = theme.inputs();
        theme.setInputs(inputs);
        QCOMPARE(changed.count(), 0);
        inputs.textScale = 1.2;
        theme.setInputs(inputs);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(theme.ap(10), 11.0);
        QCOMPARE(theme.mAp(10), 10.0);
    }

    // Once the theme's palette is the application's, only the appearance read before it (and on
    // platform theme changes) still tells the system's brightness.
    void appliedThemeIsNotTheSystemAppearance()
    {
        const Brightness system = SystemAppearance::instance().brightness();
        const Brightness other = system == Brightness::dark ? Brightness::light : Brightness::dark;
        Theme theme;
        ThemeInputs inputs = theme.inputs();
        inputs.brightness = other;
        theme.setInputs(inputs);
        theme.setApplyToApplication(true);
        QCOMPARE(platformBrightness(), other);
        QCOMPARE(SystemAppearance::instance().brightness(), system);
        QApplication::setPalette(QPalette());
    }

    // The style sheet's buttons show hover and press with the state layer's opacities, like
    // every painted control: the button drawn by the style sheet against the layer painted
    // over the same surface.
    void styleSheetButtonsUseTheStateLayer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("dark");
        for (const bool dark : { false, true }) {
            const char* theme = dark ? " dark" : " light";
            QTest::newRow(qPrintable(u"text hovered"_s + QLatin1String(theme))) << u"text"_s << false << dark;
            QTest::newRow(qPrintable(u"text pressed"_s + QLatin1String(theme))) << u"text"_s << true << dark;
            QTest::newRow(qPrintable(u"tool hovered"_s + QLatin1String(theme))) << u"tool"_s << false << dark;
            QTest::newRow(qPrintable(u"tool pressed"_s + QLatin1String(theme))) << u"tool"_s << true << dark;
            QTest::newRow(qPrintable(u"on colour hovered"_s + QLatin1String(theme))) << u"onColour"_s << false << dark;
        }
    }

    void styleSheetButtonsUseTheStateLayer()
    {
        QFETCH(QString, kind);
        QFETCH(bool, pressed);
        QFETCH(bool, dark);
        ThemeInputs inputs = theme().inputs();
        inputs.brightness = dark ? Brightness::dark : Brightness::light;
        theme().setInputs(inputs);
        theme().apply();
        const ColorScheme& s = colorScheme();

        QWidget page;
        page.setAutoFillBackground(true);
        page.resize(120, 60);
        QAbstractButton* button = nullptr;
        QColor ink = s.primary;
        if (kind == u"tool") {
            button = new QToolButton(&page);
            ink = s.onSurfaceVariant;
        } else {
            button = new QPushButton(&page);
            if (kind == u"onColour") {
                button->setProperty("variant", kind);
                ink = fixedColors::white;
            }
        }
        button->setGeometry(10, 10, 100, 40);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        if (pressed)
            button->setDown(true);
        else {
            // From outside the button onto it, so that it sees the pointer enter.
            QTest::mouseMove(&page, QPoint(2, 2));
            QTest::mouseMove(button, QPoint(50, 20));
        }
        QTRY_VERIFY(pressed || button->underMouse());
        const QImage shot = page.grab().toImage();

        QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
        expected.fill(s.surface);
        QPainter painter(&expected);
        paintStateLayer(painter, QRectF(0, 0, 1, 1), 0, ink, { .hovered = !pressed, .pressed = pressed });
        painter.end();
        const QColor want = expected.pixelColor(0, 0);
        const QColor got = shot.pixelColor(60, 30);
        const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
        QVERIFY2(near(got.red(), want.red()) && near(got.green(), want.green()) && near(got.blue(), want.blue()),
            qPrintable(u"%1 against %2"_s.arg(cssColor(got), cssColor(want))));
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }

    void everyTableGlyphIsInTheFont()
    {
        QVERIFY(fonts::registerFonts());
        QStringList missing;
        for (const IconEntry& entry : iconTable()) {
            if (!hasIconGlyph(entry.glyph))
                missing << QString::fromLatin1(entry.glyph.data(), qsizetype(entry.glyph.size()));
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", ")));
        QVERIFY(!hasIconGlyph("no_such_glyph_name"));
    }

    void unknownCodePointsFallBack()
    {
        QVERIFY(iconEntry(Icons::refresh).has_value());
        QCOMPARE(iconEntry(Icons::refresh)->glyph, std::string_view("refresh"));
        QVERIFY(!iconEntry(0x1234).has_value());
        // The neutral shape still draws something.
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintIcon(painter, QRectF(0, 0, 24, 24), 0x1234, Qt::black);
        painter.end();
        bool drawn = false;
        for (int y = 0; y < 24 && !drawn; ++y) {
            for (int x = 0; x < 24 && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        }
        QVERIFY(drawn);
    }
};

KARVO_TEST_GUI_MAIN(TestUiTheme)
#include "tst_ui_theme.moc"
