#include <QTest>

#include "common/json.h"
#include "l10n/app_localizations.h"
#include "service/account_records.h"
#include "service/invite_records.h"
#include "service/more_link.h"
#include "service/order_detail.h"
#include "service/remote_config.h"
#include "service/service_readers.h"
#include "service/ticket.h"
#include "test_main.h"

using namespace Qt::StringLiterals;
using namespace karvo;
using json::Json;

namespace {

Json parsed(const char* text)
{
    return json::parse(QByteArray(text));
}

// The record read from `text`, or the read failure's problem.
template <typename T> std::variant<T, QString> read(const char* text)
{
    try {
        return T::fromJson(parsed(text));
    } catch (const ReadError& error) {
        return error.problem();
    }
}

} // namespace

class TestServiceRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt }); }

    void integerTextsParseWithoutTheOctalTrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("parses");
        QTest::newRow("leading zero is decimal") << u"010"_s << qint64(10) << true;
        QTest::newRow("hexadecimal") << u"0x1F"_s << qint64(31) << true;
        QTest::newRow("sign and blanks") << u"  -5 "_s << qint64(-5) << true;
        QTest::newRow("plus") << u"+7"_s << qint64(7) << true;
        QTest::newRow("fraction") << u"1.5"_s << qint64(0) << false;
        QTest::newRow("sign only") << u"-"_s << qint64(0) << false;
        QTest::newRow("empty") << QString() << qint64(0) << false;
        QTest::newRow("bare prefix") << u"0x"_s << qint64(0) << false;
        QTest::newRow("too large") << u"9223372036854775808"_s << qint64(0) << false;
        QTest::newRow("smallest") << u"-9223372036854775808"_s << std::numeric_limits<qint64>::min() << true;
    }

    void integerTextsParseWithoutTheOctalTrap()
    {
        QFETCH(QString, text);
        const std::optional<qint64> value = service::parseIntText(text);
        QTEST(value.has_value(), "parses");
        if (value)
            QTEST(*value, "value");
    }

    void planReadsLeniently_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("show");
        QTest::addColumn<std::optional<qint64>>("monthPrice");
        QTest::newRow("show true") << R"({"name":"p","id":3,"show":true})"_ba << qint64(3) << qint64(1)
                                   << std::optional<qint64>();
        QTest::newRow("show fraction") << R"({"name":"p","show":2.7})"_ba << qint64(0) << qint64(2)
                                       << std::optional<qint64>();
        QTest::newRow("show text") << R"({"name":"p","show":"1"})"_ba << qint64(0) << qint64(0)
                                   << std::optional<qint64>();
        QTest::newRow("id true") << R"({"name":"p","id":true})"_ba << qint64(1) << qint64(0) << std::optional<qint64>();
        QTest::newRow("id word") << R"({"name":"p","id":"abc"})"_ba << qint64(0) << qint64(0)
                                 << std::optional<qint64>();
        QTest::newRow("price text") << R"({"name":"p","month_price":"1999"})"_ba << qint64(0) << qint64(0)
                                    << std::optional<qint64>(1999);
        QTest::newRow("price word") << R"({"name":"p","month_price":"soon"})"_ba << qint64(0) << qint64(0)
                                    << std::optional<qint64>();
        QTest::newRow("price fraction kept whole")
            << R"({"name":"p","month_price":1999.5})"_ba << qint64(0) << qint64(0) << std::optional<qint64>(1999);
    }

    void planReadsLeniently()
    {
        QFETCH(QByteArray, document);
        const Plan plan = Plan::fromJson(json::parse(document));
        QTEST(plan.id, "id");
        QTEST(plan.show, "show");
        QTEST(plan.monthPrice, "monthPrice");
    }

    void strictRecordsRefuseTexts()
    {
        QVERIFY(std::holds_alternative<QString>(read<Plan>(R"({"id":1})")));
        QVERIFY(std::holds_alternative<QString>(read<Order>(R"({"total_amount":"1999"})")));
        QVERIFY(std::holds_alternative<QString>(read<Order>(R"({"plan":"basic"})")));
        const auto order
            = std::get<Order>(read<Order>(R"({"total_amount":1999.9,"plan":null,"surplus_order_ids":[1,2.5]})"));
        QCOMPARE(order.totalAmount, 1999);
        QCOMPARE(order.plan.name, appLocalizations().unknownPlanName());
        QCOMPARE(order.surplusOrderIds, std::optional<QList<qint64>>(QList<qint64> { 1, 2 }));
        QVERIFY(std::holds_alternative<QString>(read<UserInfo>(R"({"balance":"10"})")));
        QCOMPARE(std::get<UserInfo>(read<UserInfo>(R"({"email":"a@b","balance":10.9})")).balance, 10);
    }

    void knowledgeReadersHaveNoBooleanCase()
    {
        const auto item = KnowledgeItem::fromJson(parsed(R"({"id":true,"title":12,"updated_at":"x"})"));
        QCOMPARE(item.id, 0);
        QCOMPARE(item.title, u"12"_s);
        QCOMPARE(item.updatedAt, std::nullopt);
        const auto detail = KnowledgeDetail::fromJson(parsed(R"({"id":"7","show":true,"sort":"0x10"})"));
        QCOMPARE(detail.id, 7);
        QCOMPARE(detail.show, std::nullopt);
        QCOMPARE(detail.sort, std::optional<qint64>(16));
        const auto list = KnowledgeListResponse::fromJson(parsed(R"({"data":{"a":3,"b":[{"id":1,"title":"t"}]}})"));
        QCOMPARE(list.data.size(), 1);
        QCOMPARE(list.data.first().first, u"b"_s);
        QCOMPARE(KnowledgeListResponse::fromJson(parsed(R"({"data":[]})")).data.size(), 0);
    }

    void subscriptionReadsItsOptionalKeysAndDerivedValues()
    {
        QCOMPARE(SubscribeResponse::fromJson(parsed(R"({"data":[1]})")).data, SubscribeInfo::empty());
        const auto info = SubscribeInfo::fromJson(
            parsed(R"({"device_limit":3.0,"u":512,"d":512,"transfer_enable":2048,"plan":"x"})"));
        QCOMPARE(info.deviceLimit, std::optional<qint64>(3));
        QCOMPARE(info.aliveIp, std::nullopt);
        QCOMPARE(info.plan, SubscriptionPlan::empty());
        QCOMPARE(info.usagePercentage(), 50.0);
        QCOMPARE(info.remainingTraffic(), 1024);

        SubscribeInfo over;
        over.u = 1000;
        over.d = 2000;
        over.transferEnable = 2000;
        QCOMPARE(over.usagePercentage(), 150.0);
        QCOMPARE(over.remainingTraffic(), -1000);
        over.transferEnable = 0;
        QCOMPARE(over.usagePercentage(), 0.0);

        over.expiredAt = 1000;
        QVERIFY(!over.isExpiredAt(1000));
        QVERIFY(over.isExpiredAt(1001));
        over.expiredAt.reset();
        QVERIFY(!over.isExpired());
    }

    void valueRecordsCompareHashAndPrint()
    {
        const char* text = R"({"email":"a@b.c","balance":5,"commission_balance":7})";
        const UserInfo a = UserInfo::fromJson(parsed(text));
        UserInfo b = UserInfo::fromJson(parsed(text));
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(a.toString(), u"UserInfo(email: a@b.c, balance: 5, commissionBalance: 7)"_s);
        QCOMPARE(UserInfo::fromJson(a.toJson()), a);
        b.balance = 6;
        QVERIFY(a != b);

        SubscribeInfo one = SubscribeInfo::empty();
        SubscribeInfo two = one;
        two.plan.monthPrice = 100;
        QVERIFY(one != two);
        QVERIFY(one.toString().startsWith(u"SubscribeInfo(expiredAt: null, u: 0, d: 0, transferEnable: 0, plan: "_s));
    }
};

KARVO_TEST_MAIN(TestServiceRecords)
#include "tst_service_records.moc"
