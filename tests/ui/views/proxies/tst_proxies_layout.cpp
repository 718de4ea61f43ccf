#include <QTest>

#include "test_main.h"
#include "ui/views/proxies/proxies_layout.h"
#include "ui/views/proxies/proxy_card_delegate.h"

using namespace karvo;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(karvo::ProxyCardType)

class TestProxiesLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemHeight_data()
    {
        QTest::addColumn<ProxyCardType>("type");
        QTest::addColumn<double>("height");
        // M = 20, S = 16, L = 14: base 2M + S + 15 = 71.
        QTest::newRow("min") << ProxyCardType::min << 51.0;
        QTest::newRow("shrink") << ProxyCardType::shrink << 71.0;
        QTest::newRow("expand") << ProxyCardType::expand << 88.0;
    }

    void itemHeight()
    {
        QFETCH(ProxyCardType, type);
        QFETCH(double, height);
        QCOMPARE(getItemHeight(type, LineHeights { 20, 16, 14 }), height);
    }

    void scrollOffset_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<std::optional<qsizetype>>("selected");
        QTest::addColumn<double>("offset"); // cards 71 high
        QTest::addColumn<double>("maxExtent");
        QTest::addColumn<std::optional<double>>("target");
        using Index = std::optional<qsizetype>;
        using Target = std::optional<double>;
        QTest::newRow("first row") << 2 << Index(1) << -8.0 << 1000.0 << Target(8);
        QTest::newRow("no selection: first row") << 2 << Index() << -8.0 << 1000.0 << Target(8);
        QTest::newRow("second row") << 2 << Index(2) << 71.0 << 1000.0 << Target(87);
        QTest::newRow("third row of three columns") << 3 << Index(8) << 150.0 << 1000.0 << Target(166);
        QTest::newRow("beyond the end: the maximum") << 1 << Index(40) << 3152.0 << 1000.0 << Target(1000);
        QTest::newRow("first row, short scroll") << 2 << Index(0) << -8.0 << 5.0 << Target(5);
        QTest::newRow("grid that does not scroll") << 2 << Index(9) << 308.0 << 0.0 << Target();
        QTest::newRow("no columns counts as one") << 0 << Index(3) << 229.0 << 1000.0 << Target(245);
    }

    void scrollOffset()
    {
        QFETCH(int, columns);
        QFETCH(std::optional<qsizetype>, selected);
        QFETCH(double, offset);
        QFETCH(double, maxExtent);
        QFETCH(std::optional<double>, target);
        QCOMPARE(getScrollToSelectedOffset(columns, 71, selected), offset);
        QCOMPARE(scrollToSelectedTarget(offset, maxExtent), target);
    }

    void gridGeometry()
    {
        // 2 columns in 400: (400 − 32 − 8) / 2 = 180 wide; 5 items in 3 rows of 71.
        const GridGeometry grid = karvo::gridGeometry(400, 2, 71, 5);
        QCOMPARE(grid.cellWidth, 180.0);
        QCOMPARE(grid.contentHeight, 16 + 3 * 71 + 2 * 8 + 96.0);
        QCOMPARE(grid.cellX(3), 16 + 188.0);
        QCOMPARE(grid.cellY(3), 16 + 79.0);
        QCOMPARE(grid.indexAt(20, 20, 5), std::optional<qsizetype>(0));
        QCOMPARE(grid.indexAt(16 + 184, 20, 5), std::optional<qsizetype>()); // the gap
        QCOMPARE(grid.indexAt(16 + 190, 16 + 2 * 79 + 1, 5), std::optional<qsizetype>()); // past the last
        QCOMPARE(grid.indexAt(20, 16 + 2 * 79 + 1, 5), std::optional<qsizetype>(4));
        QCOMPARE(karvo::gridGeometry(400, 0, 71, 5).columns, 1);
        QCOMPARE(karvo::gridGeometry(400, 2, 71, 0).contentHeight, 16 + 96.0);
    }

    void shownProxiesInGlobalMode()
    {
        Group global;
        global.name = u"GLOBAL"_s;
        global.all = { Proxy { u"DIRECT"_s, u"Direct"_s, {} }, Proxy { u"hk"_s, u"ss"_s, {} },
            Proxy { u"REJECT"_s, u"Reject"_s, {} } };
        QCOMPARE(shownProxies(global, Mode::global).size(), 1);
        QCOMPARE(shownProxies(global, Mode::global).first().name, u"hk"_s);
        QCOMPARE(shownProxies(global, Mode::rule), global.all);
        Group other = global;
        other.name = u"Proxy"_s;
        QCOMPARE(shownProxies(other, Mode::global), global.all);
    }

    void storageKeys()
    {
        QCOMPARE(pageStorageKey(7, u"Proxy"_s), u"7_proxiesTabList_Proxy"_s);
        QCOMPARE(pageStorageKey(std::nullopt, u"Proxy"_s), u"null_proxiesTabList_Proxy"_s);
        QCOMPARE(pageStorageKey(7, u"Proxy"_s, 2), u"7_proxiesTabList_Proxy#2"_s);
        QVERIFY(pageStorageKey(7, u"Proxy"_s) != pageStorageKey(8, u"Proxy"_s));
    }

    void delayLooks_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("text");
        QTest::newRow("timeout") << -1 << QColor(0xF4, 0x43, 0x36) << u"Timeout"_s;
        QTest::newRow("1 ms") << 1 << QColor(0x4C, 0xAF, 0x50) << u"1 ms"_s;
        QTest::newRow("599 ms") << 599 << QColor(0x4C, 0xAF, 0x50) << u"599 ms"_s;
        QTest::newRow("600 ms") << 600 << QColor(0xC5, 0x7F, 0x0A) << u"600 ms"_s;
    }

    void delayLooks()
    {
        QFETCH(int, delay);
        QFETCH(QColor, color);
        QFETCH(QString, text);
        QCOMPARE(delayColor(delay), color);
        QCOMPARE(delayText(delay), text);
    }
};

KARVO_TEST_MAIN(TestProxiesLayout)
#include "tst_proxies_layout.moc"
