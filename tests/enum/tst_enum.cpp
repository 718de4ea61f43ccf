#include <QTest>

#include "common/json.h"
#include "enum/enum.h"
#include "test_main.h"

using namespace karvo;
using namespace karvo::json;
using namespace Qt::StringLiterals;

class EnumTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wireTexts_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fake-ip") << enumText(DnsMode::fakeIp) << u"fake-ip"_s;
        QTest::newRow("controller closed") << enumText(ExternalControllerStatus::close) << QString();
        QTest::newRow("controller open") << enumText(ExternalControllerStatus::open) << u"127.0.0.1:9090"_s;
        QTest::newRow("rule action") << enumText(RuleAction::SRC_IP_CIDR) << u"SRC-IP-CIDR"_s;
        QTest::newRow("method") << enumText(ActionMethod::getCurrentProfileName) << u"getCurrentProfileName"_s;
        QTest::newRow("text form") << enumDebugText(DnsMode::fakeIp) << u"DnsMode.fakeIp"_s;
        QTest::newRow("page label") << enumDebugText(PageLabel::dashboard) << u"PageLabel.dashboard"_s;
    }
    void wireTexts()
    {
        QFETCH(QString, written);
        QTEST(written, "expected");
    }

    void readingWireTexts()
    {
        QCOMPARE(enumFromText<DnsMode>(u"redir-host"_s), DnsMode::redirHost);
        QCOMPARE(enumFromText<DnsMode>(u"fakeIp"_s), std::nullopt);
        QCOMPARE(enumFromText<ExternalControllerStatus>(QString()), ExternalControllerStatus::close);
        // The one lenient enumeration: unknown process-finding modes mean "always".
        QCOMPARE(enumFromText<FindProcessMode>(u"strict"_s), FindProcessMode::always);
        QCOMPARE(enumFromText<FindProcessMode>(u"off"_s), FindProcessMode::off);
        QVERIFY_THROWS_EXCEPTION(ReadError, fromJson<Mode>(Json("Rule")));
        QCOMPARE(enumValues<ActionMethod>().size(), size_t(39));
        QCOMPARE(enumValues<RuleAction>().size(), size_t(33));
    }

    void resultTypeIsNumeric()
    {
        QCOMPARE(fromJson<ResultType>(Json(0)), ResultType::success);
        QCOMPARE(fromJson<ResultType>(Json(-1)), ResultType::error);
        QVERIFY(toJson(ResultType::error) == Json(-1));
        QVERIFY_THROWS_EXCEPTION(ReadError, fromJson<ResultType>(Json("success")));
        QVERIFY_THROWS_EXCEPTION(ReadError, fromJson<ResultType>(Json(1)));
    }

    void groupTypes()
    {
        QVERIFY(isComputedSelected(GroupType::URLTest));
        QVERIFY(isComputedSelected(GroupType::Fallback));
        QVERIFY(!isComputedSelected(GroupType::Selector));
        QCOMPARE(groupTypeValueList(),
            (QStringList { u"Selector"_s, u"URLTest"_s, u"Fallback"_s, u"LoadBalance"_s, u"Relay"_s }));
        QCOMPARE(parseProfileGroupType(u"load-balance"_s), GroupType::LoadBalance);
        QVERIFY_THROWS_EXCEPTION(KarvoError, parseProfileGroupType(u"Selector"_s));
    }

    void ruleActions()
    {
        QCOMPARE(addedRuleActions().size(), 30);
        QCOMPARE(addedRuleActions().first(), RuleAction::DOMAIN);
        QVERIFY(!addedRuleActions().contains(RuleAction::SUB_RULE));
        QVERIFY(!hasParams(RuleAction::DOMAIN));
        QVERIFY(hasParams(RuleAction::RULE_SET));
    }
};

KARVO_TEST_MAIN(EnumTest)
#include "tst_enum.moc"
