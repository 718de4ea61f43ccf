#include <functional>

#include <QTest>

#include "common/json.h"
#include "service_test_rig.h"
#include "test_main.h"

using namespace Qt::StringLiterals;
using namespace karvo;
using json::Json;
using karvo::test::ServiceRig;

namespace {

using Call = std::function<QCoro::Task<QString>(ApiService&)>;

template <typename T> QCoro::Task<QString> shown(QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        co_return u"done"_s;
    } else {
        const T value = co_await std::move(task);
        if constexpr (std::is_same_v<T, bool>)
            co_return value ? u"true"_s : u"false"_s;
        else if constexpr (std::is_same_v<T, QString>)
            co_return value;
        else if constexpr (std::is_same_v<T, qint64>)
            co_return QString::number(value);
        else if constexpr (std::is_same_v<T, Json>)
            co_return QString::fromUtf8(json::dump(value));
        else if constexpr (std::is_same_v<T, PaymentSubmission>)
            co_return QString::number(value.type) + u' ' + value.data;
        else if constexpr (requires { value.toString(); })
            co_return value.toString();
        else
            co_return QString::number(value.size());
    }
}

// One operation as the tests drive it: how to call it, what the service must receive and
// the family of texts it fails with.
struct Operation
{
    const char* name;
    Call call;
    QByteArray method;
    QString path;
    QList<std::pair<QString, QString>> sent; // query or form fields
    QString (AppLocalizations::*prefix)() const;
    // Without a token: the exact failure, or none for an operation that needs no token.
    std::function<QString()> signedOut;
    bool acceptsEveryStatus;
};

QString prefixed(QString (AppLocalizations::*prefix)() const, const QString& text)
{
    return (l10n().*prefix)() + u": "_s + text;
}

#define TEXT(key) [] { return l10n().key(); }
#define WORDED(prefix, key) [] { return prefixed(&AppLocalizations::prefix, l10n().key()); }

