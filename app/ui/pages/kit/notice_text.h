#pragma once

// What the notice and help pages share about a body from the service before it is drawn: its
// kind (Markdown, HTML or plain text), the Markdown signs it is recognised by, its line ends,
// and the date a list row shows.

#include <optional>

#include <QString>

namespace karvo {

// The Markdown signs a body is recognised by, tried anywhere in the text, line by line. The
// table-row sign counts only where `withTableRow` is set. Line ends of any kind (CRLF, CR)
// count as one line break.
bool hasMarkdownSign(const QString& text, bool withTableRow);

// Line breaks turned into "\n" (CRLF, CR and the Unicode line and paragraph separators).
QString normalizedLineEnds(QString text);

// What the renderer is given for a body: Markdown as it is, HTML as it is, or plain text
// wrapped in a paragraph.
struct NoticeBody
{
    QString text;
    bool markdown = false;
};
// `isMarkdown` decides the first case; the second is anything that opens like a tag.
NoticeBody noticeBody(const QString& content, bool isMarkdown);

// The date of a notice's "created_at" (Unix seconds) in local time: year, two-digit month and
// day ("2024-06-01"); none outside the calendar.
std::optional<QString> noticeDateText(qint64 seconds);

} // namespace karvo
