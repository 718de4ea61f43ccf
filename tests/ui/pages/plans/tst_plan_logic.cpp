#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include "common/error.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "test_main.h"
#include "ui/pages/plans/plan_logic.h"
#include "ui/widgets/qr_code.h"

using namespace karvo;
using Json = nlohmann::ordered_json;

namespace {

Plan planWith(std::initializer_list<std::pair<const char*, qint64>> prices)
{
    Plan plan;
    for (const auto& [key, value] : prices) {
        const QString k = QString::fromLatin1(key);
        if (k == u"month_price"_qs)
            plan.monthPrice = value;
        else if (k == u"quarter_price"_qs)
            plan.quarterPrice = value;
        else if (k == u"year_price"_qs)
            plan.yearPrice = value;
        else if (k == u"three_year_price"_qs)
            plan.threeYearPrice = value;
        else if (k == u"onetime_price"_qs)
            plan.onetimePrice = value;
        else if (k == u"reset_price"_qs)
            plan.resetPrice = value;
    }
    return plan;
}

SubscribeInfo usedSubscription(qint64 planId, qint64 used, qint64 quota, std::optional<qint64> expiredAt)
{
    SubscribeInfo info;
    info.plan.id = planId;
    info.u = used / 2;
    info.d = used - used / 2;
    info.transferEnable = quota;
    info.expiredAt = expiredAt;
    return info;
}

} // namespace

class TestPlanLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppLocalizations::load(Locale { QStringLiteral("en"), std::nullopt, std::nullopt });
        ApiService::resetCurrencySymbol();
    }

    void tabsAndCardPrice_data()
    {
        QTest::addColumn<Plan>("plan");
        QTest::addColumn<bool>("periodic");
        QTest::addColumn<bool>("oneTime");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("period");
        QTest::newRow("reset only") << planWith({ { "reset_price", 500 } }) << false << true << u"¥5.00"_qs
                                    << u"Reset-traffic"_qs;
        QTest::newRow("month and one-time") << planWith({ { "onetime_price", 800 }, { "month_price", 1999 } }) << true
                                            << false << u"¥19.99"_qs << u"Monthly"_qs;
        QTest::newRow("a price of 0 counts")
            << planWith({ { "month_price", 0 } }) << true << false << u"¥0.00"_qs << u"Monthly"_qs;
        QTest::newRow("year before one-time") << planWith({ { "onetime_price", 1 }, { "year_price", 9999 } }) << true
                                              << false << u"¥99.99"_qs << u"Yearly"_qs;
        QTest::newRow("no price") << Plan {} << false << false << QString() << QString();
    }

    void tabsAndCardPrice()
    {
        QFETCH(Plan, plan);
        QFETCH(bool, periodic);
        QFETCH(bool, oneTime);
        QFETCH(QString, price);
        QFETCH(QString, period);
        QCOMPARE(isPeriodicPlan(plan), periodic);
        QCOMPARE(isOnetimePlan(plan), oneTime);
        QCOMPARE(filterPlans({ plan }, PlanTab::all).size(), 1);
        QCOMPARE(filterPlans({ plan }, PlanTab::periodic).size(), periodic ? 1 : 0);
        QCOMPARE(filterPlans({ plan }, PlanTab::oneTime).size(), oneTime ? 1 : 0);
        const auto info = planPriceInfo(plan);
        QCOMPARE(info.has_value(), !price.isEmpty());
        if (info)
            QCOMPARE(*info, (PlanPriceInfo { price, period }));
    }

    void couponArithmetic_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("price");
        QTest::addColumn<qint64>("discounted");
        QTest::addColumn<QString>("label");
        QTest::newRow("fixed 500 of 1000") << qint64(1) << qint64(500) << qint64(1000) << qint64(500) << u"-¥5.00"_qs;
        QTest::newRow("fixed 1500 of 1000") << qint64(1) << qint64(1500) << qint64(1000) << qint64(0) << u"-¥15.00"_qs;
        QTest::newRow("15 % of 999") << qint64(2) << qint64(15) << qint64(999) << qint64(849) << u"8.5折"_qs;
        QTest::newRow("25 % of 1002, half up") << qint64(2) << qint64(25) << qint64(1002) << qint64(752) << u"7.5折"_qs;
        QTest::newRow("20 %") << qint64(2) << qint64(20) << qint64(1000) << qint64(800) << u"8折"_qs;
        QTest::newRow("100 %") << qint64(2) << qint64(100) << qint64(1000) << qint64(0) << u"0折"_qs;
        QTest::newRow("0 %") << qint64(2) << qint64(0) << qint64(1000) << qint64(1000) << u"10折"_qs;
        QTest::newRow("type 3") << qint64(3) << qint64(50) << qint64(1000) << qint64(1000) << QString();
    }

    void couponArithmetic()
    {
        QFETCH(qint64, type);
        QFETCH(qint64, value);
        QFETCH(qint64, price);
        QFETCH(qint64, discounted);
        QFETCH(QString, label);
        Coupon coupon;
        coupon.type = type;
        coupon.value = value;
        QCOMPARE(coupon.calculateDiscountedPrice(price), discounted);
        QCOMPARE(coupon.getDiscountDescription(), label);
    }

    // A percentage is worded as the share paid, in tenths, in every language.
    void couponLabelInEveryLanguage()
    {
        Coupon coupon;
        coupon.type = 2;
        coupon.value = 15;
        AppLocalizations::load(Locale { u"ru"_qs, std::nullopt, std::nullopt });
        const QString label = coupon.getDiscountDescription();
        coupon.value = 20;
        const QString whole = coupon.getDiscountDescription();
        AppLocalizations::load(Locale { u"en"_qs, std::nullopt, std::nullopt });
        QCOMPARE(label, u"8.5折"_qs);
        QCOMPARE(whole, u"8折"_qs);
    }

    void couponReader()
    {
        const Coupon coupon = Coupon::fromJson(Json::parse(
            R"({"id":"3","code":"WELCOME10","name":"Welcome","type":"2","value":10.7,"limit_plan_ids":[1,"2"]})"));
        QCOMPARE(coupon.id, std::optional<qint64>(3));
        QCOMPARE(coupon.code, u"WELCOME10"_qs);
        QCOMPARE(coupon.type, 2);
        // Rounded to the nearest, like every amount read from the service.
        QCOMPARE(coupon.value, 11);
        QCOMPARE(coupon.limitPlanIds, (QStringList { u"1"_qs, u"2"_qs }));
        QCOMPARE(Coupon::fromJson(Json::parse(R"({"code":12})")).code, u"12"_qs);
        QVERIFY_THROWS_EXCEPTION(KarvoError, Coupon::fromJson(Json::parse(R"({"limit_plan_ids":"1,2"})")));
        QVERIFY_THROWS_EXCEPTION(KarvoError, Coupon::fromJson(Json::parse(R"([1])")));
    }

    void resetEligibility_data()
    {
        QTest::addColumn<std::optional<SubscribeInfo>>("sub");
        QTest::addColumn<qint64>("renew");
        QTest::addColumn<bool>("eligible");
        const qint64 future = 2'000'000'000;
        QTest::newRow("80 % used") << std::optional(usedSubscription(7, 80, 100, future)) << qint64(1) << true;
        QTest::newRow("79 % used") << std::optional(usedSubscription(7, 79, 100, future)) << qint64(1) << false;
        QTest::newRow("expired") << std::optional(usedSubscription(7, 100, 100, 1000)) << qint64(1) << false;
        QTest::newRow("expires now") << std::optional(usedSubscription(7, 100, 100, 1'500'000'000)) << qint64(1)
                                     << true;
        QTest::newRow("another plan") << std::optional(usedSubscription(8, 100, 100, future)) << qint64(1) << false;
        QTest::newRow("does not renew") << std::optional(usedSubscription(7, 100, 100, future)) << qint64(0) << false;
        QTest::newRow("no end") << std::optional(usedSubscription(7, 100, 100, std::nullopt)) << qint64(1) << false;
        QTest::newRow("no quota") << std::optional(usedSubscription(7, 100, 0, future)) << qint64(1) << false;
        QTest::newRow("no subscription") << std::optional<SubscribeInfo>() << qint64(1) << false;
    }

    void resetEligibility()
    {
        QFETCH(std::optional<SubscribeInfo>, sub);
        QFETCH(qint64, renew);
        QFETCH(bool, eligible);
        Plan plan = planWith({ { "month_price", 1000 }, { "reset_price", 300 } });
        plan.id = 7;
        plan.renew = renew;
        const qint64 now = 1'500'000'000;
        QCOMPARE(shouldShowResetPackage(plan, sub, now), eligible);
        const QList<PriceOption> options = priceOptions(plan, sub, now);
        const bool resetListed = options.size() == 2;
        QCOMPARE(resetListed, eligible || !sub); // listed, loading, while the subscription is unknown
        if (!sub) {
            QVERIFY(options.last().isLoading);
        }
    }

    void preselection()
    {
        Plan plan = planWith({ { "month_price", 1000 }, { "year_price", 9000 }, { "reset_price", 300 } });
        const QList<PriceOption> options = priceOptions(plan, std::nullopt, 0);
        QCOMPARE(options.size(), 3);
        QCOMPARE(preselectedOption(options, true)->type, u"reset_price"_qs);
        QCOMPARE(preselectedOption(options, false)->type, u"month_price"_qs);
        QCOMPARE(preselectedOption(options.mid(0, 2), true)->type, u"month_price"_qs);
        QVERIFY(!preselectedOption({}, true));
        const QList<PriceOption> onlyOnce = priceOptions(planWith({ { "onetime_price", 800 } }), std::nullopt, 0);
        QCOMPARE(onlyOnce.size(), 1);
        QCOMPARE(onlyOnce.first().months, 0);
    }

    void payAmount_data()
    {
        QTest::addColumn<std::optional<QString>>("percent");
        QTest::addColumn<std::optional<QString>>("fixed");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("feeText");
        using S = std::optional<QString>;
        QTest::newRow("2.5 % and 100") << S(u"2.5"_qs) << S(u"100"_qs) << qint64(1125)
                                       << u"Handling amount:2.5% + ¥1.00"_qs;
        QTest::newRow("1 % of 1050 rounds up") << S(u"1"_qs) << S() << qint64(1061) << u"Handling amount:1%"_qs;
        QTest::newRow("5 % and 0") << S(u"5"_qs) << S(u"0"_qs) << qint64(1050) << u"Handling amount:5%"_qs;
        QTest::newRow("both 0") << S(u"0"_qs) << S(u"0"_qs) << qint64(1000) << u"Handling amount:Not available"_qs;
        QTest::newRow("percent not a number") << S(u"abc"_qs) << S() << qint64(1000) << u"Handling amount:abc%"_qs;
        // Fees are money: rounded to the nearest cent, binary noise and all.
        QTest::newRow("fixed 1.5 rounds to 2") << S() << S(u"1.5"_qs) << qint64(1002) << u"Handling amount:¥0.02"_qs;
        QTest::newRow("fixed with binary noise")
            << S() << S(u"99.99999999999999"_qs) << qint64(1100) << u"Handling amount:¥1.00"_qs;
        QTest::newRow("fixed word counts 0")
            << S() << S(u"free"_qs) << qint64(1000) << u"Handling amount:Not available"_qs;
        QTest::newRow("negative fixed added")
            << S() << S(u"-50"_qs) << qint64(950) << u"Handling amount:Not available"_qs;
    }

    void payAmount()
    {
        QFETCH(std::optional<QString>, percent);
        QFETCH(std::optional<QString>, fixed);
        QFETCH(qint64, amount);
        QFETCH(QString, feeText);
        PaymentMethod method;
        method.handlingFeePercent = percent;
        method.handlingFeeFixed = fixed;
        OrderDetail detail;
        detail.totalAmount = QTest::currentDataTag() == QByteArray("1 % of 1050 rounds up") ? 1050 : 1000;
        QCOMPARE(finalPayAmount(detail, 0, method), amount);
        QCOMPARE(handlingFeeText(method), feeText);
        // Before the detail came, the given amount is the base; without a method, no fees.
        QCOMPARE(finalPayAmount(std::nullopt, 700, std::nullopt), 700);
    }

    void finalAmountRow()
    {
        QVERIFY(shouldShowFinalAmount(3000, 2400, std::nullopt));
        QVERIFY(!shouldShowFinalAmount(3000, 3000, std::nullopt));
        OrderDetail detail;
        QVERIFY(!shouldShowFinalAmount(3000, 3000, detail));
        detail.discountAmount = 0; // present, even 0
        QVERIFY(shouldShowFinalAmount(3000, 3000, detail));
    }

    void checkoutDispatch()
    {
        QCOMPARE(checkoutKind(0, u"success"_qs), CheckoutKind::paid);
        QCOMPARE(checkoutKind(1, u"true"_qs), CheckoutKind::paid);
        QCOMPARE(checkoutKind(0, u"1"_qs), CheckoutKind::paid);
        QCOMPARE(checkoutKind(0, u"https://pay.example/x"_qs), CheckoutKind::qrCode);
        QCOMPARE(checkoutKind(1, u"https://pay.example/x"_qs), CheckoutKind::external);
        QCOMPARE(checkoutKind(5, u"TRUE"_qs), CheckoutKind::external);
    }

    void qrCodeDecodes()
    {
        const QString zbar = QStandardPaths::findExecutable(u"zbarimg"_qs);
        if (zbar.isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed");
        QTemporaryDir dir;
        const QStringList texts { u"karvo-demo-pay:20240601123456"_qs,
            u"https://pay.example/checkout?trade_no=2024&sign=abc%20def"_qs, u"支付 测试 ✓"_qs };
        for (const QString& text : texts) {
            const auto matrix = encodeQr(text);
            QVERIFY(matrix);
            const QString path = dir.filePath(u"qr.png"_qs);
            QVERIFY(renderQr(*matrix, 240, Qt::black, Qt::white).save(path));
            QProcess process;
            process.start(zbar, { u"--raw"_qs, u"-q"_qs, u"-Sbinary"_qs, path });
            QVERIFY(process.waitForFinished(20000));
            QString decoded = QString::fromUtf8(process.readAllStandardOutput());
            if (decoded.endsWith(u'\n'))
                decoded.chop(1);
            QCOMPARE(decoded, text);
        }
    }

    void qrCodeRefusesWhatDoesNotFit()
    {
        QVERIFY(!encodeQr(QString()));
        QVERIFY(!encodeQr(QString(5000, u'x')));
        QrCodeView view(QString(5000, u'x'));
        QVERIFY(!view.isValid());
        QVERIFY(view.toImage(100).isNull());
        view.setText(u"ok"_qs);
        QVERIFY(view.isValid());
        QCOMPARE(view.toImage(100).size(), QSize(100, 100));
    }
};

KARVO_TEST_GUI_MAIN(TestPlanLogic)
#include "tst_plan_logic.moc"