QList<Operation> operations()
{
    using A = AppLocalizations;
    const QString trade = u"2024090108000002"_s;
    return {
        { "fetchUserInfo", [](ApiService& a) { return shown(a.fetchUserInfo()); }, "GET", u"/api/v1/user/info"_s, {},
            &A::getUserInfoFailed, WORDED(getUserInfoFailed, notLoggedInCannotGetUserInfo), false },
        { "fetchSubscribeInfo", [](ApiService& a) { return shown(a.fetchSubscribeInfo()); }, "GET",
            u"/api/v1/user/getSubscribe"_s, {}, &A::getSubscribeInfoFailed,
            WORDED(getSubscribeInfoFailed, notLoggedInCannotGetSubscribe), false },
        { "changePassword",
            [](ApiService& a) { return shown(a.changePassword(u"karvo-demo-2024"_s, u"new-secret-9"_s)); }, "POST",
            u"/api/v1/user/changePassword"_s, {}, &A::changePasswordFailed,
            WORDED(changePasswordFailed, notLoggedInCannotChangePassword), true },
        { "redeemGiftCard", [](ApiService& a) { return shown(a.redeemGiftCard(u"KARVO-GIFT-10"_s)); }, "POST",
            u"/api/v1/user/redeemgiftcard"_s, {}, &A::redeemGiftCardFailed,
            WORDED(redeemGiftCardFailed, notLoggedInCannotRedeemGiftCard), false },
        { "redeemXboardGiftCard", [](ApiService& a) { return shown(a.redeemXboardGiftCard(u"KARVO-GIFT-50"_s)); },
            "POST", u"/api/v1/user/gift-card/redeem"_s, {}, &A::redeemGiftCardFailed,
            WORDED(redeemGiftCardFailed, notLoggedInCannotRedeemGiftCard), false },
        { "fetchPlans", [](ApiService& a) { return shown(a.fetchPlans()); }, "GET", u"/api/v1/user/plan/fetch"_s, {},
            nullptr, TEXT(notLoggedInCannotGetData), false },
        { "fetchPlanDetail", [](ApiService& a) { return shown(a.fetchPlanDetail(2)); }, "GET",
            u"/api/v1/user/plan/fetch"_s, { { u"id"_s, u"2"_s } }, nullptr, TEXT(notLoggedInCannotGetData), false },
        { "fetchOrders", [](ApiService& a) { return shown(a.fetchOrders()); }, "GET", u"/api/v1/user/order/fetch"_s, {},
            &A::getOrderDataFailed, WORDED(getOrderDataFailed, notLoggedInCannotGetOrder), false },
        { "fetchOrderDetail", [trade](ApiService& a) { return shown(a.fetchOrderDetail(trade)); }, "GET",
            u"/api/v1/user/order/detail"_s, { { u"trade_no"_s, trade } }, &A::getOrderDetailFailed,
            WORDED(getOrderDetailFailed, notLoggedInCannotGetOrderDetail), true },
        { "checkOrderStatus", [trade](ApiService& a) { return shown(a.checkOrderStatus(trade)); }, "GET",
            u"/api/v1/user/order/check"_s, { { u"trade_no"_s, trade } }, &A::checkOrderStatusFailed,
            WORDED(checkOrderStatusFailed, notLoggedInCannotCheckOrderStatus), false },
        { "cancelOrder", [trade](ApiService& a) { return shown(a.cancelOrder(trade)); }, "POST",
            u"/api/v1/user/order/cancel"_s, { { u"trade_no"_s, trade } }, &A::cancelOrderFailed,
            WORDED(cancelOrderFailed, notLoggedInCannotCancelOrder), true },
        { "createOrder", [](ApiService& a) { return shown(a.createOrder(2, u"month_price"_s)); }, "POST",
            u"/api/v1/user/order/save"_s,
            { { u"period"_s, u"month_price"_s }, { u"plan_id"_s, u"2"_s }, { u"coupon_code"_s, QString() } },
            &A::createOrderFailed, WORDED(createOrderFailed, notLoggedInCannotCreateOrder), true },
        { "checkCoupon", [](ApiService& a) { return shown(a.checkCoupon(u"SAVE5"_s, 2)); }, "POST",
            u"/api/v1/user/coupon/check"_s, { { u"code"_s, u"SAVE5"_s }, { u"plan_id"_s, u"2"_s } },
            &A::checkCouponFailed, WORDED(checkCouponFailed, notLoggedInCannotCheckCoupon), true },
        { "fetchPaymentMethods", [](ApiService& a) { return shown(a.fetchPaymentMethods()); }, "GET",
            u"/api/v1/user/order/getPaymentMethod"_s, {}, &A::getPaymentMethodFailed,
            WORDED(getPaymentMethodFailed, notLoggedInCannotGetPaymentMethod), true },
        { "submitPayment", [trade](ApiService& a) { return shown(a.submitPayment(trade, 2)); }, "POST",
            u"/api/v1/user/order/checkout"_s, { { u"trade_no"_s, trade }, { u"method"_s, u"2"_s } },
            &A::submitPaymentFailed, WORDED(submitPaymentFailed, notLoggedInCannotSubmitPayment), true },
        { "fetchInviteCodes", [](ApiService& a) { return shown(a.fetchInviteCodes()); }, "GET",
            u"/api/v1/user/invite/fetch"_s, {}, &A::getInviteCodeFailed,
            WORDED(getInviteCodeFailed, notLoggedInCannotGetInviteCode), true },
        { "createInviteCode", [](ApiService& a) { return shown(a.createInviteCode()); }, "GET",
            u"/api/v1/user/invite/save"_s, {}, &A::createInviteCodeFailed, TEXT(notLoggedInCannotCreateInviteCode),
            true },
        { "fetchCommissionDetails", [](ApiService& a) { return shown(a.fetchCommissionDetails()); }, "GET",
            u"/api/v1/user/invite/details"_s, {}, &A::getCommissionFailed,
            WORDED(getCommissionFailed, notLoggedInCannotGetCommission), true },
        { "fetchWithdrawConfig", [](ApiService& a) { return shown(a.fetchWithdrawConfig()); }, "GET",
            u"/api/v1/user/comm/config"_s, {}, &A::getWithdrawConfigFailed,
            WORDED(getWithdrawConfigFailed, notLoggedInCannotGetWithdrawConfig), true },
        { "submitWithdraw", [](ApiService& a) { return shown(a.submitWithdraw(u"me@pay.example"_s, u"支付宝"_s)); },
            "POST", u"/api/v1/user/ticket/withdraw"_s,
            { { u"withdraw_account"_s, u"me@pay.example"_s }, { u"withdraw_method"_s, u"支付宝"_s } },
            &A::submitWithdrawFailed, WORDED(submitWithdrawFailed, notLoggedInCannotSubmitWithdraw), true },
        { "transferCommission", [](ApiService& a) { return shown(a.transferCommission(1000)); }, "POST",
            u"/api/v1/user/transfer"_s, { { u"transfer_amount"_s, u"1000"_s } }, &A::transferCommissionFailed,
            WORDED(transferCommissionFailed, notLoggedInCannotTransfer), true },
        { "fetchTickets", [](ApiService& a) { return shown(a.fetchTickets()); }, "GET", u"/api/v1/user/ticket/fetch"_s,
            {}, &A::getTicketListFailed, WORDED(getTicketListFailed, notLoggedInCannotGetTicketList), false },
        { "fetchTicketDetail", [](ApiService& a) { return shown(a.fetchTicketDetail(42)); }, "GET",
            u"/api/v1/user/ticket/fetch"_s, { { u"id"_s, u"42"_s } }, &A::getTicketDetailFailed,
            WORDED(getTicketDetailFailed, notLoggedInCannotGetTicketDetail), false },
        { "createTicket", [](ApiService& a) { return shown(a.createTicket(u"Slow"_s, 2, u"Please look"_s)); }, "POST",
            u"/api/v1/user/ticket/save"_s,
            { { u"subject"_s, u"Slow"_s }, { u"level"_s, u"2"_s }, { u"message"_s, u"Please look"_s } },
            &A::createTicketFailed, WORDED(createTicketFailed, notLoggedInCannotCreateTicket), true },
        { "replyTicket", [](ApiService& a) { return shown(a.replyTicket(42, u"Thanks"_s)); }, "POST",
            u"/api/v1/user/ticket/reply"_s, { { u"id"_s, u"42"_s }, { u"message"_s, u"Thanks"_s } },
            &A::replyTicketFailed, WORDED(replyTicketFailed, notLoggedInCannotReplyTicket), true },
        { "closeTicket", [](ApiService& a) { return shown(a.closeTicket(42)); }, "POST", u"/api/v1/user/ticket/close"_s,
            { { u"id"_s, u"42"_s } }, &A::closeTicketFailed, WORDED(closeTicketFailed, notLoggedInCannotCloseTicket),
            true },
        { "fetchNotices", [](ApiService& a) { return shown(a.fetchNotices()); }, "GET", u"/api/v1/user/notice/fetch"_s,
            {}, &A::getNoticeFailed, WORDED(getNoticeFailed, notLoggedInCannotGetNotice), false },
        { "fetchKnowledgeList", [](ApiService& a) { return shown(a.fetchKnowledgeList(u"zh-CN"_s)); }, "GET",
            u"/api/v1/user/knowledge/fetch"_s, { { u"language"_s, u"zh-CN"_s } }, &A::getKnowledgeListFailed,
            WORDED(getKnowledgeListFailed, notLoggedInCannotGetKnowledgeList), true },
        { "fetchKnowledgeDetail", [](ApiService& a) { return shown(a.fetchKnowledgeDetail(1, u"zh-CN"_s)); }, "GET",
            u"/api/v1/user/knowledge/fetch"_s, { { u"id"_s, u"1"_s }, { u"language"_s, u"zh-CN"_s } },
            &A::getKnowledgeDetailFailed, WORDED(getKnowledgeDetailFailed, notLoggedInCannotGetKnowledgeDetail), true },
        { "fetchTrafficLogs", [](ApiService& a) { return shown(a.fetchTrafficLogs()); }, "GET",
            u"/api/v1/user/stat/getTrafficLog"_s, {}, &A::getTrafficLogFailed, TEXT(notLoggedInCannotGetTrafficLog),
            false },
        { "register",
            [](ApiService& a) { return shown(a.register_(u"new@karvo.test"_s, u"long-enough-1"_s, u"KRV8X2"_s)); },
            "POST", u"/api/v1/passport/auth/register"_s,
            { { u"email"_s, u"new@karvo.test"_s }, { u"password"_s, u"long-enough-1"_s },
                { u"invite_code"_s, u"KRV8X2"_s }, { u"email_code"_s, QString() } },
            &A::registerFailed, nullptr, true },
        { "resetPassword",
            [](ApiService& a) { return shown(a.resetPassword(u"demo@karvo.test"_s, u"123456"_s, u"pw-123456"_s)); },
            "POST", u"/api/v1/passport/auth/forget"_s,
            { { u"email"_s, u"demo@karvo.test"_s }, { u"password"_s, u"pw-123456"_s },
                { u"email_code"_s, u"123456"_s } },
            &A::resetPasswordFailed, nullptr, true },
        { "sendEmailVerify", [](ApiService& a) { return shown(a.sendEmailVerify(u"demo@karvo.test"_s)); }, "POST",
            u"/api/v1/passport/comm/sendEmailVerify"_s,
            { { u"email"_s, u"demo@karvo.test"_s }, { u"recaptcha_data"_s, QString() } }, &A::sendEmailCodeFailed,
            nullptr, true },
        { "fetchEmailWhitelistConfig", [](ApiService& a) { return shown(a.fetchEmailWhitelistConfig()); }, "GET",
            u"/api/v1/guest/comm/config"_s, {}, nullptr, nullptr, false },
    };
}

