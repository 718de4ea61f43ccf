// What the chat pages hand to vendor pages: the figures' texts, the session data and user
// attributes, and the one retry policy.

#include <QSignalSpy>
#include <QTest>

#include "l10n/app_localizations.h"
#include "test_main.h"
#include "ui/pages/chat/chat_retry_policy.h"
#include "ui/pages/chat/chat_texts.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace karvo::test {

using chat::ChatAttributes;

// The attributes in the JSON form the vendor sees (the test values need no escaping).
QString rendered(const ChatAttributes& attributes)
{
    QStringList fields;
    for (const auto& [key, value] : attributes)
        fields << u"\"%1\":\"%2\""_s.arg(key, value);
    return u'{' + fields.join(u',') + u'}';
}

class ChatTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt }); }

    void trafficAndExpiryTexts()
    {
        QCOMPARE(chat::formatTraffic(1610612736), u"1.50 GB"_s);
        QCOMPARE(chat::formatTraffic(0), u"0.00 GB"_s);
        QCOMPARE(chat::formatTraffic(-1073741824), u"-1.00 GB"_s);
        QCOMPARE(chat::formatExpiredAt(std::nullopt, QTimeZone::utc()), u"Infinite"_s);
        QCOMPARE(chat::formatExpiredAt(0, QTimeZone::utc()), u"1970-01-01"_s);
        QCOMPARE(chat::formatExpiredAt(1741305600, QTimeZone::utc()), u"2025-03-07"_s);
        const qint64 now = 1741305600LL * 1000;
        QCOMPARE(chat::formatChatwootExpiredAt(1741305599, now, QTimeZone::utc()), u"Expired!"_s);
        QCOMPARE(chat::formatChatwootExpiredAt(1741305600, now, QTimeZone::utc()), u"2025-03-07"_s);
        QCOMPARE(chat::formatChatwootExpiredAt(std::nullopt, now, QTimeZone::utc()), u"Infinite"_s);
    }

    void crispSessionData()
    {
        QCOMPARE(rendered(chat::crispSessionData(std::nullopt, QTimeZone::utc())), uR"({"platform":"macOS"})"_s);

        SubscribeInfo s;
        s.expiredAt = 0;
        s.u = 3LL * 1073741824;
        s.d = 0;
        s.transferEnable = 2LL * 1073741824;
        s.plan = { 12, u"Basic"_s, std::nullopt };
        QCOMPARE(rendered(chat::crispSessionData(s, QTimeZone::utc())),
            uR"({"platform":"macOS","plan_name":"Basic","plan_id":"12",)"
            uR"("expired_at":"1970-01-01","transfer_enable":"2.00 GB","used_traffic":"3.00 GB",)"
            uR"("remaining_traffic":"-1.00 GB","usage_percentage":"150.00%"})"_s);

        s.transferEnable = 0;
        s.resetDay = 1;
        const ChatAttributes zero = chat::crispSessionData(s, QTimeZone::utc());
        QVERIFY(zero.contains(std::pair { u"usage_percentage"_s, u"0.00%"_s }));
        QCOMPARE(zero.last(), std::pair(u"reset_day"_s, u"1"_s));
    }

    void chatwootAttributes_data()
    {
        QTest::addColumn<bool>("withUser");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("withSubscription");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sign-in page") << false << QString() << false
                                      << uR"({"identifier":"","name":"User","email":"","platform":"macOS"})"_s;
        QTest::newRow("user without subscription")
            << true << u"ann@example.com"_s << false
            << uR"({"identifier":"ann@example.com","name":"ann","email":"ann@example.com","platform":"macOS"})"_s;
        QTest::newRow("e-mail without @")
            << true << u"ann"_s << false << uR"({"identifier":"ann","name":"ann","email":"ann","platform":"macOS"})"_s;
        QTest::newRow("subscription without user")
            << false << QString() << true
            << uR"({"identifier":"","name":"User","email":"","platform":"macOS","plan_name":"Pro","expired_at":"Expired!","transfer_enable":"1.00 GB","used_traffic":"0.50 GB","balance":"","commission_balance":""})"_s;
        QTest::newRow("user and subscription")
            << true << u"bo@x.io"_s << true
            << uR"({"identifier":"bo@x.io","name":"bo","email":"bo@x.io","platform":"macOS","plan_name":"Pro","expired_at":"Expired!","transfer_enable":"1.00 GB","used_traffic":"0.50 GB","balance":"¥19.90","commission_balance":"¥0.05"})"_s;
    }

    void chatwootAttributes()
    {
        QFETCH(bool, withUser);
        QFETCH(QString, email);
        QFETCH(bool, withSubscription);
        QFETCH(QString, expected);
        std::optional<UserInfo> user;
        if (withUser)
            user = UserInfo { email, 1990, 5 };
        std::optional<SubscribeInfo> subscription;
        if (withSubscription) {
            SubscribeInfo s;
            s.expiredAt = 100;
            s.u = 536870912;
            s.transferEnable = 1073741824;
            s.plan.name = u"Pro"_s;
            subscription = s;
        }
        QCOMPARE(rendered(chat::chatwootUserAttributes(user, subscription, 200'000, QTimeZone::utc())), expected);
    }

    // Three automatic attempts at 2, 4 and 6 delay units, then none; the user's retry starts
    // counting afresh but not at the limit.
    void retryPolicyIsBounded()
    {
        ChatRetryPolicy::setDelayUnit(1h);
        ChatRetryPolicy policy;
        QList<bool> scheduled;
        QList<int> counts;
        for (int i = 0; i < 4; ++i) {
            scheduled << policy.failed();
            counts << policy.count();
        }
        QCOMPARE(scheduled, QList<bool>({ true, true, true, false }));
        QCOMPARE(counts, QList<int>({ 1, 2, 3, 3 }));
        QVERIFY(!policy.isPending());
        QVERIFY(!policy.canUserRetry());
        QVERIFY(!policy.userRetry());

        ChatRetryPolicy other;
        other.failed();
        other.failed();
        QVERIFY(other.isPending());
        QVERIFY(other.userRetry());
        QCOMPARE(other.count(), 0);
        QVERIFY(!other.isPending());
        other.failed();
        other.cancelPending();
        QVERIFY(!other.isPending());

        ChatRetryPolicy::setDelayUnit(1ms);
        ChatRetryPolicy timed;
        QSignalSpy due(&timed, &ChatRetryPolicy::retryDue);
        timed.failed();
        QVERIFY(due.wait());
        ChatRetryPolicy::setDelayUnit(1000ms);
    }
};

} // namespace karvo::test

KARVO_TEST_MAIN(karvo::test::ChatTextsTest)
#include "tst_chat_texts.moc"
