#include "ui/pages/kit/notice_text.h"

#include <array>

#include <QDateTime>
#include <QRegularExpression>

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

bool hasMarkdownSign(const QString& text, bool withTableRow)
{
    // Multi-line, case-sensitive, "." stops at a line break. Line ends are made "\n" first, so
    // "^" and "$" see a CRLF body's lines as its author does.
    static const auto compile = [](const char16_t* pattern) {
        return QRegularExpression(QString::fromUtf16(pattern), QRegularExpression::MultilineOption);
    };
    static const std::array<QRegularExpression, 11> signs { compile(u"^#{1,6}\\s"), compile(u"\\*\\*.*\\*\\*"),
        compile(u"\\*[^*\\n]+\\*"), compile(u"\\[.*?\\]\\(.*?\\)"), compile(u"!\\[.*?\\]\\(.*?\\)"),
        compile(u"^[-*+]\\s"), compile(u"^\\d+\\.\\s"), compile(u"^---+$"), compile(u"^```"), compile(u"`[^`]+`"),
        compile(u"^>\\s") };
    static const QRegularExpression tableRow = compile(u"^\\|.*\\|$");
    const QString normalized = normalizedLineEnds(text);
    for (const QRegularExpression& sign : signs) {
        if (sign.match(normalized).hasMatch())
            return true;
    }
    return withTableRow && tableRow.match(normalized).hasMatch();
}

NoticeBody noticeBody(const QString& content, bool isMarkdown)
{
    static const QRegularExpression tagLike(u"<[a-z][\\s\\S]*>"_s, QRegularExpression::CaseInsensitiveOption);
    if (isMarkdown)
        return { content, true };
    if (tagLike.match(content).hasMatch())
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
