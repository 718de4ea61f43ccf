#include <QTest>

#include "common/clock.h"
#include "test_main.h"
#include "ui/views/config/port_dialog.h"
#include "ui/views/config/strict_int.h"
#include "ui/views/tools/about_view.h"
#include "ui/views/tools/theme_edits.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 blue = themeEdits::defaultPrimaryColor;
constexpr qint64 brown = 0xFF795548;
constexpr qint64 red = 0xFFFF0000;

ThemeProps theme(std::optional<qint64> selected, QList<qint64> palette)
{
    ThemeProps t;
    t.primaryColor = selected;
    t.primaryColors = std::move(palette);
    return t;
}

} // namespace

Q_DECLARE_METATYPE(karvo::ThemeProps)

class TestSettingsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each edit on a starting theme: the result, and the palette rules after it.
    void themeEdits_data()
    {
        QTest::addColumn<ThemeProps>("start");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<qint64>("color");
        QTest::addColumn<ThemeProps>("expected");

        const ThemeProps base = theme(blue, { brown, blue });
        QTest::newRow("select a palette colour") << base << u"select"_s << brown << theme(brown, { brown, blue });
        QTest::newRow("select outside the palette changes nothing") << base << u"select"_s << red << base;
        QTest::newRow("select the system colour")
            << base << u"selectSystem"_s << 0LL << theme(std::nullopt, { brown, blue });
        QTest::newRow("add appends, keeps the selection")
            << base << u"add"_s << red << theme(blue, { brown, blue, red });
        QTest::newRow("add makes a transparent pick opaque")
            << base << u"add"_s << 0x00123456LL << theme(blue, { brown, blue, 0xFF123456 });
        QTest::newRow("add of a present colour stores nothing") << base << u"add"_s << brown << base;
        QTest::newRow("add of transparent black is black")
            << base << u"add"_s << 0LL << theme(blue, { brown, blue, 0xFF000000 });
        QTest::newRow("delete an unselected colour") << base << u"delete"_s << brown << theme(blue, { blue });
        QTest::newRow("delete the selected default colour: system")
            << base << u"delete"_s << blue << theme(std::nullopt, { brown });
        QTest::newRow("delete another selected colour: default while held")
            << theme(brown, { brown, blue }) << u"delete"_s << brown << theme(blue, { blue });
        QTest::newRow("delete another selected colour: system without default")
            << theme(brown, { brown, red }) << u"delete"_s << brown << theme(std::nullopt, { red });
        QTest::newRow("delete a colour not held") << base << u"delete"_s << red << base;
        QTest::newRow("delete the first of duplicates only")
            << theme(std::nullopt, { red, red }) << u"delete"_s << red << theme(std::nullopt, { red });
        ThemeProps custom = theme(red, { red });
        custom.schemeVariant = DynamicSchemeVariant::vibrant;
        custom.pureBlack = true;
        custom.themeMode = ThemeMode::dark;
        custom.textScale = TextScale { true, 1.2 };
        ThemeProps reset = custom;
        reset.primaryColor = blue;
        reset.primaryColors = defaultPrimaryColors();
        reset.schemeVariant = DynamicSchemeVariant::content;
        QTest::newRow("reset keeps mode, pure black and scale") << custom << u"reset"_s << 0LL << reset;
    }

    void themeEdits()
    {
        QFETCH(ThemeProps, start);
        QFETCH(QString, edit);
        QFETCH(qint64, color);
        QFETCH(ThemeProps, expected);
        ThemeProps result = start;
        if (edit == u"select")
            result = themeEdits::selectColor(start, color);
        else if (edit == u"selectSystem")
            result = themeEdits::selectColor(start, std::nullopt);
        else if (edit == u"add")
            result = themeEdits::addColor(start, color).value_or(start);
        else if (edit == u"delete")
            result = themeEdits::deleteColor(start, color);
        else
            result = themeEdits::resetTheme(start);
        QCOMPARE(result.primaryColor, expected.primaryColor);
        QCOMPARE(result.primaryColors, expected.primaryColors);
        QVERIFY(result == expected);
        if (themeEdits::keepsPaletteRules(start))
            QVERIFY(themeEdits::keepsPaletteRules(result));
    }

    void defaultThemeIgnoresModeAndScale()
    {
        ThemeProps t = defaultThemeProps();
        QVERIFY(themeEdits::isDefaultTheme(t));
        t.themeMode = ThemeMode::dark;
        t.pureBlack = true;
        t.textScale = TextScale { true, 1.3 };
        QVERIFY(themeEdits::isDefaultTheme(t));
        t.schemeVariant = DynamicSchemeVariant::rainbow;
        QVERIFY(!themeEdits::isDefaultTheme(t));
        QVERIFY(!themeEdits::isDefaultTheme(themeEdits::deleteColor(defaultThemeProps(), brown)));
        // An empty palette has no room for a selected colour.
        QVERIFY(themeEdits::keepsPaletteRules(themeEdits::deleteColor(theme(blue, { blue }), blue)));
    }

    void developerTaps_data()
    {
        QTest::addColumn<QList<qint64>>("pauses"); // before each tap after the first
        QTest::addColumn<int>("enabled");
        QTest::newRow("five quick taps") << QList<qint64> { 100, 100, 100, 100 } << 1;
        QTest::newRow("just under a second apart") << QList<qint64> { 999, 999, 999, 999 } << 1;
        QTest::newRow("a pause of a second restarts the count") << QList<qint64> { 100, 100, 100, 1000 } << 0;
        QTest::newRow("four, a pause, then five") << QList<qint64> { 10, 10, 10, 1500, 10, 10, 10, 10 } << 1;
        QTest::newRow("ten quick taps enable twice") << QList<qint64>(9, 50) << 2;
        QTest::newRow("four taps") << QList<qint64> { 10, 10, 10 } << 0;
    }

    void developerTaps()
    {
        QFETCH(QList<qint64>, pauses);
        QFETCH(int, enabled);
        ManualClock clock;
        int calls = 0;
        DeveloperModeDetector detector([&calls] { ++calls; }, clock);
        detector.handleTap();
        for (qint64 pause : pauses) {
            clock.advance(pause);
            detector.handleTap();
        }
        QCOMPARE(calls, enabled);
        clock.advance(DeveloperModeDetector::resetMs);
        QCOMPARE(detector.counter(), 0);
        QCOMPARE(clock.pendingTimers(), size_t(0));
    }

    void strictInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("value");
        using S = StrictInt::Status;
        QTest::newRow("plain") << u"8080"_s << int(S::ok) << 8080LL;
        QTest::newRow("leading zeros") << u"08080"_s << int(S::ok) << 8080LL;
        QTest::newRow("blanks around") << u"  7892 "_s << int(S::ok) << 7892LL;
        QTest::newRow("plus") << u"+30"_s << int(S::ok) << 30LL;
        QTest::newRow("minus") << u"-5"_s << int(S::ok) << -5LL;
        QTest::newRow("empty") << QString() << int(S::empty) << 0LL;
        QTest::newRow("blanks only") << u"   "_s << int(S::empty) << 0LL;
        QTest::newRow("sign alone") << u"-"_s << int(S::notNumber) << 0LL;
        QTest::newRow("letters") << u"12a"_s << int(S::notNumber) << 0LL;
        QTest::newRow("fraction") << u"12.0"_s << int(S::notNumber) << 0LL;
        QTest::newRow("exponent") << u"1e3"_s << int(S::notNumber) << 0LL;
        QTest::newRow("hex") << u"0x10"_s << int(S::notNumber) << 0LL;
        QTest::newRow("blank inside") << u"80 80"_s << int(S::notNumber) << 0LL;
        QTest::newRow("arabic-indic digits") << u"\u0661\u0662"_s << int(S::notNumber) << 0LL;
        QTest::newRow("full-width digits") << u"\uFF18\uFF10"_s << int(S::notNumber) << 0LL;
        QTest::newRow("beyond int") << u"2147483648"_s << int(S::outOfRange) << 2147483648LL;
        QTest::newRow("huge") << u"99999999999999999999999"_s << int(S::outOfRange) << 0LL;
    }

    void strictInt()
    {
        QFETCH(QString, text);
        QFETCH(int, status);
        QFETCH(qint64, value);
        const StrictInt parsed = parseStrictInt(text);
        QCOMPARE(int(parsed.status), status);
        if (parsed.status != StrictInt::Status::notNumber && parsed.status != StrictInt::Status::empty && value != 0)
            QCOMPARE(parsed.value, value);
    }

    // One port among the five: the first failing check gives the message.
    void ports_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message"); // empty: valid
        const QString conflict = u"Please enter a different port"_s;
        QTest::newRow("default mixed port")
            << QStringList { u"7892"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s } << 0 << QString();
        QTest::newRow("lowest") << QStringList { u"1024"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s } << 0 << QString();
        QTest::newRow("highest") << QStringList { u"49151"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s } << 0 << QString();
        QTest::newRow("below") << QStringList { u"1023"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s } << 0
                               << u"Mixed Port must be between 1024 and 49151"_s;
        QTest::newRow("above") << QStringList { u"49152"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s } << 0
                               << u"Mixed Port must be between 1024 and 49151"_s;
        QTest::newRow("zero of a further port") << QStringList { u"7892"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s } << 2
                                                << u"Mixed Port must be between 1024 and 49151"_s;
        QTest::newRow("empty") << QStringList { QString(), u"0"_s, u"0"_s, u"0"_s, u"0"_s } << 0
                               << u"Mixed Port cannot be empty"_s;
        QTest::newRow("letters") << QStringList { u"78a2"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s } << 0
                                 << u"Mixed Port must be a number"_s;
        QTest::newRow("blanks around are fine")
            << QStringList { u" 8080 "_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s } << 0 << QString();
        QTest::newRow("same text") << QStringList { u"8080"_s, u"8080"_s, u"0"_s, u"0"_s, u"0"_s } << 0 << conflict;
        QTest::newRow("leading zero is the same port")
            << QStringList { u"8080"_s, u"0"_s, u"08080"_s, u"0"_s, u"0"_s } << 0 << conflict;
        QTest::newRow("blanks are the same port")
            << QStringList { u"8080"_s, u"0"_s, u"0"_s, u" 8080"_s, u"0"_s } << 3 << conflict;
        QTest::newRow("different ports") << QStringList { u"8080"_s, u"8081"_s, u"0"_s, u"0"_s, u"0"_s } << 1
                                         << QString();
    }

    void ports()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, index);
        QFETCH(QString, message);
        std::array<QString, 5> all;
        for (int i = 0; i < 5; ++i)
            all[size_t(i)] = texts[i];
        const std::optional<QString> result = PortDialog::validatePort(u"Mixed Port"_s, all[size_t(index)], all, index);
        QCOMPARE(result.value_or(QString()), message);
    }
};

KARVO_TEST_MAIN(TestSettingsRules)
#include "tst_settings_rules.moc"
