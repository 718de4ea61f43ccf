#include "ui/pages/kit/notice_bounds.h"

#include <algorithm>
#include <vector>

#include <QStringView>

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isNameChar(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

bool isOneOf(QStringView name, std::initializer_list<QStringView> names)
{
    return std::any_of(
        names.begin(), names.end(), [&](QStringView n) { return name.compare(n, Qt::CaseInsensitive) == 0; });
}

// Elements that never hold others, or that the next of their kind closes: they add no depth.
bool addsNoDepth(QStringView name)
{
    return isOneOf(name,
        { u"area", u"base", u"br", u"col", u"embed", u"hr", u"img", u"input", u"link", u"meta", u"param", u"source",
            u"track", u"wbr", u"p", u"li", u"dt", u"dd", u"tr", u"td", u"th", u"option", u"thead", u"tbody", u"tfoot",
            u"colgroup" });
}

// The whole number after `name=` in a tag's attributes (quoted or not); 1 when there is none.
// Large values stay large: Qt takes a span of up to 20,480.
qint64 spanAttribute(QStringView tag, QStringView name)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = tag.indexOf(name, from, Qt::CaseInsensitive);
        if (at < 0)
            return 1;
        from = at + name.size();
        qsizetype i = from;
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size() || tag[i] != u'=')
            continue;
        ++i;
        while (i < tag.size() && (tag[i].isSpace() || tag[i] == u'"' || tag[i] == u'\''))
            ++i;
        qint64 value = 0;
        while (i < tag.size() && tag[i] >= u'0' && tag[i] <= u'9') {
            value = std::min<qint64>(value * 10 + (tag[i].unicode() - u'0'), 1'000'000);
            ++i;
        }
        return std::max<qint64>(value, 1);
    }
}

// One table as its tags come: the grid it makes is its rows (and the longest span down) times
// its widest row.
struct TableGrid
{
    qint64 rows = 0;
    qint64 width = 0;
    qint64 widest = 0;
    qint64 tallestSpan = 1;

    qint64 cells() const { return (std::max<qint64>(rows, 1) + tallestSpan - 1) * widest; }
};

// What the HTML in a text asks of the renderer.
struct HtmlCost
{
    qint64 elements = 0;
    int depth = 0;
    int deepest = 0;
    qint64 tableCells = 0;
    std::vector<TableGrid> tables;

    void closeTable()
    {
        if (tables.empty())
            return;
        tableCells += tables.back().cells();
        tables.pop_back();
    }

    void openTag(QStringView name, QStringView tag, bool selfClosing)
    {
        ++elements;
        if (name.compare(u"table", Qt::CaseInsensitive) == 0) {
            tables.emplace_back();
        } else if (name.compare(u"tr", Qt::CaseInsensitive) == 0) {
            if (tables.empty())
                tables.emplace_back();
            ++tables.back().rows;
            tables.back().width = 0;
        } else if (isOneOf(name, { u"td", u"th" })) {
            if (tables.empty())
                tables.emplace_back();
            TableGrid& table = tables.back();
            table.width += spanAttribute(tag, u"colspan");
            table.widest = std::max(table.widest, table.width);
            table.tallestSpan = std::max(table.tallestSpan, spanAttribute(tag, u"rowspan"));
        }
        if (!selfClosing && !addsNoDepth(name)) {
            ++depth;
            deepest = std::max(deepest, depth);
        }
    }

    void closeTag(QStringView name)
    {
        if (name.compare(u"table", Qt::CaseInsensitive) == 0)
            closeTable();
        if (!addsNoDepth(name))
            depth = std::max(0, depth - 1);
    }

    qint64 allTableCells()
    {
        while (!tables.empty())
            closeTable();
        return tableCells;
    }
};

HtmlCost htmlCost(QStringView text)
{
    HtmlCost cost;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const qsizetype open = text.indexOf(u'<', i);
        if (open < 0 || open + 1 >= size)
            break;
        const QChar next = text[open + 1];
        if (text.mid(open, 4) == u"<!--") {
            const qsizetype end = text.indexOf(u"-->", open + 4);
            i = end < 0 ? size : end + 3;
            continue;
        }
        const bool closing = next == u'/';
        const qsizetype nameStart = open + (closing ? 2 : 1);
        if (nameStart >= size || !isAsciiLetter(text[nameStart])) {
            i = open + 1;
            continue;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < size && isNameChar(text[nameEnd]))
            ++nameEnd;
        const qsizetype end = text.indexOf(u'>', nameEnd);
        const qsizetype tagEnd = end < 0 ? size : end;
        const QStringView name = text.mid(nameStart, nameEnd - nameStart);
        const QStringView tag = text.mid(nameEnd, tagEnd - nameEnd);
        if (closing)
            cost.closeTag(name);
        else
            cost.openTag(name, tag, tag.endsWith(u'/'));
        i = tagEnd + 1;
    }
    return cost;
}

