#include "ui/views/editor/code_folding.h"

#include <map>

#include "ui/views/editor/syntax_highlighter.h"

namespace karvo {

namespace {

void keepWidest(std::map<int, int>& ranges, int start, int end)
{
    if (end <= start)
        return;
    auto [it, inserted] = ranges.emplace(start, end);
    if (!inserted && it->second < end)
        it->second = end;
}

// Brackets outside strings and comments; JSON's and JavaScript's scanners tell which is which.
std::map<int, int> bracketRanges(std::optional<Language> language, const QStringList& lines)
{
    std::map<int, int> ranges;
    QList<std::pair<QChar, int>> open;
    ScanState state = ScanState::plain;
    for (int lineNumber = 0; lineNumber < lines.size(); ++lineNumber) {
        const QString& line = lines[lineNumber];
        QList<bool> skipped(line.size(), false);
        if (language) {
            const LineTokens tokens = tokenizeLine(*language, line, state);
            state = tokens.endState;
            for (const Token& token : tokens.tokens) {
                if (token.kind != TokenKind::string && token.kind != TokenKind::comment && token.kind != TokenKind::key)
                    continue;
                for (int i = token.start; i < token.start + token.length && i < line.size(); ++i)
                    skipped[i] = true;
            }
        }
        for (int i = 0; i < line.size(); ++i) {
            if (skipped[i])
                continue;
            const QChar c = line[i];
            if (c == u'{' || c == u'[' || c == u'(') {
                open.append({ c, lineNumber });
            } else if (c == u'}' || c == u']' || c == u')') {
                const QChar opening = c == u'}' ? u'{' : c == u']' ? u'[' : u'(';
                // An unmatched closer is ignored; a mismatched one closes up to its partner.
                for (qsizetype k = open.size() - 1; k >= 0; --k) {
                    if (open[k].first != opening)
                        continue;
                    keepWidest(ranges, open[k].second, lineNumber - 1);
                    open.resize(k);
                    break;
                }
            }
        }
    }
    return ranges;
}

int indentOf(const QString& line)
{
    int i = 0;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
        ++i;
    return i;
}

bool isBlankOrComment(const QString& line)
{
    const QString trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(u'#');
}

// A line folds what follows it while that is indented deeper; a key may also own a sequence
// written at its own indentation ("key:" then "- item" lines).
std::map<int, int> indentRanges(const QStringList& lines)
{
    std::map<int, int> ranges;
    for (int i = 0; i < lines.size(); ++i) {
        if (isBlankOrComment(lines[i]))
            continue;
        const int indent = indentOf(lines[i]);
        const bool ownsSequence = lines[i].trimmed().endsWith(u':');
        int last = i;
        for (int j = i + 1; j < lines.size(); ++j) {
            if (isBlankOrComment(lines[j]))
                continue;
            const int inner = indentOf(lines[j]);
            const bool sequenceItem = ownsSequence && inner == indent && lines[j].mid(inner).startsWith(u'-')
                && !lines[i].mid(indent).startsWith(u'-');
            if (inner <= indent && !sequenceItem)
                break;
            last = j;
        }
        keepWidest(ranges, i, last);
    }
    return ranges;
}

} // namespace

QList<FoldRange> foldRanges(std::optional<Language> language, const QStringList& lines)
{
    const std::map<int, int> ranges = language == Language::yaml ? indentRanges(lines) : bracketRanges(language, lines);
    QList<FoldRange> out;
    for (const auto& [start, end] : ranges)
        out.append({ start, end });
    return out;
}

} // namespace karvo
