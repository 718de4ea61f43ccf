#include <QFile>
#include <QTest>

#include "common/json.h"
#include "models/common.h"
#include "models/core_data.h"
#include "models/profile.h"
#include "test_main.h"

using namespace karvo;
using namespace karvo::json;
using namespace Qt::StringLiterals;

namespace {

Json recordFixture(const QString& name)
{
    QFile file(QStringLiteral(MODELS_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return parse(file.readAll());
}

// Reads the fixture, writes it back and reads that again: the written document must be the
// fixture itself (keys, order and number forms) and the second read the same value.
template <typename T> void checkRoundTrip(const Json& document)
{
    const T value = fromJson<T>(document);
    const Json written = toJson(value);
    QCOMPARE(QString::fromUtf8(dump(written, 2)), QString::fromUtf8(dump(document, 2)));
    QVERIFY(fromJson<T>(written) == value);
}

// The message of the read error, or "" when the document reads.
template <typename T> QString readError(const Json& document)
{
    try {
        (void)fromJson<T>(document);
    } catch (const ReadError& e) {
        return e.message();
    }
    return QString();
}

QString readErrorOf(const QString& type, const Json& document)
{
    if (type == u"Profile")
        return readError<Profile>(document);
    if (type == u"SubscriptionInfo")
        return readError<SubscriptionInfo>(document);
    if (type == u"ProfileRuleLink")
        return readError<ProfileRuleLink>(document);
    if (type == u"Group")
        return readError<Group>(document);
    if (type == u"TrackerInfo")
        return readError<TrackerInfo>(document);
    if (type == u"Log")
        return readError<Log>(document);
    if (type == u"DAVProps")
        return readError<DAVProps>(document);
    qFatal("no reader for %s", qPrintable(type));
}

// The fixture with one key replaced.
Json with(Json document, const std::string& key, const Json& value)
{
    document[key] = value;
    return document;
}

template <typename T> QString printed(const T& value)
{
    QString text;
    QDebug(&text).nospace() << value;
    return text;
}

Json without(Json document, const std::string& key)
{
    document.erase(key);
    return document;
}

} // namespace

class TestModelRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("file");
        QTest::newRow("subscription profile") << u"Profile"_s << u"profile.json"_s;
        QTest::newRow("local profile with nulls") << u"Profile"_s << u"profile_local.json"_s;
        QTest::newRow("rule link") << u"ProfileRuleLink"_s << u"profile_rule_link.json"_s;
        QTest::newRow("group") << u"Group"_s << u"group.json"_s;
        QTest::newRow("connection") << u"TrackerInfo"_s << u"tracker_info.json"_s;
        QTest::newRow("traffic, integer and fraction") << u"Traffic"_s << u"traffic.json"_s;
        QTest::newRow("backup settings") << u"DAVProps"_s << u"dav_props.json"_s;
    }
    void roundTrip()
    {
        QFETCH(QString, type);
        QFETCH(QString, file);
        const Json document = recordFixture(file);
        if (type == u"Profile")
            checkRoundTrip<Profile>(document);
        else if (type == u"ProfileRuleLink")
            checkRoundTrip<ProfileRuleLink>(document);
        else if (type == u"Group")
            checkRoundTrip<Group>(document);
        else if (type == u"TrackerInfo")
            checkRoundTrip<TrackerInfo>(document);
        else if (type == u"Traffic")
            checkRoundTrip<Traffic>(document);
        else if (type == u"DAVProps")
            checkRoundTrip<DAVProps>(document);
        else
            QFAIL("unknown type");
    }

    void subscriptionProfileValues()
    {
        const Profile profile = fromJson<Profile>(recordFixture(u"profile.json"_s));
        QCOMPARE(profile.id, 999999);
        QCOMPARE(profile.autoUpdateDuration, std::chrono::hours(24));
        QCOMPARE(profile.lastUpdateDate, QDateTime(QDate(2025, 1, 31), QTime(8, 15, 2, 123), Qt::UTC));
        QCOMPARE(profile.subscriptionInfo->total, 107374182400LL);
        QCOMPARE(profile.selectedMap.value(u"Proxy"_s), u"JP 02"_s);
        QVERIFY(profile.unfoldSet.contains(u"Media"_s));
        QCOMPARE(profile.overwriteType, OverwriteType::script);
        QCOMPARE(profile.scriptId, 4718345728475136LL);
    }

