#include "ui/pages/kit/notice_text.h"

#include <array>

#include <QDateTime>
#include <QRegularExpression>

#include "ui/pages/kit/notice_bounds.h"
#include "ui/pages/kit/page_format.h"

using namespace Qt::StringLiterals;

namespace karvo {

QString normalizedLineEnds(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    text.replace(QChar(0x2028), u'\n');
    text.replace(QChar(0x2029), u'\n');
    return text;
}

namespace {

// "\[.*?\]\(.*?\)" on one line (a link, and so also a picture), without the expression's
// search from every "[" to the end of the line: a line of brackets took it seconds. The first
// "[", the first "](" after it and a ")" after that match exactly when the expression does.
bool hasLinkSign(QStringView text)
{
    for (QStringView line : text.tokenize(u'\n')) {
        const qsizetype open = line.indexOf(u'[');
        if (open < 0)
            continue;
        const qsizetype middle = line.indexOf(u"](", open + 1);
        if (middle >= 0 && line.indexOf(u')', middle + 2) >= 0)
            return true;
    }
    return false;
}

} // namespace

bool hasMarkdownSign(const QString& text, bool withTableRow)
{
    // Multi-line, case-sensitive, "." stops at a line break. Line ends are made "\n" first, so
    // "^" and "$" see a CRLF body's lines as its author does. A body longer than is drawn as it
    // is shows as plain text whatever its kind: only that much of it is looked at.
    static const auto compile = [](const char16_t* pattern) {
        return QRegularExpression(QString::fromUtf16(pattern), QRegularExpression::MultilineOption);
    };
    static const std::array<QRegularExpression, 8> signs { compile(u"^#{1,6}\\s"), compile(u"\\*\\*.*\\*\\*"),
        compile(u"\\*[^*\\n]+\\*"), compile(u"^[-*+]\\s"), compile(u"^\\d+\\.\\s"), compile(u"^---+$"),
        compile(u"^```"), compile(u"`[^`]+`") };
    static const QRegularExpression quotation = compile(u"^>\\s");
    static const QRegularExpression tableRow = compile(u"^\\|.*\\|$");
    const QString normalized = normalizedLineEnds(text.left(NoticeLimits().characters));
    for (const QRegularExpression& sign : signs) {
        if (sign.match(normalized).hasMatch())
            return true;
    }
    if (hasLinkSign(normalized) || quotation.match(normalized).hasMatch())
        return true;
    return withTableRow && tableRow.match(normalized).hasMatch();
}

NoticeBody noticeBody(const QString& content, bool isMarkdown)
{
    if (isMarkdown)
        return { content, true };
    // "<[a-z][\s\S]*>", case-insensitive: a "<" and a letter with a ">" anywhere after them. The
    // first such opening has the most text after it, so it alone decides (the expression tried
    // every opening to the end of the text).
    qsizetype open = content.indexOf(u'<');
    while (open >= 0 && open + 1 < content.size()) {
        const QChar next = content[open + 1];
        // Caseless, as the expression was: with the Kelvin sign and the long s, which fold to
        // k and s.
        if ((next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z') || next == QChar(0x212A)
            || next == QChar(0x017F))
            break;
        open = content.indexOf(u'<', open + 1);
    }
    if (open >= 0 && open + 1 < content.size() && content.lastIndexOf(u'>') >= open + 2)
        return { content, false };
    return { u"<p>"_s + content + u"</p>"_s, false };
}

std::optional<QString> noticeDateText(qint64 seconds)
{
    if (!formatUnixSeconds(seconds, datePattern))
        return std::nullopt;
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(seconds);
    return QString::number(moment.date().year()) + moment.toString(u"-MM-dd"_s);
}

} // namespace karvo
