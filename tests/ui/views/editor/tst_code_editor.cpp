#include <QApplication>
#include <QTest>

#include "test_main.h"
#include "ui/views/editor/code_editor.h"
#include "ui/views/editor/code_folding.h"
#include "ui/views/editor/find_controller.h"
#include "ui/views/editor/selection_menu.h"
#include "ui/views/editor/syntax_highlighter.h"

using namespace Qt::StringLiterals;
using namespace karvo;

Q_DECLARE_METATYPE(Language)
Q_DECLARE_METATYPE(std::optional<Language>)
Q_DECLARE_METATYPE(ScanState)

namespace {

// "kind:text" for each span, so a table row reads like the line it describes.
QStringList spans(Language language, const QString& line, ScanState state = ScanState::plain)
{
    static const char* names[] = { "keyword", "literal", "number", "string", "comment", "key", "property", "function",
        "punctuation", "anchor", "tag", "directive" };
    QStringList out;
    for (const Token& token : tokenizeLine(language, line, state).tokens)
        out << QString::fromLatin1(names[int(token.kind)]) + u':' + line.mid(token.start, token.length);
    return out;
}

} // namespace

class TestCodeEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokens_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("json: key, string, number, literal")
            << Language::json << u"{\"a\": \"x\", \"n\": -1.5e3, \"t\": true}"_s
            << QStringList { u"punctuation:{"_s, u"key:\"a\""_s, u"punctuation::"_s, u"string:\"x\""_s,
                   u"punctuation:,"_s, u"key:\"n\""_s, u"punctuation::"_s, u"number:-1.5e3"_s, u"punctuation:,"_s,
                   u"key:\"t\""_s, u"punctuation::"_s, u"literal:true"_s, u"punctuation:}"_s };
        QTest::newRow("json: escaped quote stays in the string")
            << Language::json << u"\"a\\\"b\""_s << QStringList { u"string:\"a\\\"b\""_s };
        QTest::newRow("js: declaration and call") << Language::javaScript << u"const main = (config) => {"_s
                                                  << QStringList { u"keyword:const"_s, u"function:main"_s };
        QTest::newRow("js: member call, literal, comment")
            << Language::javaScript << u"config.rules.push(null); // add"_s
            << QStringList { u"property:rules"_s, u"function:push"_s, u"literal:null"_s, u"comment:// add"_s };
        QTest::newRow("js: strings and numbers")
            << Language::javaScript << u"let s = 'a//b' + \"c\" + 0x1F;"_s
            << QStringList { u"keyword:let"_s, u"string:'a//b'"_s, u"string:\"c\""_s, u"number:0x1F"_s };
        QTest::newRow("js: object key") << Language::javaScript << u"  return { mode: 'rule' };"_s
                                        << QStringList { u"keyword:return"_s, u"property:mode"_s, u"string:'rule'"_s };
        QTest::newRow("yaml: key and number")
            << Language::yaml << u"mixed-port: 7890"_s
            << QStringList { u"key:mixed-port"_s, u"punctuation::"_s, u"number:7890"_s };
        QTest::newRow("yaml: sequence item, quoted, comment")
            << Language::yaml << u"  - \"DOMAIN,a,DIRECT\" # first"_s
            << QStringList { u"punctuation:-"_s, u"string:\"DOMAIN,a,DIRECT\""_s, u"comment:# first"_s };
        QTest::newRow("yaml: literal, anchor, tag")
            << Language::yaml << u"on: &x !!bool true"_s
            << QStringList { u"key:on"_s, u"punctuation::"_s, u"anchor:&x"_s, u"tag:!!bool"_s, u"literal:true"_s };
        QTest::newRow("yaml: a url is no key")
            << Language::yaml << u"url: http://a.example:80/x"_s << QStringList { u"key:url"_s, u"punctuation::"_s };
        QTest::newRow("yaml: flow mapping")
            << Language::yaml << u"dns: {enable: false}"_s
            << QStringList { u"key:dns"_s, u"punctuation::"_s, u"punctuation:{"_s, u"key:enable"_s, u"punctuation::"_s,
                   u"literal:false"_s, u"punctuation:}"_s };
        QTest::newRow("yaml: document marker") << Language::yaml << u"---"_s << QStringList { u"directive:---"_s };
    }

    void tokens()
    {
        QFETCH(Language, language);
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        QCOMPARE(spans(language, line), expected);
    }

    void javaScriptCarriesOpenRunsAcrossLines()
    {
        const LineTokens open = tokenizeLine(Language::javaScript, u"a = 1; /* note"_s);
        QCOMPARE(open.endState, ScanState::blockComment);
        QCOMPARE(spans(Language::javaScript, u"still */ return 2"_s, ScanState::blockComment),
            (QStringList { u"comment:still */"_s, u"keyword:return"_s, u"number:2"_s }));
        const LineTokens templ = tokenizeLine(Language::javaScript, u"const t = `line"_s);
        QCOMPARE(templ.endState, ScanState::templateString);
        QCOMPARE(
            spans(Language::javaScript, u"end` + x"_s, ScanState::templateString), QStringList { u"string:end`"_s });
    }

    void folding()
    {
        const QStringList js { u"const main = (config) => {"_s, u"  if (x) {"_s, u"    y();"_s, u"  }"_s,
            u"  return '{';"_s, u"}"_s };
        QCOMPARE(foldRanges(Language::javaScript, js), (QList<FoldRange> { { 0, 4 }, { 1, 2 } }));
        const QStringList yaml { u"dns:"_s, u"  enable: true"_s, u"  nameserver:"_s, u"  - 1.1.1.1"_s, u""_s,
            u"rules:"_s, u"- MATCH,DIRECT"_s };
        QCOMPARE(foldRanges(Language::yaml, yaml), (QList<FoldRange> { { 0, 3 }, { 2, 3 }, { 5, 6 } }));

        CodeEditor editor;
        editor.setLanguages({ Language::javaScript });
        editor.setPlainText(js.join(u'\n'));
        editor.refreshFolds();
        QVERIFY(editor.isFoldable(0));
        editor.toggleFold(0);
        QCOMPARE(editor.visibleLineCount(), 2);
        editor.toggleFold(0);
        QCOMPARE(editor.visibleLineCount(), 6);
    }

    void findCountsAndMoves()
    {
        CodeEditor editor;
        editor.setPlainText(u"Rule rule RULE\nrules"_s);
        FindController find(editor.document());
        QCOMPARE(find.resultText(), std::nullopt);
        find.findMode();
        QCOMPARE(find.resultText(), std::nullopt); // nothing to search
        find.setPattern(u"rule"_s);
        QCOMPARE(find.resultText(), std::optional(u"1/4"_s));
        find.setCaseSensitive(true);
        QCOMPARE(find.resultText(), std::optional(u"1/2"_s));
        find.nextMatch();
        QCOMPARE(find.resultText(), std::optional(u"2/2"_s));
        find.nextMatch();
        QCOMPARE(find.resultText(), std::optional(u"1/2"_s));
        find.setRegex(true);
        find.setPattern(u"^R\\w+"_s);
        QCOMPARE(find.matches().size(), 1); // only the start of the text
        find.setPattern(u"(unfinished"_s);
        QCOMPARE(find.resultText(), std::nullopt);
        find.setPattern(u"x*"_s); // matches nothing but empty runs
        QCOMPARE(find.resultText(), std::nullopt);
        find.setRegex(false);
        find.setCaseSensitive(false);
        find.setPattern(u"rule"_s);
        editor.replaceAll(u"rule"_s);
        QCOMPARE(find.resultText(), std::optional(u"1/1"_s));
        find.close();
        QVERIFY(!find.isOpen());
        QVERIFY(!find.hasResult());
    }

    void replaceAllIsOneUndo()
    {
        CodeEditor editor;
        editor.setPlainText(u"before"_s);
        QVERIFY(!editor.document()->isUndoAvailable());
        editor.replaceAll(u"after\ntwo lines"_s);
        QCOMPARE(editor.toPlainText(), u"after\ntwo lines"_s);
        editor.undo();
        QCOMPARE(editor.toPlainText(), u"before"_s);
        QVERIFY(!editor.document()->isUndoAvailable());
        editor.redo();
        QCOMPARE(editor.toPlainText(), u"after\ntwo lines"_s);
    }

    void selectionMenuEntries_data()
    {
        QTest::addColumn<bool>("hasSelection");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QList<SelectionAction>>("entries");
        QTest::newRow("nothing selected") << false << false << QList<SelectionAction> { SelectionAction::paste };
        QTest::newRow("some text") << true << false
                                   << QList<SelectionAction> { SelectionAction::copy, SelectionAction::paste,
                                          SelectionAction::cut, SelectionAction::selectAll };
        QTest::newRow("everything") << true << true
                                    << QList<SelectionAction> { SelectionAction::copy, SelectionAction::paste,
                                           SelectionAction::cut };
    }

    void selectionMenuEntries()
    {
        QFETCH(bool, hasSelection);
        QFETCH(bool, whole);
        QFETCH(QList<SelectionAction>, entries);
        QCOMPARE(karvo::selectionMenuEntries(hasSelection, whole), entries);
    }

    // The text's own kind is coloured only when it is among the languages switched on.
    void pickLanguageAmongThoseOn_data()
    {
        QTest::addColumn<QList<Language>>("languages");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<Language>>("picked");
        const QList<Language> all { Language::yaml, Language::javaScript, Language::json };
        const QList<Language> js { Language::javaScript };
        const QString script = u"const main = (config) => {\n  return config;\n};\n"_s;
        const QString yaml = u"# rules\nmixed-port: 7890\nrules:\n  - MATCH,DIRECT\n"_s;
        const QString json = u"  {\"a\": [1, 2]}"_s;
        QTest::newRow("none on") << QList<Language>() << json << std::optional<Language>();
        QTest::newRow("all, json") << all << json << std::optional(Language::json);
        QTest::newRow("all, yaml") << all << yaml << std::optional(Language::yaml);
        QTest::newRow("all, script") << all << script << std::optional(Language::javaScript);
        QTest::newRow("script only, script") << js << script << std::optional(Language::javaScript);
        QTest::newRow("script only, empty") << js << QString() << std::optional(Language::javaScript);
        QTest::newRow("script only, yaml") << js << yaml << std::optional<Language>();
        QTest::newRow("script only, key line") << js << u"a: 1"_s << std::optional<Language>();
        QTest::newRow("script only, yaml list") << js << u"- one\n- two"_s << std::optional<Language>();
        QTest::newRow("script only, json") << js << json << std::optional<Language>();
        QTest::newRow("script only, json list") << js << u"[1, {\"b\": null}]"_s << std::optional<Language>();
        QTest::newRow("script only, object in a script")
            << js << u"// config\nconst a = { b: 1 };"_s << std::optional(Language::javaScript);
        QTest::newRow("script only, array call")
            << js << u"[1, 2].forEach(print);"_s << std::optional(Language::javaScript);
        QTest::newRow("yaml and json, script")
            << QList<Language> { Language::yaml, Language::json } << script << std::optional<Language>();
    }

    void pickLanguageAmongThoseOn()
    {
        QFETCH(QList<Language>, languages);
        QFETCH(QString, text);
        QFETCH(std::optional<Language>, picked);
        QCOMPARE(pickLanguage(languages, text), picked);
    }

    // The page's editor: a YAML text in a script editor is shown plain, and a script brought in
    // afterwards is coloured again.
    void editorColoursOnlyItsLanguages()
    {
        CodeEditor editor;
        editor.setPlainText(u"mixed-port: 7890\nmode: rule\n"_s);
        editor.setLanguages({ Language::javaScript });
        QCOMPARE(editor.language(), std::nullopt);
        editor.replaceAll(u"const main = (config) => config;"_s);
        QCOMPARE(editor.language(), std::optional(Language::javaScript));
    }
};

KARVO_TEST_GUI_MAIN(TestCodeEditor)
#include "tst_code_editor.moc"
