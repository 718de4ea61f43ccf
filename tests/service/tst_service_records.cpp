#include <QTest>

#include "common/json.h"
#include "l10n/app_localizations.h"
#include "service/account_records.h"
#include "service/invite_records.h"
#include "service/more_link.h"
#include "service/notice.h"
#include "service/order_detail.h"
#include "service/registration_settings.h"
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

    void amountsRoundToTheNearestCent_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<qint64>>("cents");
        const auto cents = [](qint64 value) { return std::optional<qint64>(value); };
        QTest::newRow("integer") << "1999"_ba << cents(1999);
        QTest::newRow("binary noise below") << "1998.9999999999998"_ba << cents(1999);
        QTest::newRow("binary noise above") << "1999.0000000000002"_ba << cents(1999);
        // 0.1 + 0.2 yuan in cents: 10.000000000000002 + 20.000000000000004.
        QTest::newRow("sum of tenths") << QByteArray::number(0.1 * 100 + 0.2 * 100, 'g', 17) << cents(30);
        QTest::newRow("19.99 yuan times 100") << QByteArray::number(19.99 * 100, 'g', 17) << cents(1999);
        QTest::newRow("half rounds away from zero") << "0.5"_ba << cents(1);
        QTest::newRow("negative with noise") << "-1998.9999999999998"_ba << cents(-1999);
        QTest::newRow("negative half") << "-150.5"_ba << cents(-151);
        QTest::newRow("integer text") << R"(" 1999 ")"_ba << cents(1999);
        QTest::newRow("decimal text with noise") << R"("1998.9999999999998")"_ba << cents(1999);
        QTest::newRow("negative decimal text") << R"("-0.6")"_ba << cents(-1);
        QTest::newRow("word") << R"("free")"_ba << std::optional<qint64>();
        QTest::newRow("empty text") << R"("")"_ba << std::optional<qint64>();
        QTest::newRow("infinity text") << R"("inf")"_ba << std::optional<qint64>();
        QTest::newRow("too large") << "1e300"_ba << std::optional<qint64>();
        QTest::newRow("boolean") << "true"_ba << std::optional<qint64>();
        QTest::newRow("null") << "null"_ba << std::optional<qint64>();
    }

    void amountsRoundToTheNearestCent()
    {
        QFETCH(QByteArray, value);
        QTEST(service::roundedCents(json::parse(value)), "cents");
    }

    void everyMoneyReaderRounds()
    {
        const char* noise = "1998.9999999999998";
        const auto with = [&](const char* key) { return json::parse(QByteArray("{\"") + key + "\":" + noise + "}"); };
        QCOMPARE(UserInfo::fromJson(with("balance")).balance, 1999);
        QCOMPARE(UserInfo::fromJson(with("commission_balance")).commissionBalance, 1999);
        QCOMPARE(Plan::fromJson(parsed(R"({"name":"p","reset_price":1998.9999999999998})")).resetPrice,
            std::optional<qint64>(1999));
        QCOMPARE(Order::fromJson(with("discount_amount")).discountAmount, std::optional<qint64>(1999));
        QCOMPARE(OrderDetail::fromJson(with("total_amount")).totalAmount, 1999);
        QCOMPARE(CommissionRecord::fromJson(with("get_amount")).getAmount, 1999);
        QCOMPARE(InviteCodeResponse::fromJson(parsed(R"({"codes":[],"stat":[2,12849.999999999998,0.1]})")).stat,
            (QList<qint64> { 2, 12850, 0 }));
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
        QTest::newRow("price fraction rounded")
            << R"({"name":"p","month_price":1999.5})"_ba << qint64(0) << qint64(0) << std::optional<qint64>(2000);
        QTest::newRow("price with binary noise") << R"({"name":"p","month_price":1998.9999999999998})"_ba << qint64(0)
                                                 << qint64(0) << std::optional<qint64>(1999);
        QTest::newRow("price as decimal text") << R"({"name":"p","month_price":" 1998.9999999999998 "})"_ba << qint64(0)
                                               << qint64(0) << std::optional<qint64>(1999);
    }

    void planReadsLeniently()
    {
        QFETCH(QByteArray, document);
        const Plan plan = Plan::fromJson(json::parse(document));
        QTEST(plan.id, "id");
        QTEST(plan.show, "show");
        QTEST(plan.monthPrice, "monthPrice");
    }

    void planFeaturesReadFromAListDescription_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<std::optional<QList<PlanFeature>>>("features");
        QTest::newRow("list") << QString::fromUtf8(
            R"([{"feature":"Fast","support":true},{"feature":"Cheap","support":"true"},{"support":true},{"feature":7},5])")
                              << std::optional(QList<PlanFeature> { { u"Fast"_s, true }, { u"Cheap"_s, false },
                                     { QString(), true }, { u"7"_s, false }, { QString(), false } });
        QTest::newRow("an object is HTML")
            << QString::fromUtf8(R"({"feature":"x"})") << std::optional<QList<PlanFeature>>();
        QTest::newRow("HTML") << u"<p>Hello</p>"_s << std::optional<QList<PlanFeature>>();
        QTest::newRow("Markdown") << u"## Markdown"_s << std::optional<QList<PlanFeature>>();
    }

    void planFeaturesReadFromAListDescription()
    {
        QFETCH(QString, content);
        Plan plan;
        plan.content = content;
        QTEST(plan.features(), "features");
        QCOMPARE(Plan().features(), std::nullopt);
    }

    // The plan's optional integers: integers stay, fractions are cut toward zero, booleans are
    // 1 and 0, integer texts are parsed; anything else is none.
    void planOptionalIntegersReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<qint64>>("deviceLimit");
        QTest::newRow("integer") << "7"_ba << std::optional<qint64>(7);
        QTest::newRow("text integer") << "\"7\""_ba << std::optional<qint64>(7);
        QTest::newRow("text fraction") << "\"7.0\""_ba << std::optional<qint64>();
        QTest::newRow("text 12.5") << "\"12.5\""_ba << std::optional<qint64>();
        QTest::newRow("float cut") << "2.9"_ba << std::optional<qint64>(2);
        QTest::newRow("negative float cut") << "-2.9"_ba << std::optional<qint64>(-2);
        QTest::newRow("true") << "true"_ba << std::optional<qint64>(1);
        QTest::newRow("false") << "false"_ba << std::optional<qint64>(0);
        QTest::newRow("null") << "null"_ba << std::optional<qint64>();
        QTest::newRow("list") << "[1]"_ba << std::optional<qint64>();
        QTest::newRow("huge float") << "1e300"_ba << std::optional<qint64>();
    }

    void planOptionalIntegersReadLeniently()
    {
        QFETCH(QByteArray, value);
        const Plan plan = Plan::fromJson(json::parse(R"({"name":"p","device_limit":)"_ba + value + "}"));
        QTEST(plan.deviceLimit, "deviceLimit");
    }

    // Each field of a notice is read on its own: one of the wrong kind never refuses the notice,
    // and a "show" or "tags" of the wrong kind is kept as such.
    void noticeReadsEachFieldOnItsOwn()
    {
        const Notice full = Notice::fromJson(parsed(
            R"({"title":"T","content":"C","img_url":"picture.png","show":1,"tags":["RozeVidad",3],"created_at":100})"));
        QCOMPARE(full.title, std::optional(u"T"_s));
        QCOMPARE(full.content, u"C"_s);
        QCOMPARE(full.imgUrl, u"picture.png"_s);
        QCOMPARE(full.show, std::optional(true));
        QCOMPARE(full.tags, std::optional(QStringList { u"RozeVidad"_s }));
        QCOMPARE(full.createdAt, (NoticeTime { 100, false }));

        const Notice bare = Notice::fromJson(parsed(R"({"title":null})"));
        QCOMPARE(bare.title, std::nullopt);
        QCOMPARE(bare.content, QString());
        QCOMPARE(bare.show, std::optional(false));
        QCOMPARE(bare.tags, std::optional(QStringList()));
        QCOMPARE(bare.createdAt, (NoticeTime { std::nullopt, false }));

        const Notice odd = Notice::fromJson(
            parsed(R"({"title":5,"content":["x"],"img_url":1,"show":"1","tags":"RozeVidad","created_at":1.5})"));
        QCOMPARE(odd.title, std::nullopt);
        QCOMPARE(odd.content, QString());
        QCOMPARE(odd.imgUrl, QString());
        QCOMPARE(odd.show, std::nullopt);
        QCOMPARE(odd.tags, std::nullopt);
        QCOMPARE(odd.createdAt, (NoticeTime { std::nullopt, true }));
        QCOMPARE(Notice::fromJson(odd.toJson()), odd);

        QCOMPARE(Notice::fromJson(parsed(R"({"show":false})")).show, std::optional(false));
        QCOMPARE(Notice::fromJson(parsed(R"({"show":2})")).show, std::optional(false));
        QCOMPARE(Notice::fromJson(parsed(R"({"show":true})")).show, std::optional(true));
        const QString longTitle(5000, QLatin1Char('x'));
        QCOMPARE(
            Notice::fromJson(Json { { "title", longTitle.toStdString() } }).title->size(), service::maxLineCharacters);
    }

    void noticesChosenForTheCentreAndTheDashboard()
    {
        QList<Notice> notices;
        for (const char* text : {
                 R"({"title":"old","content":"a","show":1,"tags":["RozeVidad"],"created_at":100})",
                 R"({"title":"text show","content":"b","show":"1","tags":["RozeVidad"],"created_at":900})",
                 R"({"title":"new","content":"c","show":true,"tags":["RozeVidad","x"],"created_at":200})",
                 R"({"title":"tags not a list","content":"d","show":1,"tags":"RozeVidad","created_at":800})",
                 R"({"title":"untagged","content":"e","show":1,"tags":[],"created_at":700})",
                 R"({"title":"hidden","content":"f","show":0,"tags":["RozeVidad"],"created_at":600})",
                 R"({"title":"other integer","content":"g","show":2,"tags":["RozeVidad"],"created_at":500})",
                 R"({"title":"no time","content":"h","show":1,"tags":["RozeVidad"]})",
                 R"({"title":"odd time","content":"i","show":1,"tags":["RozeVidad"],"created_at":"999"})",
             })
            notices.append(Notice::fromJson(parsed(text)));
        const auto titles = [](const QList<Notice>& list) {
            QStringList out;
            for (const Notice& notice : list)
                out.append(notice.title.value_or(QString()));
            return out;
        };
        // A "show" of the wrong kind fails the centre's whole answer, naming the notice.
        try {
            shownNotices(notices);
            QFAIL("a text \"show\" was taken");
        } catch (const ReadError& e) {
            QCOMPARE(e.path(), u"data[1].show"_s);
        }
        QList<Notice> judged = notices;
        judged.removeAt(1);
        QCOMPARE(titles(shownNotices(judged)),
            (QStringList { u"old"_s, u"new"_s, u"tags not a list"_s, u"untagged"_s, u"no time"_s, u"odd time"_s }));
        // A "show" or "tags" of the wrong kind anywhere: the dashboard takes nothing from the answer.
        QCOMPARE(dashboardNotices(notices), std::nullopt);
        QCOMPARE(newestDashboardNotice(notices), std::nullopt);
        notices.removeAt(3);
        QCOMPARE(dashboardNotices(notices), std::nullopt);
        notices.removeAt(1);
        QCOMPARE(titles(*dashboardNotices(notices)), (QStringList { u"old"_s, u"new"_s, u"no time"_s, u"odd time"_s }));
        // A time that is no integer cannot be ordered: the bar has nothing to scroll.
        QCOMPARE(newestDashboardNotice(notices), std::nullopt);
        notices.removeLast();
        QCOMPARE(newestDashboardNotice(notices)->title, std::optional(u"new"_s));
        QCOMPARE(newestDashboardNotice({}), std::nullopt);
        // Equal times: the first in the service's order.
        const QList<Notice> ties { Notice::fromJson(parsed(R"({"title":"a","show":1,"tags":["RozeVidad"]})")),
            Notice::fromJson(parsed(R"({"title":"b","show":1,"tags":["RozeVidad"],"created_at":0})")) };
        QCOMPARE(newestDashboardNotice(ties)->title, std::optional(u"a"_s));
    }

    void strictRecordsRefuseTexts()
    {
        QVERIFY(std::holds_alternative<QString>(read<Plan>(R"({"id":1})")));
        QVERIFY(std::holds_alternative<QString>(read<Order>(R"({"total_amount":"1999"})")));
        QVERIFY(std::holds_alternative<QString>(read<Order>(R"({"plan":"basic"})")));
        const auto order
            = std::get<Order>(read<Order>(R"({"total_amount":1999.9,"plan":null,"surplus_order_ids":[1,2.5]})"));
        QCOMPARE(order.totalAmount, 2000);
        QCOMPARE(order.plan.name, l10n().unknownPlanName());
        QCOMPARE(order.surplusOrderIds, std::optional<QList<qint64>>(QList<qint64> { 1, 2 }));
        QVERIFY(std::holds_alternative<QString>(read<UserInfo>(R"({"balance":"10"})")));
        QCOMPARE(std::get<UserInfo>(read<UserInfo>(R"({"email":"a@b","balance":10.9})")).balance, 11);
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

    // Only the number 1 sets a flag; the endings keep their order, empty ones and nulls dropped;
    // endings that are not a list are none.
    void registrationSettingsAreReadStrictly()
    {
        const auto settings = RegistrationSettings::fromJson(parsed(
            R"({"is_email_verify":1,"is_invite_force":"1","email_whitelist_suffix":["@a.cc","",null,"@b.cc"]})"));
        QVERIFY(settings.isEmailVerify);
        QVERIFY(!settings.isInviteForce);
        QCOMPARE(settings.emailSuffixes, (QStringList { u"@a.cc"_s, u"@b.cc"_s }));
        QCOMPARE(RegistrationSettings::fromJson(parsed(R"({"is_email_verify":1.0,"email_whitelist_suffix":"@a.cc"})")),
            (RegistrationSettings { .isEmailVerify = true, .isInviteForce = false, .emailSuffixes = {} }));
    }

    void orderDetailReadsLeniently_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<std::optional<qint64>>("couponId");
        QTest::newRow("id text") << R"({"id":"12"})"_ba << qint64(12) << std::optional<qint64>();
        QTest::newRow("id word") << R"({"id":"x"})"_ba << qint64(0) << std::optional<qint64>();
        QTest::newRow("id fraction") << R"({"id":12.9})"_ba << qint64(12) << std::optional<qint64>();
        QTest::newRow("id boolean") << R"({"id":true})"_ba << qint64(0) << std::optional<qint64>();
        QTest::newRow("coupon word") << R"({"coupon_id":"x"})"_ba << qint64(0) << std::optional<qint64>();
        QTest::newRow("coupon number") << R"({"coupon_id":7})"_ba << qint64(0) << std::optional<qint64>(7);
    }

    void orderDetailReadsLeniently()
    {
        QFETCH(QByteArray, document);
        const OrderDetail detail = OrderDetail::fromJson(json::parse(document));
        QTEST(detail.id, "id");
        QTEST(detail.couponId, "couponId");
    }

    void orderDetailAbsorbsOdditiesButNotWrongTexts()
    {
        const auto detail = OrderDetail::fromJson(parsed(
            R"({"surplus_order_ids":[1,"2","x",null,3.5],"plan":"basic","payment_url":5,"total_amount":"199"})"));
        QCOMPARE(detail.surplusOrderIds, std::optional<QList<qint64>>(QList<qint64> { 1, 2, 3 }));
        QCOMPARE(detail.plan, std::nullopt);
        QCOMPARE(detail.paymentUrl, std::optional<QString>(u"5"_s));
        QCOMPARE(detail.paymentMethod, std::nullopt);
        QCOMPARE(detail.totalAmount, 199);
        QCOMPARE(OrderDetail::fromJson(parsed(R"({"surplus_order_ids":"1,2"})")).surplusOrderIds, std::nullopt);
        QCOMPARE(OrderDetail::fromJson(parsed(R"({"plan":{"id":1}})")).plan, std::nullopt); // a plan without a name
        QVERIFY(std::holds_alternative<QString>(read<OrderDetail>(R"({"period":30})")));
        QCOMPARE(std::get<OrderDetail>(read<OrderDetail>("{}")).period, QString());

        OrderDetail a = OrderDetail::fromJson(parsed(R"({"surplus_order_ids":[1,2]})"));
        OrderDetail b = OrderDetail::fromJson(parsed(R"({"surplus_order_ids":[2,1]})"));
        QVERIFY(a != b);
        a.status = 5;
        QCOMPARE(a.statusText(), l10n().unknownStatus());
        a.status = -1;
        QCOMPARE(a.statusText(), l10n().unknownStatus());
        a.status = 0;
        QCOMPARE(a.statusText(), l10n().waitingPayment());
        QVERIFY(a.toString().startsWith(u"OrderDetail(id: 0, inviteUserId: null, userId: 0, "_s));
    }

    void paymentMethodKeepsFeesAsText()
    {
        const auto method = PaymentMethod::fromJson(parsed(
            R"({"id":"3","name":"Card","payment":"Stripe","handling_fee_fixed":100,"handling_fee_percent":"1.5"})"));
        QCOMPARE(method.id, 3);
        QCOMPARE(method.handlingFeeFixed, std::optional<QString>(u"100"_s));
        QCOMPARE(method.handlingFeePercent, std::optional<QString>(u"1.5"_s));
        QCOMPARE(method.icon, std::nullopt);
        QVERIFY(std::holds_alternative<QString>(read<PaymentMethod>(R"({"name":1})")));
        QCOMPARE(method.toString(),
            u"PaymentMethod(id: 3, name: Card, payment: Stripe, icon: null, handlingFeeFixed: 100, handlingFeePercent: 1.5)"_s);
    }

    void inviteRecordsReadNumbersAndConverters()
    {
        QCOMPARE(InviteCode::fromJson(parsed(R"({"status":true})")).status, 1);
        QCOMPARE(InviteCode::fromJson(parsed(R"({"status":"2"})")).status, 2);
        QCOMPARE(InviteCode::fromJson(parsed(R"({"status":"x","pv":12.7})")).pv, 12);
        QVERIFY(std::holds_alternative<QString>(read<InviteCode>(R"({"pv":"12"})")));
        QCOMPARE(InviteCodeResponse::fromJson(parsed(R"({"codes":[],"stat":[5,12850,1999,20]})")).stat,
            (QList<qint64> { 5, 12850, 1999, 20 }));
        QVERIFY(std::holds_alternative<QString>(read<InviteCodeResponse>(R"({"codes":[],"stat":[1,"2"]})")));
        QVERIFY(std::holds_alternative<QString>(read<InviteCodeResponse>(R"({"codes":[],"stat":null})")));

        QCOMPARE(CommissionRecord::fromJson(parsed(R"({"get_amount":"250"})")).getAmount, 250);
        QCOMPARE(CommissionRecord::fromJson(parsed(R"({"get_amount":false})")).getAmount, 0);
        QCOMPARE(CommissionRecord::fromJson(parsed(R"({"order_amount":1999.6})")).orderAmount, 2000);
        QCOMPARE(CommissionRecordsResponse::fromJson(parsed(R"({"data":[]})")).total, 0);
        QVERIFY(std::holds_alternative<QString>(read<CommissionRecordsResponse>(R"({"total":3})")));

        const auto one = InviteCodeResponse::fromJson(parsed(R"({"codes":[{"id":1},{"id":2}],"stat":[]})"));
        const auto other = InviteCodeResponse::fromJson(parsed(R"({"codes":[{"id":2},{"id":1}],"stat":[]})"));
        QVERIFY(one != other);
        QCOMPARE(InviteCode::fromJson(parsed(R"({"id":1})")).toString(),
            u"InviteCode(id: 1, userId: 0, code: , status: 0, pv: 0, createdAt: 0, updatedAt: 0)"_s);
    }

    void ticketsReadStrictly()
    {
        const Ticket empty = Ticket::fromJson(parsed("{}"));
        QCOMPARE(empty.messages, std::nullopt);
        QCOMPARE(empty.levelText(), u"Low"_s);
        QCOMPARE(empty.statusText(), u"Pending"_s);
        QCOMPARE(Ticket::fromJson(parsed(R"({"level":3,"status":-1})")).levelText(), u"Unknown"_s);
        QCOMPARE(Ticket::fromJson(parsed(R"({"level":3,"status":-1})")).statusText(), u"Unknown"_s);
        QCOMPARE(Ticket::fromJson(parsed(R"({"message":[]})")).messages,
            std::optional<QList<TicketMessage>>(QList<TicketMessage> {}));
        QCOMPARE(Ticket::fromJson(parsed(R"({"created_at":12.9})")).createdAt, 12);
        QVERIFY(std::holds_alternative<QString>(read<Ticket>(R"({"level":"1"})")));
        QVERIFY(std::holds_alternative<QString>(read<Ticket>(R"({"message":[{"is_me":1}]})")));
        QVERIFY(std::holds_alternative<QString>(read<Ticket>(R"({"message":{}})")));

        const char* text = R"({"id":42,"subject":"s","message":[{"id":1,"message":"hi","is_me":true}]})";
        const Ticket a = Ticket::fromJson(parsed(text));
        Ticket b = Ticket::fromJson(parsed(text));
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(a.messages->first().isMe);
        QCOMPARE(Ticket::fromJson(json::parse(json::dump(a.toJson()))), a);
        (*b.messages)[0].message = u"changed"_s;
        QVERIFY(a != b);
    }

    void trafficLogsAndLinksReadStrictly()
    {
        const TrafficLog log = TrafficLog::fromJson(parsed("{}"));
        QCOMPARE(log.serverRate, u"1.0"_s);
        QCOMPARE(log.toString(), u"TrafficLog(u: 0, d: 0, recordAt: 0, serverRate: 1.0)"_s);
        QVERIFY(std::holds_alternative<QString>(read<TrafficLog>(R"({"server_rate":1.5})")));
        QVERIFY(std::holds_alternative<QString>(read<TrafficLog>(R"({"u":"5"})")));
        QVERIFY(std::holds_alternative<QString>(read<MoreLink>("{\"text\":\"t\",\"link\":\"https://a.example\"}")));
        QCOMPARE(
            MoreLink::fromJson(parsed("{\"text\":\"t\",\"icon\":\"i\",\"link\":\"https://a.example\"}")).needConnected,
            false);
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