    void writerDefaults()
    {
        // A new profile writes all thirteen keys, nulls included, in table order.
        Profile profile;
        profile.id = 3;
        profile.autoUpdateDuration = std::chrono::hours(24);
        QCOMPARE(QString::fromUtf8(dump(toJson(profile))),
            uR"({"id":3,"label":"","currentGroupName":null,"url":"","lastUpdateDate":null,"autoUpdateDuration":86400000000,)"
            uR"("subscriptionInfo":null,"autoUpdate":true,"selectedMap":{},"unfoldSet":[],"overwriteType":"standard",)"
            uR"("scriptId":null,"order":null})"_s);
        QCOMPARE(QString::fromUtf8(dump(toJson(SubscriptionInfo {}))),
            uR"({"upload":0,"download":0,"total":0,"expire":0})"_s);
        QCOMPARE(QString::fromUtf8(
                     dump(toJson(Script { 5, u"fix"_s, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC) }))),
            uR"({"id":5,"label":"fix","lastUpdateTime":"2025-01-02T03:04:05.000Z"})"_s);
    }

    void missingKeysGiveDefaults()
    {
        const Profile profile = fromJson<Profile>(parse(R"({"id":1,"autoUpdateDuration":5})"_ba));
        QCOMPARE(profile.label, QString());
        QVERIFY(profile.autoUpdate);
        QCOMPARE(profile.overwriteType, OverwriteType::standard);
        QVERIFY(!profile.lastUpdateDate && !profile.subscriptionInfo && !profile.scriptId && !profile.order);

        const Group group = fromJson<Group>(parse(R"({"type":"Selector","name":"G"})"_ba));
        QVERIFY(group.all.isEmpty());
        QCOMPARE(group.icon, QString());
        QVERIFY(!group.now && !group.hidden && !group.testUrl);

        Json connection = recordFixture(u"tracker_info.json"_s);
        connection.erase("downloadSpeed");
        connection["metadata"].erase("dnsMode");
        connection["upload"] = 1536.9;
        const TrackerInfo info = fromJson<TrackerInfo>(connection);
        QCOMPARE(info.upload, 1536);
        QVERIFY(!info.downloadSpeed); // absent, not 0
        QVERIFY(!info.metadata.dnsMode);
        QCOMPARE(fromJson<TrackerInfo>(recordFixture(u"tracker_info.json"_s)).metadata.dnsMode, DnsMode::fakeIp);

        QCOMPARE(fromJson<DAVProps>(parse(R"({"uri":"u","user":"a","password":"p"})"_ba)).fileName, u"backup.zip"_s);
        QCOMPARE(fromJson<Traffic>(Json::object()), Traffic {});
        const Profile fractional = fromJson<Profile>(parse(R"({"id":12.9,"autoUpdateDuration":1.5})"_ba));
        QCOMPARE(fractional.id, 12);
    }

    void readErrors_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("error");
        const Json profile = recordFixture(u"profile.json"_s);
        const Json group = recordFixture(u"group.json"_s);
        const Json connection = recordFixture(u"tracker_info.json"_s);
        const auto row = [](const char* name, const char* type, const Json& document, const QString& error) {
            QTest::newRow(name) << QString::fromUtf8(type) << dump(document) << error;
        };

        // missing required keys
        row("profile without id", "Profile", without(profile, "id"), u"id: missing required key"_s);
        row("profile with null duration", "Profile", with(profile, "autoUpdateDuration", nullptr),
            u"autoUpdateDuration: missing required key"_s);
        row("group without name", "Group", without(group, "name"), u"name: missing required key"_s);
        row("group without type", "Group", with(group, "type", nullptr), u"type: missing required key"_s);
        row("member without type", "Group", with(group, "all", Json::parse(R"([{"name":"a"}])")),
            u"all[0].type: missing required key"_s);
        for (const char* key : { "id", "start", "metadata", "chains", "rule", "rulePayload" })
            row(qPrintable(u"connection without "_s + QString::fromUtf8(key)), "TrackerInfo", without(connection, key),
                QString::fromUtf8(key) + u": missing required key"_s);
        row("backup settings without uri", "DAVProps", Json::parse(R"({"user":"a","password":"p"})"),
            u"uri: missing required key"_s);
        row("link without rule", "ProfileRuleLink", Json::parse(R"({"profileId":1})"),
            u"ruleId: missing required key"_s);

        // wrong JSON types
        row("id as text", "Profile", with(profile, "id", "12"), u"id: expected an integer, got a string"_s);
        row("duration as text", "Profile", with(profile, "autoUpdateDuration", "1d"),
            u"autoUpdateDuration: expected an integer, got a string"_s);
        row("label as number", "Profile", with(profile, "label", 5), u"label: expected a string, got an integer"_s);
        row("group name as number", "Profile", with(profile, "currentGroupName", true),
            u"currentGroupName: expected a string, got a boolean"_s);
        row("date not ISO", "Profile", with(profile, "lastUpdateDate", "31/01/2025"),
            u"lastUpdateDate: not an ISO-8601 date-time: \"31/01/2025\""_s);
        row("date as number", "Profile", with(profile, "lastUpdateDate", 1738311302),
            u"lastUpdateDate: expected ISO-8601 text, got an integer"_s);
        row("selection not text", "Profile", with(profile, "selectedMap", Json::parse(R"({"Proxy":1})")),
            u"selectedMap.Proxy: expected a string, got an integer"_s);
        row("quota as text", "SubscriptionInfo", Json::parse(R"({"upload":"1"})"),
            u"upload: expected an integer, got a string"_s);
        row("chains element not text", "TrackerInfo", with(connection, "chains", Json::parse("[1]")),
            u"chains[0]: expected a string, got an integer"_s);
        row("start not a date", "TrackerInfo", with(connection, "start", "now"),
            u"start: not an ISO-8601 date-time: \"now\""_s);
        row("payload as object", "Log", Json::parse(R"({"Payload":{}})"),
            u"Payload: expected a string, got an object"_s);
        row("not an object", "Group", Json::array(), u"expected an object, got an array"_s);

        // unknown enumeration texts
        row("overwrite type", "Profile", with(profile, "overwriteType", "Script"),
            u"overwriteType: unknown value \"Script\""_s);
        row("group type case", "Group", with(group, "type", "urltest"), u"type: unknown value \"urltest\""_s);
        Json dns = connection;
        dns["metadata"]["dnsMode"] = "fakeip";
        row("dns mode", "TrackerInfo", dns, u"metadata.dnsMode: unknown value \"fakeip\""_s);
        row("log level", "Log", Json::parse(R"({"LogLevel":"fatal"})"), u"LogLevel: unknown value \"fatal\""_s);
        row("rule scene", "ProfileRuleLink", Json::parse(R"({"ruleId":1,"scene":"enabled"})"),
            u"scene: unknown value \"enabled\""_s);
    }
    void readErrors()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, document);
        QFETCH(QString, error);
        QCOMPARE(readErrorOf(type, parse(document)), error);
    }

    void logStampsReadTime()
    {
        // The core's own time texts are replaced by the time of reading; level defaults to info.
        const QString before = logDateTime();
        const Log log = fromJson<Log>(parse(R"({"LogLevel":"warning","Payload":"x","dateTime":"2020-01-01"})"_ba));
        QCOMPARE(log.logLevel, LogLevel::warning);
        QCOMPARE(log.payload, u"x"_s);
        QVERIFY(log.dateTime >= before && log.dateTime <= logDateTime());
        QCOMPARE(fromJson<Log>(parse(R"({"Payload":"y","dateTime":5})"_ba)).logLevel, LogLevel::info);
        // Not even a time text of the very form a line is stamped with.
        const Log stamped = fromJson<Log>(parse(R"({"Payload":"z","dateTime":"2020-01-01 00:00:00"})"_ba));
        QVERIFY(stamped.dateTime >= before && stamped.dateTime <= logDateTime());
    }

    void textForms()
    {
        const Log log { LogLevel::info, u"started"_s, u"2025-01-31 08:15:02"_s };
        QCOMPARE(logText(log), u"Log(logLevel: LogLevel.info, payload: started, dateTime: 2025-01-31 08:15:02)"_s);
        QCOMPARE(printed(log), logText(log));
        // The writer keeps the line's own stamp, under the core's keys.
        const Log written { LogLevel::warning, u"[TCP] dial Proxy failed"_s, u"2025-01-31 08:15:02"_s };
        QCOMPARE(QString::fromUtf8(dump(toJson(written), 2)), QString::fromUtf8(dump(recordFixture(u"log.json"_s), 2)));
        QCOMPARE(printed(SubscriptionInfo { 1, 2, 30, 99 }),
            u"SubscriptionInfo(upload: 1, download: 2, total: 30, expire: 99)"_s);
        QCOMPARE(printed(DAVProps { u"https://dav"_s, u"alice"_s, u"s3cret"_s }),
            u"DAVProps(uri: https://dav, user: alice, password: ****, fileName: backup.zip)"_s);
        QCOMPARE(printed(Result<int>::success(5)), u"Result<int>(data: 5, type: ResultType.success, message: )"_s);
        const auto failed = Result<int>::error(u"boom"_s);
        QVERIFY(!failed.data && failed.type == ResultType::error && failed.message == u"boom");
    }

    void isoDateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate day(2025, 1, 31);
        QTest::newRow("utc with ms") << u"2025-01-31T08:15:02.123Z"_s << QDateTime(day, QTime(8, 15, 2, 123), Qt::UTC);
        QTest::newRow("core nanoseconds and offset")
            << u"2025-01-31T16:15:02.123456789+08:00"_s << QDateTime(day, QTime(8, 15, 2, 123), Qt::UTC);
        QTest::newRow("local, no fraction")
            << u"2025-01-31T08:15:02"_s << QDateTime(day, QTime(8, 15, 2), Qt::LocalTime);
        QTest::newRow("date only") << u"2025-01-31"_s << QDateTime(day, QTime(0, 0), Qt::LocalTime);
        QTest::newRow("negative offset") << u"2025-01-31T03:15:02-05:00"_s << QDateTime(day, QTime(8, 15, 2), Qt::UTC);
        QTest::newRow("not a date") << u"31.01.2025"_s << QDateTime();
        QTest::newRow("impossible month") << u"2025-13-01"_s << QDateTime();
    }
    void isoDateTimes()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> parsed = parseIsoDateTime(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(*parsed, expected);
            QCOMPARE(parsed->timeSpec(), expected.timeSpec());
            QCOMPARE(parseIsoDateTime(isoDateTimeText(*parsed)), parsed);
        }
    }
};

KARVO_TEST_MAIN(TestModelRecords)
#include "tst_model_records.moc"