const Operation& operation(const QByteArray& name)
{
    static const QList<Operation> all = operations();
    for (const Operation& op : all) {
        if (name == op.name)
            return op;
    }
    qFatal("no operation %s", name.constData());
}

// The operation signed in and answered `body` with status 200: its failure's text, or none when
// it succeeds.
std::optional<QString> failureFor(const Operation& op, const QByteArray& body, const QByteArray& contentType)
{
    ServiceRig rig;
    rig.run(rig.signIn());
    rig.demo.addRule(standin::Rule { op.method, op.path, 200, body, contentType });
    try {
        rig.run(op.call(*rig.api));
    } catch (const ServiceError& error) {
        return error.message();
    }
    return std::nullopt;
}

void addOperationRows(const std::function<bool(const Operation&)>& which)
{
    QTest::addColumn<QByteArray>("name");
    for (const Operation& op : operations()) {
        if (which(op))
            QTest::newRow(op.name) << QByteArray(op.name);
    }
}

} // namespace

class TestEndpoints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt }); }

    // Against the demo service's own answers: the request as the service received it.
    void everyOperationSendsItsRequest_data()
    {
        addOperationRows([](const Operation&) { return true; });
    }

    void everyOperationSendsItsRequest()
    {
        QFETCH(QByteArray, name);
        const Operation& op = operation(name);
        ServiceRig rig;
        rig.run(rig.signIn());
        const QString result = rig.run(op.call(*rig.api));
        QVERIFY2(!result.isEmpty(), qPrintable(result));
        const auto received = rig.demo.requestsTo(op.path);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].method, op.method);
        QCOMPARE(received[0].method == "GET" ? received[0].query : received[0].form, op.sent);
        QCOMPARE(received[0].header("Authorization"), rig.demo.demoToken().toUtf8());
        if (op.method == "POST" && received[0].form.isEmpty())
            QCOMPARE(received[0].header("Content-Type"), "application/json"_ba);
    }

    void signedOutSendsNothing_data()
    {
        addOperationRows([](const Operation& op) { return bool(op.signedOut); });
    }

    void signedOutSendsNothing()
    {
        QFETCH(QByteArray, name);
        const Operation& op = operation(name);
        ServiceRig rig;
        const ServiceError error = rig.failure(op.call(*rig.api));
        QCOMPARE(error.message(), op.signedOut());
        QCOMPARE(error.kind(), ServiceError::Kind::notLoggedIn);
        QVERIFY(rig.demo.requests().isEmpty());
    }

    // M1: a "message" without "data" fails with it; with "data" beside it, it is ignored.
    void plainRuleFailsOnlyWithoutData_data()
    {
        addOperationRows([](const Operation& op) {
            static const QList<QByteArray> plain { "fetchUserInfo", "fetchSubscribeInfo", "fetchOrders",
                "checkOrderStatus", "cancelOrder", "checkCoupon", "fetchTickets", "fetchTicketDetail", "closeTicket",
                "fetchNotices", "fetchWithdrawConfig", "submitWithdraw", "transferCommission",
                "fetchCommissionDetails" };
            return plain.contains(op.name);
        });
    }

    void plainRuleFailsOnlyWithoutData()
    {
        QFETCH(QByteArray, name);
        const Operation& op = operation(name);
        ServiceRig rig;
        rig.run(rig.signIn());
        rig.demo.addRule(standin::Rule {
            op.method, op.path, 200, R"({"message":"nope","data":null})"_ba, "application/json", 0, false, false, 1 });
        QCOMPARE(rig.failure(op.call(*rig.api)).message(), prefixed(op.prefix, u"nope"_s));
        // The service's own answer with a message added still succeeds.
        rig.run(op.call(*rig.api));
    }

    // M2: a "message" also fails a reply whose status is not 200, "data" or not.
    void strictRuleFailsOnAnyOtherStatus_data()
    {
        addOperationRows([](const Operation& op) {
            static const QList<QByteArray> strict { "fetchOrderDetail", "createOrder", "fetchPaymentMethods",
                "submitPayment", "createTicket", "replyTicket" };
            return strict.contains(op.name);
        });
    }

    void strictRuleFailsOnAnyOtherStatus()
    {
        QFETCH(QByteArray, name);
        const Operation& op = operation(name);
        ServiceRig rig;
        rig.run(rig.signIn());
        rig.demo.addRule(standin::Rule { op.method, op.path, 201, R"({"message":"later","data":true})"_ba });
        QCOMPARE(rig.failure(op.call(*rig.api)).message(), prefixed(op.prefix, u"later"_s));
    }

    // OK: without "data" and without a message, the operation's own server-error text, naming
    // the operation once.
    void noDataEndsInTheServerErrorText_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("expected");
        const AppLocalizations& t = l10n();
        QTest::newRow("fetchOrders") << "fetchOrders"_ba
                                     << prefixed(
                                            &AppLocalizations::getOrderDataFailed, t.getOrderDataFailedServerError());
        QTest::newRow("checkCoupon") << "checkCoupon"_ba
                                     << prefixed(
                                            &AppLocalizations::checkCouponFailed, t.checkCouponFailedServerError());
        QTest::newRow("cancelOrder") << "cancelOrder"_ba << t.cancelOrderFailed();
        QTest::newRow("changePassword") << "changePassword"_ba << t.changePasswordFailed();
        QTest::newRow("fetchTrafficLogs") << "fetchTrafficLogs"_ba << t.getTrafficLogFailed();
        QTest::newRow("createInviteCode") << "createInviteCode"_ba << t.createInviteCodeFailedInvalidResponse();
        QTest::newRow("fetchInviteCodes") << "fetchInviteCodes"_ba << t.getInviteCodeFailedEmptyData();
        QTest::newRow("register") << "register"_ba
                                  << prefixed(&AppLocalizations::registerFailed, t.registerFailedTryLater());
        QTest::newRow("resetPassword") << "resetPassword"_ba
                                       << prefixed(
                                              &AppLocalizations::resetPasswordFailed, t.resetPasswordFailedTryLater());
        QTest::newRow("redeemXboardGiftCard") << "redeemXboardGiftCard"_ba << t.redeemGiftCardFailed();
    }

    void noDataEndsInTheServerErrorText()
    {
        QFETCH(QByteArray, name);
        const Operation& op = operation(name);
        ServiceRig rig;
        rig.run(rig.signIn());
        rig.demo.addRule(standin::Rule { op.method, op.path, 200, "{}"_ba });
        QTEST(rig.failure(op.call(*rig.api)).message(), "expected");
    }

    // "HTTP n": the reads that test the status before anything else; the operation is named once.
    void statusFirstReadsNameTheStatus_data()
    {
        addOperationRows([](const Operation& op) {
            static const QList<QByteArray> status { "fetchInviteCodes", "fetchCommissionDetails", "fetchKnowledgeList",
                "fetchKnowledgeDetail" };
            return status.contains(op.name);
        });
    }

    void statusFirstReadsNameTheStatus()
    {
        QFETCH(QByteArray, name);
        const Operation& op = operation(name);
        ServiceRig rig;
        rig.run(rig.signIn());
        rig.demo.addRule(standin::Rule { op.method, op.path, 404, R"({"message":"gone"})"_ba });
        const QString prefix = (l10n().*op.prefix)();
        QCOMPARE(rig.failure(op.call(*rig.api)).message(), prefix + u": HTTP 404"_s);
    }

    // 2xx only: an error status is a transport failure worded with the service's message;
    // every status: the operation judges the body itself.
    void errorStatusesByStatusRule_data()
    {
        addOperationRows([](const Operation& op) { return op.prefix != nullptr; });
    }

    void errorStatusesByStatusRule()
    {
        QFETCH(QByteArray, name);
        const Operation& op = operation(name);
        ServiceRig rig;
        rig.run(rig.signIn());
        rig.demo.addRule(standin::Rule { op.method, op.path, 500, R"({"message":"broken"})"_ba });
        const ServiceError error = rig.failure(op.call(*rig.api));
        if (!op.acceptsEveryStatus) {
            QCOMPARE(error.message(), u"broken"_s);
            QCOMPARE(error.kind(), ServiceError::Kind::server);
        } else {
            QVERIFY2(error.message().startsWith((l10n().*op.prefix)() + u": "_s), qPrintable(error.message()));
        }
        QCOMPARE(rig.demo.requestsTo(op.path).size(), 1);
    }

    // A body that is no JSON object cannot be looked into: the look-up itself fails and is
    // worded like any other failure, not taken for a reply without "message" and "data". A
    // "message" that is an object or a list is told in its text form.
    void commerceBodiesAreReadAsObjects_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("told");
        const QList<const char*> names { "checkCoupon", "createOrder", "fetchOrderDetail", "fetchPaymentMethods",
            "submitPayment", "checkOrderStatus" };
        for (const char* name : names) {
            QTest::addRow("%s, html page", name) << QByteArray(name) << "<html>busy</html>"_ba
                                                 << "text/html"_ba << u"body: expected an object, got a string"_s;
            QTest::addRow("%s, list", name) << QByteArray(name) << "[1,2]"_ba
                                            << "application/json"_ba << u"body: expected an object, got an array"_s;
            QTest::addRow("%s, object message", name) << QByteArray(name) << R"({"message":{"a":1}})"_ba
                                                      << "application/json"_ba << uR"({"a":1})"_s;
            QTest::addRow("%s, list message", name) << QByteArray(name) << R"({"message":[1,"x"]})"_ba
                                                    << "application/json"_ba << uR"([1,"x"])"_s;
        }
    }

    void commerceBodiesAreReadAsObjects()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, told);
        const Operation& op = operation(name);
        QCOMPARE(failureFor(op, body, contentType), std::optional(prefixed(op.prefix, told)));
    }

    // No body shape makes any operation do anything but succeed or fail with a text.
    void noBodyShapeBreaksAnOperation_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        const QList<std::pair<const char*, QByteArray>> bodies { { "empty", QByteArray() }, { "null", "null" },
            { "list", "[1,2]" }, { "text", "\"hello\"" }, { "number", "5" }, { "object without data", R"({"x":1})" },
            { "object message", R"({"message":{"a":1}})" }, { "data list", R"({"data":[1,"a",null]})" },
            { "data text", R"({"data":"x"})" }, { "html", "<html>busy</html>" } };
        for (const Operation& op : operations()) {
            for (const auto& [shape, body] : bodies) {
                QTest::addRow("%s, %s", op.name, shape)
                    << QByteArray(op.name) << body << (body.startsWith('<') ? "text/html"_ba : "application/json"_ba);
            }
        }
    }

    void noBodyShapeBreaksAnOperation()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        const std::optional<QString> failure = failureFor(operation(name), body, contentType);
        QVERIFY(!failure || !failure->isEmpty());
    }
};

KARVO_TEST_MAIN(TestEndpoints)
#include "tst_endpoints.moc"
