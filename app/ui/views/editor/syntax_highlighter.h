#pragma once

// Colouring of YAML, JavaScript and JSON in the code editor. Each language is a small line
// scanner that hands out typed spans; the highlighter only paints them with the theme's
// colours. A line's scanner state carries what a line leaves open (a block comment, a
// template string) into the next one.

#include <optional>

#include <QList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include "enum/enum.h"

namespace karvo {

struct ColorScheme;

enum class TokenKind
{
    keyword,
    literal, // true, false, null and the like
    number,
    string,
    comment,
    key, // a mapping key
    property, // a member after "."
    function, // a name being called
    punctuation,
    anchor, // YAML anchors and aliases
    tag, // YAML tags
    directive, // YAML document markers and directives
};

struct Token
{
    int start = 0;
    int length = 0;
    TokenKind kind = TokenKind::keyword;

    bool operator==(const Token&) const = default;
};

// Scanner states a line can end in.
enum class ScanState
{
    plain = 0,
    blockComment = 1,
    templateString = 2,
};

struct LineTokens
{
    QList<Token> tokens;
    ScanState endState = ScanState::plain;
};

LineTokens tokenizeLine(Language language, const QString& line, ScanState startState = ScanState::plain);

// The language a text is coloured in: the kind of the text (JSON, YAML or a script) when that
// kind is switched on, none when it is not; an empty text takes the first one switched on.
std::optional<Language> pickLanguage(const QList<Language>& languages, const QString& text);

// The colours the editor is drawn in: the theme's editor scheme (light whatever the
// application's brightness).
const ColorScheme& editorColorScheme();

// How each kind of span is drawn with the editor's scheme: comments and keywords in the code
// colours of the theme (comments in italics), the other kinds in the scheme's roles.
QTextCharFormat tokenFormat(TokenKind kind, const ColorScheme& scheme);

class SyntaxHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit SyntaxHighlighter(QTextDocument* document, std::optional<Language> language = std::nullopt);

    std::optional<Language> language() const { return _language; }
    void setLanguage(std::optional<Language> language);

protected:
    void highlightBlock(const QString& text) override;

private:
    std::optional<Language> _language;
};

} // namespace karvo
