#include <QTest>

#include "pipeline/config_encrypt.h"
#include "pipeline/config_encrypt_alphabet.h"
#include "scrambled_config.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;

class TestConfigEncrypt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void alphabetIsAPermutation()
    {
        const QByteArray base64(kBase64Alphabet);
        QByteArray target(kConfigScrambleAlphabet);
        QCOMPARE(target.size(), 64);
        std::sort(target.begin(), target.end());
        QByteArray sorted = base64;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(target, sorted);
    }

    // Fixed vectors keep the written file readable by a core built with the same alphabet.
    void encrypt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("scrambled");
        QTest::newRow("empty stays empty") << QString() << QString();
        QTest::newRow("one byte keeps its padding") << u"a"_s << u"4y=="_s;
        QTest::newRow("ascii") << u"hello"_s << u"f0Uhn0Y="_s;
        QTest::newRow("yaml line") << u"mixed-port: 7892\n"_s << u"nuOTFuyWs0/VkepqXDq7lqp="_s;
        QTest::newRow("non-ascii from utf-8 bytes") << QString::fromUtf8("代理 ✓") << u"7vrL77o0QRcst6=="_s;
    }
    void encrypt()
    {
        QFETCH(QString, text);
        QFETCH(QString, scrambled);
        QCOMPARE(encryptConfig(text), scrambled);
        QCOMPARE(encryptConfigBytes(text.toUtf8()), scrambled.toLatin1());
    }

    void roundTripThroughTheCoreReader_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one byte") << u"x"_s;
        QTest::newRow("profile") << u"proxies:\n  - {name: a, type: ss, server: 127.0.0.1, port: 1}\nrules: []\n"_s;
        QTest::newRow("non-ascii") << QString::fromUtf8("name: \"香港 01 🇭🇰\"\n");
        QString large;
        for (int i = 0; i < 5000; ++i)
            large += u"- DOMAIN-SUFFIX,example%1.com,PROXY\n"_s.arg(i);
        QTest::newRow("large") << large;
    }
    void roundTripThroughTheCoreReader()
    {
        QFETCH(QString, text);
        const QString scrambled = encryptConfig(text);
        for (const QChar c : scrambled)
            QVERIFY(c == u'=' || QByteArray(kBase64Alphabet).contains(char(c.unicode())));
        QVERIFY(scrambled != QString::fromLatin1(text.toUtf8().toBase64()));
        QCOMPARE(standin::decryptConfig(scrambled.toLatin1()), std::optional<QString>(text));
    }
};

KARVO_TEST_MAIN(TestConfigEncrypt)
#include "tst_config_encrypt.moc"
