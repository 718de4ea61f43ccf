#include <QTest>

#include "l10n/app_localizations.h"
#include "service/subscription_status.h"
#include "test_main.h"
#include "ui/pages/profile/account_page_model.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

using DevicesRow = std::optional<std::pair<qint64, qint64>>;

constexpr qint64 hour = 3600;
constexpr qint64 day = 24 * hour;
constexpr qint64 gb = 1024LL * 1024 * 1024;
// 2026-03-01 12:00:00 UTC
constexpr qint64 nowSeconds = 1772366400;

PageTime utcNow()
{
    return { nowSeconds * 1000, QTimeZone::utc() };
}

// A subscription of plan `planId` with `usedPercent` of 100 GB used.
SubscribeInfo subscription(qint64 planId, std::optional<qint64> expiryOffset, double usedPercent,
    std::optional<qint64> resetDay = std::nullopt, std::optional<qint64> deviceLimit = std::nullopt,
    std::optional<qint64> aliveIp = std::nullopt)
{
    SubscribeInfo info;
    info.plan.id = planId;
    info.plan.name = u"Standard"_s;
    if (expiryOffset)
        info.expiredAt = nowSeconds + *expiryOffset;
    info.transferEnable = 100 * gb;
    info.d = qint64(usedPercent * gb);
    info.resetDay = resetDay;
    info.deviceLimit = deviceLimit;
    info.aliveIp = aliveIp;
    return info;
}

RemoteConfig config(qint64 traffic, qint64 tickets, qint64 knowledge, qint64 exchange = 0)
{
    RemoteConfig c;
    c.trafficDetails = traffic;
    c.onlineTicket = tickets;
    c.knowledgeCenter = knowledge;
    c.exchange = exchange;
    return c;
}

} // namespace

class TestAccountPageModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt }); }

    void userCard_data()
    {
        QTest::addColumn<SubscribeInfo>("info");
        QTest::addColumn<AccountAction>("action");
        QTest::addColumn<qint64>("daysLeft");
        QTest::addColumn<PillTone>("pill");
        QTest::addColumn<QString>("expiryText");
        QTest::addColumn<UsageLevel>("usage");
        QTest::addColumn<bool>("urgent");
        QTest::addColumn<std::optional<qint64>>("resetRow");

        const auto none = std::optional<qint64>();
        QTest::newRow("80 % used, 30 days left: reset package")
            << subscription(2, 30 * day, 80, 12) << AccountAction::buyResetPackage << qint64(30) << PillTone::normal
            << u"2026-03-31"_s << UsageLevel::high << false << std::optional<qint64>(12);
        QTest::newRow("79.9 % used: renew")
            << subscription(2, 30 * day, 79.9, 12) << AccountAction::renewPlan << qint64(30) << PillTone::normal
            << u"2026-03-31"_s << UsageLevel::high << false << std::optional<qint64>(12);
        QTest::newRow("3 days left at any use")
            << subscription(2, 3 * day + hour, 95, 12) << AccountAction::remainingDays << qint64(3) << PillTone::warning
            << u"2026-03-04"_s << UsageLevel::critical << true << none;
        QTest::newRow("12 h ahead: today")
            << subscription(2, 12 * hour, 10) << AccountAction::todayExpired << qint64(0) << PillTone::warning
            << u"2026-03-02"_s << UsageLevel::normal << true << none;
        QTest::newRow("12 h past: still today, pill expired")
            << subscription(2, -12 * hour, 10) << AccountAction::todayExpired << qint64(0) << PillTone::warning
            << u"Expired"_s << UsageLevel::normal << true << none;
        QTest::newRow("25 h past: already expired")
            << subscription(2, -25 * hour, 85, 12) << AccountAction::alreadyExpired << qint64(-1) << PillTone::warning
            << u"Expired"_s << UsageLevel::high << true << none;
        QTest::newRow("no expiry: no button")
            << subscription(2, std::nullopt, 90, 12) << AccountAction::none << qint64(0) << PillTone::noExpiry
            << u"Infinite"_s << UsageLevel::high << false << none;
        QTest::newRow("plan 0: buy, in primary colours")
            << subscription(0, 2 * day, 10) << AccountAction::buyPlan << qint64(2) << PillTone::warning
            << u"2026-03-03"_s << UsageLevel::normal << false << none;
        QTest::newRow("90.5 % used is critical")
            << subscription(2, 30 * day, 90.5) << AccountAction::buyResetPackage << qint64(30) << PillTone::normal
            << u"2026-03-31"_s << UsageLevel::critical << false << none;
        QTest::newRow("exactly 70 % is still normal")
            << subscription(2, 30 * day, 70) << AccountAction::renewPlan << qint64(30) << PillTone::normal
            << u"2026-03-31"_s << UsageLevel::normal << false << none;
    }

    void userCard()
    {
        QFETCH(SubscribeInfo, info);
        QFETCH(AccountAction, action);
        QFETCH(qint64, daysLeft);
        QFETCH(PillTone, pill);
        QFETCH(QString, expiryText);
        QFETCH(UsageLevel, usage);
        QFETCH(bool, urgent);
        QFETCH(std::optional<qint64>, resetRow);
        const UserCardModel card = userCardModel(UserInfo { u"a@somee.com"_s, 0, 0 }, info, utcNow());
        QCOMPARE(card.action, action);
        QCOMPARE(card.daysLeft, daysLeft);
        QCOMPARE(card.pill, pill);
        QCOMPARE(card.expiryText, expiryText);
        QCOMPARE(card.usage, usage);
        QCOMPARE(card.actionIsUrgent, urgent);
        QCOMPARE(card.warning, pill == PillTone::warning);
        QCOMPARE(card.resetDays, resetRow);
    }

    void quotaOfZeroNeverOffersAReset()
    {
        SubscribeInfo info = subscription(2, 30 * day, 0);
        info.transferEnable = 0;
        info.d = 500 * gb;
        const UserCardModel card = userCardModel(std::nullopt, info, utcNow());
        QCOMPARE(card.progress, 0.0);
        QCOMPARE(formatTrafficGb(card.totalBytes), u"0.00 GB"_s);
        QCOMPARE(card.action, AccountAction::renewPlan);
        QVERIFY(!shouldShowResetButton(info, utcNow()));
    }

    void devicesRow_data()
    {
        QTest::addColumn<std::optional<qint64>>("limit");
        QTest::addColumn<std::optional<qint64>>("alive");
        QTest::addColumn<DevicesRow>("row");
        QTest::newRow("unlimited") << std::optional<qint64>(0) << std::optional<qint64>(2) << DevicesRow({ 2, 0 });
        QTest::newRow("unset online counts as 0")
            << std::optional<qint64>(3) << std::optional<qint64>() << DevicesRow({ 0, 3 });
        QTest::newRow("no limit hides the row") << std::optional<qint64>() << std::optional<qint64>(1) << DevicesRow();
    }

    void devicesRow()
    {
        QFETCH(std::optional<qint64>, limit);
        QFETCH(std::optional<qint64>, alive);
        QFETCH(DevicesRow, row);
        const auto info = subscription(2, 30 * day, 10, std::nullopt, limit, alive);
        QCOMPARE(userCardModel(std::nullopt, info, utcNow()).devices, row);
    }

    void withoutSubscription()
    {
        const UserCardModel card = userCardModel(UserInfo { u"x@y.z"_s, 0, 0 }, std::nullopt, utcNow());
        QCOMPARE(card.planName, u"No subscription"_s);
        QCOMPARE(card.planId, std::nullopt);
        QCOMPARE(card.action, AccountAction::buyPlan);
        QCOMPARE(card.expiryText, u"Infinite"_s);
    }

    void actionLabels()
    {
        QCOMPARE(actionLabel(AccountAction::remainingDays, 3), u"Remaining 3 days,renew now"_s);
        QCOMPARE(actionLabel(AccountAction::todayExpired, 0), u"Today expired, renew now"_s);
        QCOMPARE(actionLabel(AccountAction::none, 0), QString());
    }

    void expiryDateFollowsTheZone()
    {
        // 2026-03-06 23:30 UTC is already the 7th in Shanghai.
        const qint64 expiry = 1772839800;
        QCOMPARE(formatExpiredAt(expiry, utcNow()), u"2026-03-06"_s);
        QCOMPARE(formatExpiredAt(expiry, { nowSeconds * 1000, QTimeZone("Asia/Shanghai") }), u"2026-03-07"_s);
    }

    void daysLeftTruncates_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("days");
        QTest::newRow("23 h ahead") << 23 * hour << qint64(0);
        QTest::newRow("23 h past") << -23 * hour << qint64(0);
        QTest::newRow("25 h past") << -25 * hour << qint64(-1);
        QTest::newRow("6 days ahead") << 6 * day + 1 << qint64(6);
    }

    void daysLeftTruncates()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, days);
        QCOMPARE(daysLeft(nowSeconds + offset, nowSeconds * 1000), days);
    }

    void maskedEmail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("masked");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("two labels") << u"a@somee.com"_s << u"a****e.com"_s;
        QTest::newRow("longer") << u"demo@karvo.test"_s << u"d****o.test"_s;
        QTest::newRow("sub-domains") << u"bob@mail.example.co.uk"_s << u"b****l.example.co.uk"_s;
        QTest::newRow("no dot") << u"bob@localhost"_s << u"b****"_s;
        QTest::newRow("two @") << u"a@b@c.com"_s << u"a@b@c.com"_s;
        QTest::newRow("no @") << u"plain"_s << u"plain"_s;
        QTest::newRow("empty local part") << u"@x.com"_s << u"****x.com"_s;
        QTest::newRow("empty first label") << u"a@.com"_s << u"a****.com"_s;
    }

    void maskedEmail()
    {
        QFETCH(QString, email);
        QFETCH(QString, masked);
        QCOMPARE(maskEmail(email), masked);
    }

    void trafficFigures()
    {
        QCOMPARE(formatTrafficGb(5 * gb), u"5.00 GB"_s);
        QCOMPARE(formatTrafficGb(0), u"0.00 GB"_s);
        QCOMPARE(formatTrafficGb(gb + gb / 2), u"1.50 GB"_s);
        QCOMPARE(formatTrafficGb(1000LL * gb), u"1000.00 GB"_s);
    }

    void publishedStatus_data()
    {
        QTest::addColumn<SubscribeInfo>("info");
        QTest::addColumn<SubscriptionStatus>("status");
        QTest::newRow("valid") << subscription(2, 30 * day, 10) << SubscriptionStatus::validStatus();
        QTest::newRow("no expiry") << subscription(2, std::nullopt, 10) << SubscriptionStatus::validStatus();
        QTest::newRow("12 h past") << subscription(2, -12 * hour,
            10) << SubscriptionStatus { false, u"Your subscription package has expired, please renew after use"_s };
        QTest::newRow("plan 0")
            << subscription(0, 30 * day, 10)
            << SubscriptionStatus { false,
                   u"You currently do not have a valid subscription package, please purchase after use"_s };
        QTest::newRow("plan 0 and expired") << subscription(0, -day,
            10) << SubscriptionStatus { false, u"Your subscription package has expired, please renew after use"_s };
    }

    void publishedStatus()
    {
        QFETCH(SubscribeInfo, info);
        QFETCH(SubscriptionStatus, status);
        QCOMPARE(subscriptionStatusOf(info, nowSeconds), status);
    }

    void supportEntries_data()
    {
        using E = SupportEntry;
        QTest::addColumn<std::optional<RemoteConfig>>("remote");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<QList<SupportEntry>>("entries");

        QTest::newRow("no configuration")
            << std::optional<RemoteConfig>() << false
            << QList { E::orders, E::trafficDetail, E::tickets, E::invite, E::knowledgeCenter, E::changePassword };
        QTest::newRow("traffic only") << std::optional(config(1, 0, 0)) << false
                                      << QList { E::orders, E::trafficDetail, E::invite, E::changePassword };
        RemoteConfig full = config(1, 1, 1, 2);
        full.crisp = u"site-id"_s;
        full.hostSource = u"https://example.com"_s;
        full.customer = u"https://t.me/group"_s;
        QTest::newRow("everything, narrow")
            << std::optional(full) << true
            << QList { E::orders, E::trafficDetail, E::tickets, E::customerService, E::website, E::group, E::invite,
                   E::knowledgeCenter, E::giftCards, E::changePassword, E::tools };
    }

    void supportEntries()
    {
        QFETCH(std::optional<RemoteConfig>, remote);
        QFETCH(bool, mobile);
        QFETCH(QList<SupportEntry>, entries);
        QCOMPARE(karvo::supportEntries(remote, mobile), entries);
    }

    void giftCardEndpoint()
    {
        QVERIFY(!giftCardsShown(std::nullopt));
        QVERIFY(!giftCardsShown(config(1, 1, 1, 0)));
        QVERIFY(giftCardsShown(config(1, 1, 1, 1)));
        QVERIFY(!usesXboardGiftCards(config(1, 1, 1, 1)));
        QVERIFY(usesXboardGiftCards(config(1, 1, 1, 2)));
        QVERIFY(!usesXboardGiftCards(std::nullopt));
    }

    void chatChoice_data()
    {
        using K = ChatChoice::Kind;
        QTest::addColumn<QString>("configured");
        QTest::addColumn<ChatChoice>("choice");
        QTest::newRow("empty") << QString() << ChatChoice { K::notConfigured, {}, {}, {} };
        QTest::newRow("capital prefix, bare host")
            << u"CHATWOOT://chat.example.com/AbC123"_s
            << ChatChoice { K::chatwoot, u"https://chat.example.com"_s, u"AbC123"_s, {} };
        QTest::newRow("with scheme and port")
            << u"chatwoot://https://chat.example.com:8443/tok"_s
            << ChatChoice { K::chatwoot, u"https://chat.example.com:8443"_s, u"tok"_s, {} };
        QTest::newRow("plain http kept") << u"chatwoot://http://10.0.0.2/tok"_s
                                         << ChatChoice { K::chatwoot, u"http://10.0.0.2"_s, u"tok"_s, {} };
        QTest::newRow("token with slash") << u"chatwoot://chat.example.com/a/b"_s
                                          << ChatChoice { K::chatwoot, u"https://chat.example.com"_s, u"a/b"_s, {} };
        QTest::newRow("host starting with http but no scheme")
            << u"chatwoot://httpchat.example.com/t"_s
            << ChatChoice { K::chatwoot, u"https://httpchat.example.com"_s, u"t"_s, {} };
        QTest::newRow("no slash") << u"chatwoot://chat.example.com"_s
                                  << ChatChoice { K::chatwootFormatError, {}, {}, {} };
        QTest::newRow("scheme, no token")
            << u"chatwoot://https://chat.example.com"_s << ChatChoice { K::chatwootFormatError, {}, {}, {} };
        QTest::newRow("empty token") << u"chatwoot://chat.example.com/"_s
                                     << ChatChoice { K::chatwootFormatError, {}, {}, {} };
        QTest::newRow("not a host") << u"chatwoot://a b/tok"_s << ChatChoice { K::chatwootFormatError, {}, {}, {} };
        QTest::newRow("salesmartly") << u"SaleSmartly://https://chat.example.com/Page"_s
                                     << ChatChoice { K::salesmartly, {}, {}, u"https://chat.example.com/Page"_s };
        QTest::newRow("salesmartly empty")
            << u"salesmartly://"_s << ChatChoice { K::salesmartlyFormatError, {}, {}, {} };
        QTest::newRow("crisp id") << u"8f4d-crisp-site"_s << ChatChoice { K::crisp, {}, {}, {} };
    }

    void chatChoice()
    {
        QFETCH(QString, configured);
        QFETCH(ChatChoice, choice);
        QCOMPARE(chooseChat(configured), choice);
    }

    void configuredLinks()
    {
        QCOMPARE(
            configuredLink(std::nullopt, LinkType::website).message, u"Cannot get config, please try again later"_s);
        RemoteConfig c;
        QCOMPARE(configuredLink(c, LinkType::website).message, u"Unable to get official website address"_s);
        QCOMPARE(configuredLink(c, LinkType::group).message, u"Unable to get group address"_s);
        c.hostSource = u"https://example.com"_s;
        c.customer = u"https://t.me/g"_s;
        QCOMPARE(configuredLink(c, LinkType::website).address, u"https://example.com"_s);
        QCOMPARE(configuredLink(c, LinkType::group).address, u"https://t.me/g"_s);
    }
};

KARVO_TEST_MAIN(TestAccountPageModel)
#include "tst_account_page_model.moc"