// The nesting of a Markdown line's quotation and list markers, and of its indent.
int markdownDepth(QStringView line)
{
    int depth = 0;
    qsizetype spaces = 0;
    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line[i];
        if (c == u' ') {
            ++spaces;
            ++i;
        } else if (c == u'\t') {
            spaces += 4;
            ++i;
        } else if (c == u'>') {
            ++depth;
            ++i;
        } else if ((c == u'-' || c == u'*' || c == u'+') && i + 1 < line.size() && line[i + 1] == u' ') {
            ++depth;
            i += 2;
        } else if (c >= u'0' && c <= u'9') {
            qsizetype j = i;
            while (j < line.size() && line[j] >= u'0' && line[j] <= u'9')
                ++j;
            if (j + 1 < line.size() && (line[j] == u'.' || line[j] == u')') && line[j + 1] == u' ') {
                ++depth;
                i = j + 2;
            } else {
                break;
            }
        } else {
            break;
        }
    }
    return depth + int(std::min<qsizetype>(spaces / 2, 1'000'000));
}

// The grid of a Markdown text's pipe tables: each run of lines holding "|" as many rows, as
// wide as its line with the most.
qint64 markdownTableCells(QStringView text, int& deepest)
{
    qint64 cells = 0;
    qint64 runLines = 0;
    qint64 runWidest = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.mid(start, end - start);
        deepest = std::max(deepest, markdownDepth(line));
        const qint64 pipes = line.count(u'|');
        if (pipes > 0) {
            ++runLines;
            runWidest = std::max(runWidest, pipes + 1);
        } else {
            cells += runLines * runWidest;
            runLines = runWidest = 0;
        }
        start = end + 1;
    }
    return cells + runLines * runWidest;
}

bool withinLimits(const NoticeBody& body, const NoticeLimits& limits)
{
    if (body.text.size() > limits.characters)
        return false;
    HtmlCost cost = htmlCost(body.text);
    qint64 cells = cost.allTableCells();
    int deepest = cost.deepest;
    if (body.markdown)
        cells += markdownTableCells(body.text, deepest);
    return cost.elements <= limits.elements && deepest <= limits.depth && cells <= limits.tableCells;
}

QString decodedEntity(QStringView entity)
{
    static const std::pair<QStringView, QStringView> entities[] = { { u"amp", u"&" }, { u"lt", u"<" }, { u"gt", u">" },
        { u"quot", u"\"" }, { u"#39", u"'" }, { u"apos", u"'" }, { u"nbsp", u" " } };
    for (const auto& [name, text] : entities) {
        if (entity == name)
            return text.toString();
    }
    return QString();
}

} // namespace

QString htmlPlainText(const QString& html, qsizetype limit)
{
    QString out;
    out.reserve(std::min(html.size(), limit));
    const qsizetype size = html.size();
    qsizetype i = 0;
    const auto newline = [&out] {
        if (!out.isEmpty() && !out.endsWith(u"\n\n"_s))
            out += u'\n';
    };
    while (i < size && out.size() < limit) {
        const QChar c = html[i];
        if (c == u'<' && i + 1 < size && (isAsciiLetter(html[i + 1]) || html[i + 1] == u'/' || html[i + 1] == u'!')) {
            const qsizetype end = html.indexOf(u'>', i);
            if (end < 0)
                break;
            const bool closing = html[i + 1] == u'/';
            qsizetype nameEnd = i + (closing ? 2 : 1);
            while (nameEnd < end && isNameChar(html[nameEnd]))
                ++nameEnd;
            const QStringView name = QStringView(html).mid(i + (closing ? 2 : 1), nameEnd - i - (closing ? 2 : 1));
            i = end + 1;
            if (!closing && isOneOf(name, { u"style", u"script" })) {
                const qsizetype close = html.indexOf(u"</"_s + name.toString(), i, Qt::CaseInsensitive);
                i = close < 0 ? size : close;
            } else if (isOneOf(name,
                           { u"p", u"div", u"br", u"li", u"tr", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"pre",
                               u"blockquote", u"table", u"ul", u"ol", u"hr" })) {
                newline();
            } else if (isOneOf(name, { u"td", u"th" })) {
                if (!out.isEmpty() && !out.back().isSpace())
                    out += u' ';
            }
            continue;
        }
        if (c == u'&') {
            const qsizetype semicolon = html.indexOf(u';', i);
            if (semicolon > i && semicolon - i <= 6) {
                const QString text = decodedEntity(QStringView(html).mid(i + 1, semicolon - i - 1));
                if (!text.isEmpty()) {
                    out += text;
                    i = semicolon + 1;
                    continue;
                }
            }
        }
        if (c == u'\n' || c == u'\r') {
            if (!out.isEmpty() && !out.back().isSpace())
                out += u' ';
        } else {
            out += c;
        }
        ++i;
    }
    return out.left(limit).trimmed();
}

BoundedNoticeBody boundedNoticeBody(const NoticeBody& body, const NoticeLimits& limits)
{
    if (withinLimits(body, limits))
        return { body, false };
    // Markdown reads as it is written; HTML without its tags.
    QString plain = body.markdown ? body.text.left(limits.plainCharacters).trimmed()
                                  : htmlPlainText(body.text.left(limits.characters), limits.plainCharacters);
    return { NoticeBody { std::move(plain), false }, true };
}

} // namespace karvo
