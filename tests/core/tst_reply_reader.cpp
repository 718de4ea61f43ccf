#include <QTest>
#include <QThreadPool>

#include "common/allocator.h"
#include "core/core_messages.h"
#include "core/reply_reader.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

// One connection with every key the core sends; `patch` replaces or adds keys (a null value
// removes the key).
QByteArray connection(const Json& patch = Json::object(), const Json& metadataPatch = Json::object())
{
    Json metadata = Json::parse(R"({"network":"tcp","type":"Tun","sourceIP":"192.168.1.5","destinationIP":"1.2.3.4",
        "sourcePort":"50000","destinationPort":"443","host":"a.example","dnsMode":"normal","uid":501,
        "process":"curl","processPath":"/usr/bin/curl","specialProxy":"","specialRules":"","remoteDestination":"",
        "sourceGeoIP":[],"destinationGeoIP":["US","CN"],"destinationIPASN":"AS1 One","sourceIPASN":""})");
    Json record = Json::parse(R"({"id":"c1","upload":1536,"download":2048,"start":"2025-01-31T08:15:02.250Z",
        "chains":["HK 01","Proxy"],"rule":"DomainSuffix","rulePayload":"example.org","downloadSpeed":10,
        "uploadSpeed":20})");
    for (const auto& [key, value] : metadataPatch.items()) {
        if (value.is_null())
            metadata.erase(key);
        else
            metadata[key] = value;
    }
    record["metadata"] = metadata;
    for (const auto& [key, value] : patch.items()) {
        if (value.is_null())
            record.erase(key);
        else
            record[key] = value;
    }
    return json::dump(record);
}

QByteArray report(const QByteArray& connections)
{
    return "{\"connections\":[" + connections + "]}";
}

// What the reply reads as through the generic JSON tree and the record readers: the outcome the
// streaming reader must match. None when it does not read.
std::optional<QList<TrackerInfo>> generic(const QByteArray& text)
{
    try {
        const Json document = json::parse(text);
        const auto list = document.find("connections");
        if (list == document.end() || list->is_null())
            return QList<TrackerInfo> {};
        return json::fromJson<QList<TrackerInfo>>(*list);
    } catch (const ReadError&) {
        return std::nullopt;
    }
}

std::optional<QList<TrackerInfo>> streamed(const QByteArray& text)
{
    try {
        return readConnections(text.toStdString());
    } catch (const ReadError&) {
        return std::nullopt;
    }
}

// Values the general reader refuses, each once in a place the streaming reader looks past.
QList<std::pair<const char*, QByteArray>> damagedValues()
{
    return { { "damaged null", "nu~ll" }, { "damaged true", "tru" }, { "damaged number", "1.e" },
        { "number too large", "1e400" }, { "unknown escape", R"("a\qb")" }, { "a lone surrogate", R"("\ud800x")" },
        { "damaged list", "[1,]" }, { "damaged object", R"({"a" 1})" }, { "nested damage", R"({"a":[{"b":nul}]})" } };
}

} // namespace

class TestReplyReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The streaming reader gives what the record readers give, record for record, and fails
    // where they fail.
    void readsAsTheRecordReaders_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("reads");
        const auto row
            = [](const char* name, const QByteArray& text, bool reads) { QTest::newRow(name) << text << reads; };
        row("every key", report(connection() + ',' + connection({ { "id", "c2" } })), true);
        row("a fraction keeps its integer part", report(connection({ { "upload", 1536.9 }, { "download", -2.5 } })),
            true);
        row("no speeds: absent, not 0",
            report(connection({ { "downloadSpeed", nullptr }, { "uploadSpeed", nullptr } })), true);
        row("null speeds and counters",
            report(connection()).replace("\"downloadSpeed\":10", "\"downloadSpeed\":null").replace("1536", "null"),
            true);
        row("no DNS mode", report(connection({}, { { "dnsMode", nullptr } })), true);
        row("DNS mode fake-ip", report(connection({}, { { "dnsMode", "fake-ip" } })), true);
        row("DNS mode fakeip", report(connection({}, { { "dnsMode", "fakeip" } })), false);
        row("unknown keys", report(connection({ { "extra", Json::parse(R"({"a":[1,{"b":null}]})") } })), true);
        row("escaped texts",
            report(connection({ { "chains", Json::array({ "香港 01", "a\"b\\c", "tab\there" }) } }))
                .replace("a.example", "\\u00e9\\ud83d\\ude00.example"),
            true);
        row("null texts in lists", report(connection({ { "chains", Json::array({ nullptr, "x" }) } })), true);
        row("a null connection", report("null," + connection()), true);
        row("offset time", report(connection({ { "start", "2025-01-31T08:15:02+08:00" } })), true);
        row("local time, microseconds", report(connection({ { "start", "2025-01-31T08:15:02.123456" } })), true);
        row("date only", report(connection({ { "start", "2025-01-31" } })), true);
        row("space before the zone", report(connection({ { "start", "2025-01-31 08:15 Z" } })), true);
        row("no such day", report(connection({ { "start", "2025-02-30T08:15:02Z" } })), false);
        row("not a date", report(connection({ { "start", "yesterday" } })), false);
        row("connections null", QByteArray(R"({"connections":null})"), true);
        row("no connections", QByteArray(R"({"other":[1]})"), true);
        row("no connection", report(QByteArray()), true);
        for (const char* key : { "id", "start", "metadata", "chains", "rule", "rulePayload" }) {
            QTest::newRow(qPrintable(QString(u"no "_s + QLatin1String(key))))
                << report(connection({ { key, nullptr } })) << false;
            QTest::newRow(qPrintable(QString(QLatin1String(key) + u" null"_s)))
                << report(connection())
                       .replace(QByteArray("\"") + key + "\":", QByteArray("\"") + key + "\":null,\"x\":")
                << false;
        }
        row("a number as id", report(connection({ { "id", 7 } })), false);
        row("a text as counter", report(connection({ { "upload", "7" } })), false);
        row("a boolean as uid", report(connection({}, { { "uid", true } })), false);
        row("a number among chains", report(connection({ { "chains", Json::array({ "a", 1 }) } })), false);
        row("counter too large", report(connection({ { "download", 1e30 } })), false);
        row("a list as connection", report("[]"), false);
        row("connections an object", QByteArray(R"({"connections":{}})"), false);
        row("cut short", report(connection()).chopped(3), false);
        row("not JSON", QByteArray("not json"), false);
        row("more after the object", report(connection()) + " {}", false);
        // Damage in a value the reading has no use for fails as it fails the general reader.
        const QByteArray one = connection();
        for (const auto& [name, damage] : damagedValues()) {
            row(qPrintable(u"unknown key: "_s + QLatin1String(name)),
                report(QByteArray(one).replace("\"id\"", "\"x\":" + damage + ",\"id\"")), false);
            row(qPrintable(u"unknown metadata key: "_s + QLatin1String(name)),
                report(QByteArray(one).replace("\"uid\"", "\"x\":" + damage + ",\"uid\"")), false);
            row(qPrintable(u"beside the connections: "_s + QLatin1String(name)),
                "{\"x\":" + damage + ",\"connections\":[" + one + "]}", false);
        }
        row("NUL bytes after the object", report(one) + QByteArray(2, '\0'), false);
        row("a control byte in a text", report(QByteArray(one).replace("curl", "cu\x01rl")), false);
    }
    void readsAsTheRecordReaders()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, reads);
        const auto expected = generic(text);
        QCOMPARE(expected.has_value(), reads);
        const auto actual = streamed(text);
        QCOMPARE(actual.has_value(), reads);
        if (reads)
            QVERIFY(*actual == *expected);
    }

    // What a poll cannot use is an error, not an empty list or a wrong figure; texts that repeat
    // are one string.
    void emptyRepliesFailAndTextsAreShared()
    {
        QVERIFY_THROWS_EXCEPTION(ReadError, readConnections(std::string()));
        QVERIFY_THROWS_EXCEPTION(ReadError, readConnections("[]"));
        QVERIFY_THROWS_EXCEPTION(ReadError, readConnections("\"text\""));
        // A figure beyond the integer range fails, as a fraction beyond it does (it must not wrap
        // around to a negative amount).
        QVERIFY_THROWS_EXCEPTION(
            ReadError, readConnections(report(connection({ { "download", 18446744073709551615ull } })).toStdString()));
        const QList<TrackerInfo> read
            = readConnections(report(connection() + ',' + connection({ { "id", "c2" } })).toStdString());
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[0].chains[1].constData(), read[1].chains[1].constData());
        QCOMPARE(read[0].metadata.process.constData(), read[1].metadata.process.constData());
    }

    // While the page polls, one parser and one text's room serve reply after reply: each reply
    // reads as if it were the first, whatever size or failure came before it.
    void keptReadersReadEachReplyAfresh()
    {
        QByteArray many;
        for (int i = 0; i < 200; ++i)
            many += (i ? "," : "") + connection({ { "id", "c" + std::to_string(i) } });
        const QList<QByteArray> texts = { report(many), report(connection({ { "chains", Json::array({ "日本" }) } })),
            report(connection()).chopped(3), report(many.left(many.indexOf(",{"))), QByteArray("not json") };
        holdLargeBlocks(true);
        // A list still shown elsewhere when given back stays as it is.
        QList<TrackerInfo> shown;
        for (int round = 0; round < 2; ++round) {
            for (const QByteArray& text : texts) {
                // Through the envelope, as the core's reply comes: its data's room is the kept one.
                const QByteArray inner = json::dump(Json(text.toStdString()));
                QByteArray line = R"({"method":"getConnections","id":"g","data":)" + inner + "}";
                ActionResult reply = readReplyLine(line);
                const auto expected = generic(text);
                std::optional<QList<TrackerInfo>> actual;
                try {
                    actual = readConnections(std::move(reply.data.get_ref<std::string&>()));
                } catch (const ReadError&) { }
                QCOMPARE(actual.has_value(), expected.has_value());
                if (!expected)
                    continue;
                QVERIFY(*actual == *expected);
                // Given back, the list's room takes the next report's records.
                if (shown.isEmpty())
                    shown = *actual;
                recycleConnections(std::move(*actual));
                QThreadPool::globalInstance()->waitForDone();
            }
        }
        QVERIFY(shown == *generic(texts[0]));
        holdLargeBlocks(false);
        QVERIFY(!largeBlocksHeld());
        QThreadPool::globalInstance()->waitForDone();
        // Given back: a reading now is as one without a hold.
        QCOMPARE(streamed(texts[0])->size(), 200);
    }

    // Large reply lines: the envelope reads as the general reader reads it, and a text in its
    // data comes with room for the streaming reader after it.
    void replyLinesReadAsTheGeneralReader_data()
    {
        QTest::addColumn<QByteArray>("line");
        const QByteArray inner = json::dump(Json(std::string(report(connection()).toStdString())));
        QTest::newRow("report") << "{\"method\":\"getConnections\",\"data\":" + inner + ",\"id\":\"getConnections#1\"}";
        QTest::newRow("keys in another order, code")
            << "{\"code\":-1,\"id\":\"x\",\"data\":" + inner + ",\"method\":\"getConnections\"}";
        QTest::newRow("object data") << QByteArray(R"({"method":"getProxies","data":{"all":["a"]},"id":"p"})");
        QTest::newRow("event") << QByteArray(R"({"method":"message","id":"","data":{"type":"log","data":null}})");
        QTest::newRow("no data") << QByteArray(R"({"method":"getIsInit","id":"a"})");
        QTest::newRow("escaped key") << QByteArray(R"({"\u006dethod":"getIsInit","id":"a","data":"t"})");
        QTest::newRow("unknown method") << QByteArray(R"({"method":"fly","id":"a","data":"t"})");
        QTest::newRow("unknown code") << QByteArray(R"({"method":"getIsInit","id":"a","data":"t","code":2})");
        QTest::newRow("id a number") << QByteArray(R"({"method":"getIsInit","id":5,"data":"t"})");
        QTest::newRow("not an object") << QByteArray(R"(["method"])");
        QTest::newRow("not JSON") << QByteArray("{\"method\":\"getIsInit\",\"data\":\"t");
        QTest::newRow("not UTF-8") << QByteArray("{\"method\":\"getIsInit\",\"data\":\"\xff\"}");
        for (const auto& [name, damage] : damagedValues())
            QTest::newRow(name) << "{\"x\":" + damage + ",\"method\":\"getConnections\",\"id\":\"a\",\"data\":" + inner
                    + "}";
        QTest::newRow("NUL bytes after the object")
            << QByteArray(R"({"method":"getIsInit","id":"a","data":"t"})") + QByteArray(2, '\0');
        QTest::newRow("a control byte in the data")
            << QByteArray("{\"method\":\"getIsInit\",\"id\":\"a\",\"data\":\"t\x01\"}");
        QTest::newRow("an unknown escape in the data") << QByteArray(R"({"method":"getIsInit","id":"a","data":"t\q"})");
        QTest::newRow("a stray colon after the method") << QByteArray(R"({"method":"getConnections":}})");
    }
    void replyLinesReadAsTheGeneralReader()
    {
        QFETCH(QByteArray, line);
        std::optional<ActionResult> expected;
        try {
            expected = decodeActionResult(line);
        } catch (const ReadError&) { }
        std::optional<ActionResult> actual;
        try {
            actual = readReplyLine(line);
        } catch (const ReadError&) { }
        QCOMPARE(actual.has_value(), expected.has_value());
        if (!expected)
            return;
        QVERIFY(*actual == *expected);
        if (actual->data.is_string()) {
            const auto& text = actual->data.get_ref<const std::string&>();
            QVERIFY(qsizetype(text.capacity() - text.size()) >= jsonReadPadding());
        }
    }
};

KARVO_TEST_MAIN(TestReplyReader)
#include "tst_reply_reader.moc"
