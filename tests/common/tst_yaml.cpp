#include <QFile>
#include <QTest>

#include "common/yaml.h"
#include "common/yaml_reader.h"
#include "test_main.h"
#include "tst_yaml_data.h"

using namespace karvo;
using namespace karvo::json;

class YamlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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

    // Whatever the writer emits must read back, with yaml-cpp, to the very same value.
    void roundTripsAwkwardValues_data()
    {
        QTest::addColumn<QByteArray>("value");
        for (const char* item : awkwardValues)
            QTest::newRow(item) << QByteArray(item);
    }

    void roundTripsAwkwardValues()
    {
        QFETCH(QByteArray, value);
        const Json original = Json::parse(value.toStdString());
        const std::string text = yaml().encode(original);
        const Json back = parseYaml(text);
        if (back != original)
            QFAIL(qPrintable(QStringLiteral("emitted:\n%1\nread back: %2")
                                 .arg(QString::fromStdString(text), QString::fromStdString(back.dump()))));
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
};

KARVO_TEST_MAIN(YamlTest)
#include "tst_yaml.moc"
