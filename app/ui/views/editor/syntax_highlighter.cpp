#include "ui/views/editor/syntax_highlighter.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

#include "ui/theme/fixed_colors.h"
#include "ui/theme/theme.h"
#include "ui/widgets/color_ext.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'$';
}

bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The end of a quoted run that starts at `from` (on the quote), past the closing quote; -1
// when the line ends first. Backslash escapes unless `doubledQuoteEscapes` (YAML's '').
int quotedEnd(const QString& line, int from, QChar quote, bool backslashEscapes = true)
{
    for (int i = from + 1; i < line.size(); ++i) {
        if (backslashEscapes && line[i] == u'\\') {
            ++i;
            continue;
        }
        if (line[i] == quote) {
            if (!backslashEscapes && i + 1 < line.size() && line[i + 1] == quote) {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return -1;
}

int skipSpaces(const QString& line, int i)
{
    while (i < line.size() && line[i].isSpace())
        ++i;
    return i;
}

// ---- JSON --------------------------------------------------------------------------------

LineTokens scanJson(const QString& line)
{
    static const QRegularExpression number(u"\\G-?\\d+(\\.\\d+)?([eE][+-]?\\d+)?"_s);
    LineTokens out;
    int i = 0;
    while (i < line.size()) {
        const QChar c = line[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'"') {
            const int end = quotedEnd(line, i, u'"');
            const int stop = end < 0 ? int(line.size()) : end;
            const int after = skipSpaces(line, stop);
            const bool isKey = after < line.size() && line[after] == u':';
            out.tokens.append({ i, stop - i, isKey ? TokenKind::key : TokenKind::string });
            i = stop;
        } else if (c.isDigit() || (c == u'-' && i + 1 < line.size() && line[i + 1].isDigit())) {
            const auto match = number.match(line, i);
            const int length = match.hasMatch() ? int(match.capturedLength()) : 1;
            out.tokens.append({ i, length, TokenKind::number });
            i += length;
        } else if (c.isLetter()) {
            int end = i;
            while (end < line.size() && line[end].isLetter())
                ++end;
            const QStringView word = QStringView(line).mid(i, end - i);
            if (word == u"true" || word == u"false" || word == u"null")
                out.tokens.append({ i, end - i, TokenKind::literal });
            i = end;
        } else if (QStringView(u"{}[],:").contains(c)) {
            out.tokens.append({ i, 1, TokenKind::punctuation });
            ++i;
        } else {
            ++i;
        }
    }
    return out;
}

// ---- JavaScript --------------------------------------------------------------------------

const QSet<QString>& jsKeywords()
{
    static const QSet<QString> words { u"async"_s, u"await"_s, u"break"_s, u"case"_s, u"catch"_s, u"class"_s,
        u"const"_s, u"continue"_s, u"debugger"_s, u"default"_s, u"delete"_s, u"do"_s, u"else"_s, u"export"_s,
        u"extends"_s, u"finally"_s, u"for"_s, u"from"_s, u"function"_s, u"if"_s, u"import"_s, u"in"_s, u"instanceof"_s,
        u"let"_s, u"new"_s, u"of"_s, u"return"_s, u"static"_s, u"super"_s, u"switch"_s, u"this"_s, u"throw"_s, u"try"_s,
        u"typeof"_s, u"var"_s, u"void"_s, u"while"_s, u"with"_s, u"yield"_s };
    return words;
}

const QSet<QString>& jsLiterals()
{
    static const QSet<QString> words { u"true"_s, u"false"_s, u"null"_s, u"undefined"_s, u"NaN"_s, u"Infinity"_s };
    return words;
}

LineTokens scanJavaScript(const QString& line, ScanState state)
{
    static const QRegularExpression number(
        u"\\G(0[xX][0-9a-fA-F_]+|0[bB][01_]+|0[oO][0-7_]+|(\\d[\\d_]*)?\\.?\\d[\\d_]*([eE][+-]?\\d+)?n?)"_s);
    LineTokens out;
    int i = 0;
    if (state == ScanState::blockComment) {
        const int end = int(line.indexOf(u"*/"_s));
        if (end < 0) {
            if (!line.isEmpty())
                out.tokens.append({ 0, int(line.size()), TokenKind::comment });
            out.endState = ScanState::blockComment;
            return out;
        }
        out.tokens.append({ 0, end + 2, TokenKind::comment });
        i = end + 2;
    } else if (state == ScanState::templateString) {
        const int end = quotedEnd(line, -1, u'`');
        if (end < 0) {
            if (!line.isEmpty())
                out.tokens.append({ 0, int(line.size()), TokenKind::string });
            out.endState = ScanState::templateString;
            return out;
        }
        out.tokens.append({ 0, end, TokenKind::string });
        i = end;
    }
    QChar previous; // the last character that was not a blank
    while (i < line.size()) {
        const QChar c = line[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'/' && i + 1 < line.size() && line[i + 1] == u'/') {
            out.tokens.append({ i, int(line.size()) - i, TokenKind::comment });
            break;
        }
        if (c == u'/' && i + 1 < line.size() && line[i + 1] == u'*') {
            const int end = int(line.indexOf(u"*/"_s, i + 2));
            if (end < 0) {
                out.tokens.append({ i, int(line.size()) - i, TokenKind::comment });
                out.endState = ScanState::blockComment;
                break;
            }
            out.tokens.append({ i, end + 2 - i, TokenKind::comment });
            i = end + 2;
            previous = u'/';
            continue;
        }
        if (c == u'"' || c == u'\'') {
            const int end = quotedEnd(line, i, c);
            const int stop = end < 0 ? int(line.size()) : end;
            out.tokens.append({ i, stop - i, TokenKind::string });
            i = stop;
            previous = c;
            continue;
        }
        if (c == u'`') {
            const int end = quotedEnd(line, i, u'`');
            if (end < 0) {
                out.tokens.append({ i, int(line.size()) - i, TokenKind::string });
                out.endState = ScanState::templateString;
                break;
            }
            out.tokens.append({ i, end - i, TokenKind::string });
            i = end;
            previous = c;
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < line.size() && line[i + 1].isDigit())) {
            const auto match = number.match(line, i);
            const int length = match.hasMatch() && match.capturedLength() > 0 ? int(match.capturedLength()) : 1;
            out.tokens.append({ i, length, TokenKind::number });
            i += length;
            previous = u'0';
            continue;
        }
        if (isIdentStart(c)) {
            int end = i + 1;
            while (end < line.size() && isIdentPart(line[end]))
                ++end;
            const QString word = line.mid(i, end - i);
            const int next = skipSpaces(line, end);
            const QChar following = next < line.size() ? line[next] : QChar();
            if (previous == u'.') {
                out.tokens.append({ i, end - i, following == u'(' ? TokenKind::function : TokenKind::property });
            } else if (jsKeywords().contains(word)) {
                out.tokens.append({ i, end - i, TokenKind::keyword });
            } else if (jsLiterals().contains(word)) {
                out.tokens.append({ i, end - i, TokenKind::literal });
            } else if (following == u'(' || (following == u'=' && line.indexOf(u"=>"_s, next) > next)) {
                // A call, or a name bound to an arrow function.
                out.tokens.append({ i, end - i, TokenKind::function });
            } else if (following == u':' && (next + 1 >= line.size() || line[next + 1] != u':')) {
                out.tokens.append({ i, end - i, TokenKind::property });
            }
            i = end;
            previous = u'a';
            continue;
        }
        previous = c;
        ++i;
    }
    return out;
}

// ---- YAML --------------------------------------------------------------------------------

const QSet<QString>& yamlLiterals()
{
    static const QSet<QString> words { u"true"_s, u"false"_s, u"True"_s, u"False"_s, u"TRUE"_s, u"FALSE"_s, u"yes"_s,
        u"no"_s, u"Yes"_s, u"No"_s, u"on"_s, u"off"_s, u"null"_s, u"Null"_s, u"NULL"_s, u"~"_s };
    return words;
}

bool isYamlNumber(const QString& text)
{
    static const QRegularExpression number(
        u"^([-+]?(\\d[\\d_]*)?\\.?\\d[\\d_]*([eE][-+]?\\d+)?|0x[0-9a-fA-F_]+|0o[0-7_]+|[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN))$"_s);
    return number.match(text).hasMatch();
}

// Whether a ":" at `i` ends a key: followed by a blank or the end of the line (or, inside a
// flow collection, a flow indicator).
bool isKeyColon(const QString& line, int i, bool inFlow)
{
    if (i >= line.size() || line[i] != u':')
        return false;
    if (i + 1 >= line.size() || line[i + 1].isSpace())
        return true;
    return inFlow && QStringView(u",]}").contains(line[i + 1]);
}

LineTokens scanYaml(const QString& line)
{
    LineTokens out;
    const int indent = skipSpaces(line, 0);
    if (indent == 0 && (line.startsWith(u"---"_s) || line.startsWith(u"..."_s) || line.startsWith(u'%'))) {
        const int end = line.startsWith(u'%') ? int(line.size()) : 3;
        out.tokens.append({ 0, end, TokenKind::directive });
        if (end == int(line.size()))
            return out;
    }
    int flow = 0;
    bool atNodeStart = true; // nothing but blanks and sequence dashes so far on this node
    int i = indent;
    while (i < line.size()) {
        const QChar c = line[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'#' && (i == 0 || line[i - 1].isSpace())) {
            out.tokens.append({ i, int(line.size()) - i, TokenKind::comment });
            break;
        }
        if (c == u'-' && atNodeStart && (i + 1 >= line.size() || line[i + 1].isSpace())) {
            out.tokens.append({ i, 1, TokenKind::punctuation });
            ++i;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            const int end = quotedEnd(line, i, c, c == u'"');
            const int stop = end < 0 ? int(line.size()) : end;
            const int after = skipSpaces(line, stop);
            const bool isKey = isKeyColon(line, after, flow > 0);
            out.tokens.append({ i, stop - i, isKey ? TokenKind::key : TokenKind::string });
            i = stop;
            atNodeStart = false;
            continue;
        }
        if (c == u'&' || c == u'*' || c == u'!') {
            int end = i + 1;
            while (end < line.size() && !line[end].isSpace() && !QStringView(u",[]{}").contains(line[end]))
                ++end;
            out.tokens.append({ i, end - i, c == u'!' ? TokenKind::tag : TokenKind::anchor });
            i = end;
            continue;
        }
        if (QStringView(u"{}[],").contains(c)) {
            if (c == u'{' || c == u'[')
                ++flow;
            else if ((c == u'}' || c == u']') && flow > 0)
                --flow;
            out.tokens.append({ i, 1, TokenKind::punctuation });
            ++i;
            atNodeStart = c != u',' ? c != u'}' && c != u']' : true;
            continue;
        }
        if (c == u':' && isKeyColon(line, i, flow > 0)) {
            out.tokens.append({ i, 1, TokenKind::punctuation });
            ++i;
            atNodeStart = true;
            continue;
        }
        if ((c == u'|' || c == u'>') && !atNodeStart) {
            out.tokens.append({ i, int(line.size()) - i, TokenKind::punctuation });
            break;
        }
        // A plain scalar: up to ": ", " #", or a flow indicator inside a flow collection.
        int end = i;
        while (end < line.size()) {
            const QChar e = line[end];
            if (isKeyColon(line, end, flow > 0))
                break;
            if (e == u'#' && line[end - 1].isSpace())
                break;
            if (flow > 0 && QStringView(u",[]{}").contains(e))
                break;
            ++end;
        }
        int trimmedEnd = end;
        while (trimmedEnd > i && line[trimmedEnd - 1].isSpace())
            --trimmedEnd;
        const QString scalar = line.mid(i, trimmedEnd - i);
        if (isKeyColon(line, end, flow > 0))
            out.tokens.append({ i, trimmedEnd - i, TokenKind::key });
        else if (yamlLiterals().contains(scalar))
            out.tokens.append({ i, trimmedEnd - i, TokenKind::literal });
        else if (isYamlNumber(scalar))
            out.tokens.append({ i, trimmedEnd - i, TokenKind::number });
        i = end;
        atNodeStart = false;
    }
    return out;
}

} // namespace

LineTokens tokenizeLine(Language language, const QString& line, ScanState startState)
{
    switch (language) {
    case Language::json:
        return scanJson(line);
    case Language::javaScript:
        return scanJavaScript(line, startState);
    case Language::yaml:
        return scanYaml(line);
    }
    return {};
}

namespace {

// What kind of text this is, whatever is switched on; none for an empty one.
std::optional<Language> textKind(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QChar first = trimmed.front();
    if (first == u'{' || first == u'[') {
        QJsonParseError error {};
        QJsonDocument::fromJson(trimmed.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError)
            return Language::json;
        // A document being written: an object that opens with a key, or closes at once.
        const QString rest = trimmed.mid(1).trimmed();
        if (first == u'{' && (rest.startsWith(u'"') || rest.startsWith(u'}')))
            return Language::json;
    }
    // YAML names a key or an entry on its first line that is not a comment or a marker; a script
    // does not (a declaration, a call, a comment of its own).
    static const QRegularExpression yamlLine(
        uR"(^(-(\s|$)|[^\s:=(){};,/'"`]+:(\s|$)|"[^"]*"\s*:(\s|$)|'[^']*'\s*:(\s|$)))"_s);
    for (const QString& line : text.split(u'\n')) {
        const QString content = line.trimmed();
        if (content.isEmpty() || content.startsWith(u'#') || content.startsWith(u"---"_s) || content.startsWith(u'%'))
            continue;
        return yamlLine.match(content).hasMatch() ? Language::yaml : Language::javaScript;
    }
    // Comments and markers only: YAML's.
    return Language::yaml;
}

} // namespace

std::optional<Language> pickLanguage(const QList<Language>& languages, const QString& text)
{
    if (languages.isEmpty())
        return std::nullopt;
    const std::optional<Language> kind = textKind(text);
    if (!kind)
        return languages.first();
    // A kind that is not switched on is shown plain, not in another language's colours.
    return languages.contains(*kind) ? kind : std::nullopt;
}

const ColorScheme& editorColorScheme()
{
    return theme().editorScheme();
}

QTextCharFormat tokenFormat(TokenKind kind, const ColorScheme& s)
{
    QTextCharFormat format;
    switch (kind) {
    case TokenKind::keyword:
        format.setForeground(fixedColors::codeKeyword);
        break;
    case TokenKind::literal:
    case TokenKind::number:
        format.setForeground(s.error);
        break;
    case TokenKind::string:
        format.setForeground(s.secondary);
        break;
    case TokenKind::comment:
        format.setForeground(fixedColors::codeComment);
        format.setFontItalic(true);
        break;
    case TokenKind::key:
    case TokenKind::property:
        format.setForeground(s.primary);
        break;
    case TokenKind::function:
        format.setForeground(s.primary);
        format.setFontWeight(QFont::DemiBold);
        break;
    case TokenKind::punctuation:
        format.setForeground(s.onSurfaceVariant);
        break;
    case TokenKind::anchor:
    case TokenKind::tag:
    case TokenKind::directive:
        format.setForeground(s.tertiary);
        break;
    }
    return format;
}

SyntaxHighlighter::SyntaxHighlighter(QTextDocument* document, std::optional<Language> language)
    : QSyntaxHighlighter(document)
    , _language(language)
{
    connect(&theme(), &Theme::changed, this, &QSyntaxHighlighter::rehighlight);
}

void SyntaxHighlighter::setLanguage(std::optional<Language> language)
{
    if (language == _language)
        return;
    _language = language;
    rehighlight();
}

void SyntaxHighlighter::highlightBlock(const QString& text)
{
    if (!_language) {
        setCurrentBlockState(0);
        return;
    }
    const int previous = previousBlockState();
    const LineTokens line = tokenizeLine(*_language, text, previous < 0 ? ScanState::plain : ScanState(previous));
    const ColorScheme& scheme = editorColorScheme();
    for (const Token& token : line.tokens)
        setFormat(token.start, token.length, tokenFormat(token.kind, scheme));
    setCurrentBlockState(int(line.endState));
}

} // namespace karvo

#include "moc_syntax_highlighter.cpp"
