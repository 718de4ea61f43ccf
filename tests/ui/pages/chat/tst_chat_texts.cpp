// What the chat pages put into vendor pages: literals that survive any value, the session
// data and user attributes, and the one retry policy.

#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>

#include "common/json.h"
#include "l10n/app_localizations.h"
#include "test_main.h"
#include "ui/pages/chat/chat_retry_policy.h"
#include "ui/pages/chat/chat_scripts.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace karvo::test {

using chat::Json;

class ChatScriptsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt }); }

    // Any text written as a literal reads back as itself in a JavaScript engine, and the line
    // separators never appear raw.
    void literalsReadBackIntact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes") << u"it's \"quoted\""_s;
        QTest::newRow("backslash") << u"a\\b\\'c"_s;
        QTest::newRow("line separators") << u"a"_s + QChar(0x2028) + u"b"_s + QChar(0x2029) + u"c"_s;
        QTest::newRow("newline and script end") << u"x\n</script><script>alert(1)</script>"_s;
        QTest::newRow("injection attempt") << u"'); window.pwned = 1; ('"_s;
        QTest::newRow("unicode") << u"用户 🙂"_s;
        QTest::newRow("empty") << QString();
    }

    void literalsReadBackIntact()
    {
        QFETCH(QString, text);
        const QString literal = chat::jsStringLiteral(text);
        QVERIFY(!literal.contains(QChar(0x2028)));
        QVERIFY(!literal.contains(QChar(0x2029)));
        QJSEngine engine;
        const QJSValue value = engine.evaluate(u"(function () { return "_s + literal + u"; })()"_s);
        QVERIFY2(!value.isError(), qPrintable(value.toString()));
        QCOMPARE(value.toString(), text);
        QVERIFY(engine.globalObject().property(u"pwned"_s).isUndefined());
    }

    // A wrapped body returns its value, and a throw comes back as data.
    void wrappedBodiesReturnOrReport()
    {
        QJSEngine engine;
        QJSValue ok = engine.evaluate(chat::wrapFunctionBody(u"return 40 + 2; // trailing comment"_s));
        QCOMPARE(ok.property(u"ok"_s).toBool(), true);
        QCOMPARE(ok.property(u"value"_s).toInt(), 42);
        QJSValue failed = engine.evaluate(chat::wrapFunctionBody(u"throw new Error('boom');"_s));
        QCOMPARE(failed.property(u"ok"_s).toBool(), false);
        QCOMPARE(failed.property(u"error"_s).toString(), u"boom"_s);
    }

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
        QCOMPARE(chat::crispSessionData(std::nullopt, QTimeZone::utc()).dump(), std::string(R"({"platform":"macOS"})"));

        SubscribeInfo s;
        s.expiredAt = 0;
        s.u = 3LL * 1073741824;
        s.d = 0;
        s.transferEnable = 2LL * 1073741824;
        s.plan = { 12, u"Basic"_s, std::nullopt };
        const Json data = chat::crispSessionData(s, QTimeZone::utc());
        const Json expected = Json::parse(R"({"platform":"macOS","plan_name":"Basic","plan_id":"12",
            "expired_at":"1970-01-01","transfer_enable":"2.00 GB","used_traffic":"3.00 GB",
            "remaining_traffic":"-1.00 GB","usage_percentage":"150.00%"})");
        QCOMPARE(data.dump(), expected.dump());

        s.transferEnable = 0;
        s.resetDay = 1;
        const Json zero = chat::crispSessionData(s, QTimeZone::utc());
        QCOMPARE(zero["usage_percentage"].get<std::string>(), "0.00%");
        QCOMPARE(zero["reset_day"].get<std::string>(), "1");
    }

    void crispUploadInfoKeepsItsOrder()
    {
        const QString info = chat::crispUploadInfo({ {}, u"id"_s, u"n"_s, u"e"_s, Json({ { "platform", "macOS" } }) });
        QCOMPARE(info, uR"({"webid":"id","name":"n","email":"e","session_data":{"platform":"macOS"}})"_s);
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
        QTest::newRow("e-mail without @") << true << u"ann"_s << false
                                          << uR"({"identifier":"ann","name":"ann","email":"ann","platform":"macOS"})"_s;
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
        const Json attributes = chat::chatwootUserAttributes(user, subscription, 200'000, QTimeZone::utc());
        QCOMPARE(QString::fromStdString(attributes.dump()), expected);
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

KARVO_TEST_MAIN(karvo::test::ChatScriptsTest)
#include "tst_chat_scripts.moc"
