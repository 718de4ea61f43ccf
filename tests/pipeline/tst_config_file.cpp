#include <array>

#include <QFile>
#include <QTest>

#include "common/yaml.h"
#include "common/yaml_reader.h"
#include "pipeline/config_encrypt.h"
#include "pipeline/config_encrypt_alphabet.h"
#include "pipeline/real_profile.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using json::Json;

namespace {

// What the core does when it reads "config.yaml": the inverse substitution, then Base64.
QString unscramble(const QString& text)
{
    std::array<char, 256> inverse {};
    for (int i = 0; i < 256; ++i)
        inverse[size_t(i)] = char(i);
    for (int i = 0; i < 64; ++i)
        inverse[static_cast<unsigned char>(kConfigScrambleAlphabet[i])] = kBase64Alphabet[i];
    QByteArray bytes = text.toLatin1();
    for (char& c : bytes)
        c = inverse[static_cast<unsigned char>(c)];
    return QString::fromUtf8(QByteArray::fromBase64(bytes, QByteArray::AbortOnBase64DecodingErrors));
}

QStringList topKeysOf(const Json& map)
{
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

} // namespace

class ConfigFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scrambles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one byte") << u"a"_s;
        QTest::newRow("two bytes") << u"ab"_s;
        QTest::newRow("non-ascii") << u"名称: \"香港 01\" ✓ 🚀\n"_s;
        QTest::newRow("yaml") << u"mode: \"rule\"\nrules:\n  - \"MATCH,DIRECT\"\n"_s;
    }

    void scrambles()
    {
        QFETCH(QString, text);
        const QString scrambled = encryptConfig(text);
        const QByteArray base64 = text.toUtf8().toBase64();
        QCOMPARE(scrambled.size(), base64.size());
        QVERIFY(scrambled != QString::fromLatin1(base64));
        const QString alphabet = QString::fromLatin1(kBase64Alphabet);
        for (qsizetype i = 0; i < scrambled.size(); ++i) {
            // Padding stays where Base64 put it; everything else is a Base64 character.
            QCOMPARE(scrambled[i] == u'=', base64[i] == '=');
            QVERIFY(scrambled[i] == u'=' || alphabet.contains(scrambled[i]));
        }
        QCOMPARE(unscramble(scrambled), text);
    }

    void emptyTextStaysEmpty()
    {
        QCOMPARE(encryptConfig(QString()), QString());
        QCOMPARE(encryptConfig(u""_s), u""_s);
        QVERIFY(encryptConfig(u"a"_s).endsWith(u"=="_s));
        QCOMPARE(encryptConfig(u"a"_s).size(), 4);
    }

    // A profile with awkward keys, names and multi-line texts goes through the builder, the
    // writer and the scrambler, and the core reads back exactly the final configuration.
    void coreReadsTheFinalConfiguration()
    {
        QFile file(QFINDTESTDATA("fixtures/awkward_profile.yaml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        MakeRealProfileState state;
        state.profilesPath = u"/home/u/profiles"_s;
        state.profileId = 3;
        state.rawConfig = parseYaml(file.readAll());
        state.addedRules = { Rule { 1, u"DOMAIN,corp.example,match"_s, std::nullopt } };
        state.defaultUA = u"ua"_s;
        const Json config = makeRealProfile(state).config;

        const QString written = encryptConfig(QString::fromStdString(yaml().encode(config)));
        const Json read = parseYaml(unscramble(written).toStdString());
        QVERIFY2(read == config, read.dump().c_str());
        QCOMPARE(topKeysOf(read).first(), u"mixed-port"_s);
        QCOMPARE(topKeysOf(read).last(), u"rules"_s);
        QVERIFY(read["rules"][0] == Json("DOMAIN,corp.example,Auto"));
        QVERIFY(read["script"]["code"].get<std::string>().ends_with("return \"Auto\"\n"));
        QVERIFY(read["yes"] == Json("no"));
    }
};

KARVO_TEST_MAIN(ConfigFileTest)
#include "tst_config_file.moc"
