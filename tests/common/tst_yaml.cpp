#include <map>
#include <optional>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "common/json.h"
#include "common/yaml.h"
#include "common/yaml_reader.h"
#include "test_main.h"
#include "tst_yaml_data.h"

using namespace karvo;
using namespace karvo::json;

namespace {

// Keys past the 1024 characters YAML allows a "key:" line: plain-looking, needing quotes,
// multi-byte; under a text, a map, a list and a multi-line text, at the top and nested.
std::vector<std::string> longKeyValues()
{
    const std::string plain(1025, 'k');
    const std::string quoted = "a: #" + std::string(2000, 'q');
    std::string wide;
    for (int i = 0; i < 400; ++i)
        wide += "中";
    Json top = Json::object();
    top[plain] = "v";
    top[quoted] = Json::object({ { "inner", 1 } });
    top[wide] = Json::array({ "x", Json::object({ { plain, nullptr } }) });
    top["short"] = Json::object({ { quoted, "line1\nline2\n" }, { std::string(1000, 'e'), true } });
    return { top.dump(), Json::array({ Json::object({ { plain, Json::array() } }) }).dump() };
}

// Every value the writer is given in the round trips.
std::vector<std::string> roundTripValues()
{
    std::vector<std::string> values(std::begin(awkwardValues), std::end(awkwardValues));
    for (std::string& value : longKeyValues())
        values.push_back(std::move(value));
    return values;
}

} // namespace

class YamlTest : public QObject
{
    Q_OBJECT

private:
    std::optional<QString> _python;
    // Each document as python3-yaml read it: {"value": ...}, or {"error": "..."}.
    std::map<std::string, Json> _pythonReadings;

private Q_SLOTS:
    // python3-yaml reads every document the writer makes of the table, in one run.
    void initTestCase()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            return;
        Json documents = Json::array();
        for (const std::string& item : roundTripValues())
            documents.push_back(yaml().encode(Json::parse(item)));
        QProcess reader;
        reader.start(python, { QStringLiteral("-c"), QString::fromLatin1(pythonReader) });
        if (!reader.waitForStarted())
            return;
        const std::string input = documents.dump();
        reader.write(input.data(), qint64(input.size()));
        reader.closeWriteChannel();
        if (!reader.waitForFinished(60'000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
            return; // no yaml module
        const Json readings = Json::parse(reader.readAllStandardOutput().toStdString(), nullptr, false);
        if (!readings.is_array() || readings.size() != documents.size())
            QFAIL("python3-yaml gave no reading for every document");
        for (size_t i = 0; i < documents.size(); ++i)
            _pythonReadings[documents[i].get<std::string>()] = readings[i];
        _python = python;
    }

    void encodesBlockStyle_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("expected");
        for (const EncodeCase& row : encodeCases)
            QTest::newRow(row.name) << QByteArray(row.value) << QByteArray(row.expected);
    }

    void encodesBlockStyle()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(yaml().encodeBytes(Json::parse(value.toStdString())), expected);
    }

    // Whatever the writer emits must read back to the very same value, keys in order, with
    // yaml-cpp and with an independent reader (python3-yaml, a YAML 1.1 reader).
    void roundTripsAwkwardValues_data()
    {
        QTest::addColumn<QByteArray>("value");
        for (const std::string& item : roundTripValues())
            QTest::newRow(item.substr(0, 120).c_str()) << QByteArray::fromStdString(item);
    }

    void roundTripsAwkwardValues()
    {
        QFETCH(QByteArray, value);
        const Json original = Json::parse(value.toStdString());
        const std::string text = yaml().encode(original);
        const auto explain = [&](const char* reader, const QString& got) {
            return QStringLiteral("emitted:\n%1\nread back by %2: %3")
                .arg(QString::fromStdString(text), QString::fromLatin1(reader), got);
        };
        const Json back = parseYaml(text);
        QVERIFY2(back == original, qPrintable(explain("yaml-cpp", QString::fromStdString(back.dump()))));

        if (!_python)
            QSKIP("python3 with its yaml module is not installed");
        const auto read = _pythonReadings.find(text);
        QVERIFY(read != _pythonReadings.end());
        const Json& second = read->second;
        QVERIFY2(second.is_object() && second.contains("value") && second["value"] == original,
            qPrintable(explain("python3-yaml", QString::fromStdString(second.dump()))));
    }

    void readerHonoursTheTextTag_data()
    {
        QTest::addColumn<QByteArray>("yaml");
        QTest::addColumn<QByteArray>("json");
        for (const TagCase& row : tagCases)
            QTest::newRow(row.name) << QByteArray(row.yaml) << QByteArray(row.json);
    }

    void readerHonoursTheTextTag()
    {
        QFETCH(QByteArray, yaml);
        QFETCH(QByteArray, json);
        const Json value = parseYaml(yaml);
        QCOMPARE(QByteArray::fromStdString(value.dump()), json);
    }

    void roundTripsTheReferenceConfiguration()
    {
        QFile file(QStringLiteral(KARVO_TEST_FIXTURES "/core-reference-config.yaml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Json original = parseYaml(file.readAll());
        QVERIFY(original.contains("proxies"));
        const Json back = parseYaml(yaml().encode(original));
        QVERIFY(back == original);
    }

    void readerResolvesPlainScalarsOnly()
    {
        const Json value = parseYaml(std::string(plainScalarsYaml));
        QVERIFY(value == Json::parse(plainScalarsJson));
        QVERIFY_THROWS_EXCEPTION(ReadError, parseYaml(std::string("a: [1, 2")));
    }

    // Bytes that are not UTF-8 are not YAML, in a key, a text or a plain scalar.
    void readerRefusesTextThatIsNotUtf8()
    {
        for (const char* text : { "a: b\xff", "\xc3: 1", "!\xfe\xff:", "- '\xed\xa0\x80'" })
            QVERIFY_THROWS_EXCEPTION(ReadError, parseYaml(std::string(text)));
        QVERIFY(parseYaml(std::string("\xc3\xa9: \xe4\xb8\xad")) == Json::object({ { "\xc3\xa9", "\xe4\xb8\xad" } }));
    }
};

KARVO_TEST_MAIN(YamlTest)
#include "tst_yaml.moc"
