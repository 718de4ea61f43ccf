#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "l10n/message_lookup.h"
#include "l10n/messages_all.h"
#include "test_main.h"

using namespace Qt::Literals::StringLiterals;

// The catalogs against the texts given word for word for each locale, as extracted into the
// test fixtures: plain texts, and templates as the pieces around their arguments.
class TestCatalogTexts : public QObject
{
    Q_OBJECT

private:
    static QJsonObject readShared(const QString& name)
    {
        QFile file(QStringLiteral(KARVO_CATALOG_EXTRACT_DIR "/") + name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing catalog extract %s", qPrintable(file.fileName()));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Where the extract took a fragment that a rule names (a term the text must contain) for
    // the whole text: the catalog must contain the fragment the rule gives.
    static QString fragmentOnly(const QString& locale, const QString& key)
    {
        static const QHash<QString, QString> fragments {
            { u"ja/onlineCustomerServiceDesc"_s, u"カスタマーサポート"_s },
            { u"ru/keepAliveIntervalDesc"_s, u"TCP"_s },
            { u"ru/overrideDns"_s, u"DNS"_s },
            { u"ru/testUrl"_s, u"URL"_s },
        };
        return fragments.value(locale + u'/' + key);
    }

    // Every difference from the extract, one line each, so a failure lists all of them.
    static QStringList differences(const karvo::MessageLookup& catalog, const QJsonObject& extract)
    {
        QStringList problems;
        const QJsonObject texts = extract.value(u"texts").toObject();
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            const auto actual = catalog.lookup(it.key());
            const QString fragment = fragmentOnly(catalog.localeName(), it.key());
            if (!fragment.isEmpty()) {
                if (!actual.value_or(QString()).contains(fragment))
                    problems << u"%1: catalog \"%2\" lacks \"%3\""_s.arg(
                        it.key(), actual.value_or(u"<missing>"_s), fragment);
                continue;
            }
            if (actual != it.value().toString())
                problems << u"%1: catalog \"%2\", given \"%3\""_s.arg(
                    it.key(), actual.value_or(u"<missing>"_s), it.value().toString());
        }
        // Markers stand in for the arguments, in the order the accessor takes them.
        const QStringList markers { u"\u27e8A\u27e9"_s, u"\u27e8B\u27e9"_s };
        const QJsonObject templates = extract.value(u"templates").toObject();
        for (auto it = templates.begin(); it != templates.end(); ++it) {
            const QJsonObject pieces = it.value().toObject();
            const karvo::Message* message = catalog.find(it.key());
            if (!message) {
                problems << it.key() + u": missing"_s;
                continue;
            }
            QString expected = pieces.value(u"before").toString() + markers.at(0);
            if (message->argumentCount() > 1)
                expected += pieces.value(u"between").toString() + markers.at(1);
            expected += pieces.value(u"after").toString();
            const QString actual = message->apply(markers).value_or(u"<not applicable>"_s);
            if (actual != expected)
                problems << u"%1: catalog \"%2\", given \"%3\""_s.arg(it.key(), actual, expected);
        }
        return problems;
    }

private Q_SLOTS:
    // Every given key is there, parametric exactly where given; the catalogs may hold more keys
    // (texts the code shows beyond the given ones).
    void englishHasTheGivenKeys()
    {
        const QJsonObject keys = readShared(u"keys.json"_s);
        QStringList parametric;
        for (const QJsonValue& key : keys.value(u"parametric").toArray())
            parametric << key.toString();

        const karvo::MessageLookup* en = karvo::findExact(u"en"_s);
        QVERIFY(en);
        QStringList problems;
        for (const QJsonValue& value : keys.value(u"keys").toArray()) {
            const QString key = value.toString();
            const karvo::Message* message = en->find(key);
            if (!message)
                problems << key + u": missing"_s;
            else if ((message->argumentCount() > 0) != parametric.contains(key))
                problems << key + (parametric.contains(key) ? u": takes no argument"_s : u": takes arguments"_s);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void verbatimTexts_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char* locale : { "en", "ja", "ko", "ru", "vi", "zh_CN", "zh_TW" })
            QTest::newRow(locale) << QString::fromLatin1(locale);
    }

    void verbatimTexts()
    {
        QFETCH(QString, locale);
        const karvo::MessageLookup* catalog = karvo::findExact(locale);
        QVERIFY2(catalog, "no catalog compiled in for this locale");
        const QJsonObject extract = readShared(locale + u".json"_s);
        QVERIFY(!extract.isEmpty());

        const QStringList problems = differences(*catalog, extract);
        QVERIFY2(problems.isEmpty(), qPrintable(u"%1 texts differ:\n"_s.arg(problems.size()) + problems.join(u'\n')));
    }
};

KARVO_TEST_MAIN(TestCatalogTexts)
#include "tst_catalog_texts.moc"
