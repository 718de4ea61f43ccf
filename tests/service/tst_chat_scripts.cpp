// What the chat pages put into vendor pages: literals that survive any value, wrapped bodies,
// and the Crisp page's answer.

#include <QJSEngine>
#include <QTest>

#include "service/chat_scripts.h"
#include "test_main.h"

using namespace Qt::StringLiterals;

namespace karvo::test {

class ChatScriptsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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

    // The answer keeps the order of its fields and of the session data, and hostile values
    // come back intact.
    void crispUploadInfoKeepsOrderAndValues()
    {
        const QString info = chat::crispUploadInfo({ {}, u"id"_s, u"n"_s, u"e"_s, { { u"platform"_s, u"macOS"_s } } });
        QCOMPARE(info, uR"({"webid":"id","name":"n","email":"e","session_data":{"platform":"macOS"}})"_s);

        const QString hostile = u"\"}; window.pwned = 1; ({\"\n"_s + QChar(0x2028);
        const QString answer = chat::crispUploadInfo({ {}, hostile, hostile, hostile, { { u"plan_name"_s, hostile } } });
        QJSEngine engine;
        const QJSValue read = engine.evaluate(u"JSON.parse("_s + chat::jsStringLiteral(answer) + u')');
        QVERIFY2(!read.isError(), qPrintable(read.toString()));
        QCOMPARE(read.property(u"webid"_s).toString(), hostile);
        QCOMPARE(read.property(u"session_data"_s).property(u"plan_name"_s).toString(), hostile);
        QVERIFY(engine.globalObject().property(u"pwned"_s).isUndefined());
    }
};

} // namespace karvo::test

KARVO_TEST_MAIN(karvo::test::ChatScriptsTest)
#include "tst_chat_scripts.moc"
