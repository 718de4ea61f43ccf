#include <set>

#include <QTest>

#include "common/country.h"
#include "common/country_tables.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

struct FakeProxy
{
    QString name;
};

} // namespace

class TestCountry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tablesHoldOnlyKnownCodes()
    {
        using namespace country_tables;
        QCOMPARE(kCountries.size(), size_t(165));
        QCOMPARE(kNames.size(), size_t(210));
        QCOMPARE(kKeywords.size(), size_t(157));
        QCOMPARE(kRegions.size(), size_t(135));
        std::set<QString> codes;
        for (const auto& row : kCountries)
            codes.insert(QString::fromUtf16(row.code));
        QCOMPARE(codes.size(), size_t(165));
        QVERIFY(!codes.contains(u"UK"_s));
        for (const auto& row : kNames)
            QVERIFY2(codes.contains(QString::fromUtf16(row.code)), qPrintable(QString::fromUtf16(row.name)));
        for (const auto& row : kKeywords)
            QVERIFY2(codes.contains(QString::fromUtf16(row.code)), qPrintable(QString::fromUtf16(row.name)));
        std::set<std::pair<double, double>> cities;
        for (const auto& row : kRegions)
            cities.insert({ row.coordinate.latitude, row.coordinate.longitude });
        QCOMPARE(cities.size(), size_t(44));
    }

    void getCoordinateForProxy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<LatLng>>("expected");
        const std::optional<LatLng> none;
        const auto at = [](double latitude, double longitude) { return std::optional(LatLng { latitude, longitude }); };
        const auto us = at(39.0, -98.0), gb = at(54.0, -2.0), ru = at(60.0, 100.0), cz = at(49.75, 15.5);
        const auto hongKongCity = at(22.32, 114.17), losAngeles = at(34.05, -118.24);

        QTest::newRow("empty") << u""_s << none;
        QTest::newRow("blanks") << u"   "_s << none;
        QTest::newRow("city before country") << u"香港 IPLC 01"_s << hongKongCity;
        QTest::newRow("keyword 美国") << u"美国 01"_s << us;
        QTest::newRow("longest city name") << u"美国洛杉矶 01"_s << losAngeles;
        QTest::newRow("city alone") << u"洛杉矶"_s << losAngeles;
        QTest::newRow("english city, any case") << u"new york 3"_s << at(40.71, -74.0);
        QTest::newRow("city without blank") << u"NEWYORK"_s << at(40.71, -74.0);
        QTest::newRow("non-ascii latin city") << u"São Paulo 1"_s << at(-23.55, -46.63);
        QTest::newRow("San Jose beats Costa Rica") << u"San Jose-Costa Rica"_s << at(37.34, -121.89);
        QTest::newRow("uk by name") << u"uk"_s << gb;
        QTest::newRow("UK-01 is no code") << u"UK-01"_s << none;
        QTest::newRow("白俄罗斯 finds 俄罗斯 first") << u"白俄罗斯 01"_s << ru;
        QTest::newRow("中国香港") << u"中国香港 01"_s << hongKongCity;
        QTest::newRow("印度尼西亚 finds 印度") << u"印度尼西亚 1"_s << at(20.0, 77.0);
        QTest::newRow("Czech keyword") << u"Czech Republic 1"_s << cz;
        QTest::newRow("czech name") << u"czech"_s << cz;
        QTest::newRow("us code") << u"us"_s << us;
        QTest::newRow("USA name") << u"USA"_s << us;
        QTest::newRow("USA 1") << u"USA 1"_s << none;
        QTest::newRow("RUSSIA 1") << u"RUSSIA 1"_s << none;
        QTest::newRow("[HK] 02") << u"[HK] 02"_s << none;
        QTest::newRow("US-01 window") << u"US-01"_s << us;
        QTest::newRow("JP|3 window") << u"JP|3"_s << at(36.0, 138.0);
        QTest::newRow("SG_1 window") << u"SG_1"_s << at(1.35, 103.8);
        QTest::newRow("5KR window") << u"5KR"_s << at(36.0, 128.0);
        QTest::newRow("code at the end") << u"Node 7 de"_s << at(51.0, 10.0);
        QTest::newRow("Timor keyword") << u"East Timor 2"_s << at(-8.83, 125.92);
        QTest::newRow("trimmed name") << u"  japan  "_s << at(36.0, 138.0);
        QTest::newRow("nothing") << u"Premium Node 1"_s << none;
    }

    void getCoordinateForProxy()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<LatLng>, expected);
        const auto coordinate = ProxyCountryParser::getCoordinateForProxy(FakeProxy { name });
        QVERIFY2(coordinate == expected,
            qPrintable(coordinate ? u"%1, %2"_s.arg(coordinate->latitude).arg(coordinate->longitude) : u"none"_s));
    }

    void lookups()
    {
        QCOMPARE(CountryCoordinates::getByCode(u""_s), std::optional<LatLng>());
        QCOMPARE(CountryCoordinates::getByCode(u"hk"_s), std::optional(LatLng { 22.3, 114.2 }));
        QCOMPARE(CountryCoordinates::getByCode(u"UK"_s), std::optional<LatLng>());
        QCOMPARE(CountryCoordinates::getByNameOrCode(u" 澳门 "_s), std::optional(LatLng { 22.2, 113.5 }));
        QCOMPARE(CountryCoordinates::getByNameOrCode(u"Hong Kong"_s), std::optional(LatLng { 22.3, 114.2 }));
        QCOMPARE(CountryCoordinates::getByRegionName(u"   "_s), std::optional<LatLng>());
        QCOMPARE(CountryCoordinates::getByRegionName(u"Tokyo IPLC"_s), std::optional(LatLng { 35.68, 139.69 }));
    }
};

KARVO_TEST_MAIN(TestCountry)
#include "tst_country.moc"
