#pragma once

// How much of a body from the service is drawn as it is. Rich text costs Qt time and memory
// that grow with a body's cells, nesting and size far faster than with its length (cells that
// span thousands of columns, thousands of nested blocks): a body beyond these limits is shown
// as plain text, cut to a length that draws at once, under a word that it was shortened. The
// check reads the text once, whatever it holds.

#include <QString>

#include "ui/pages/kit/notice_text.h"

namespace karvo {

struct NoticeLimits
{
    // Characters of the body as sent.
    qsizetype characters = 65'536;
    // Tags, and blocks open inside each other (HTML elements, Markdown quotations and lists).
    int elements = 10'000;
    int depth = 64;
    // The grid of the body's tables (rows × columns, spans included), all tables together.
    qint64 tableCells = 10'000;
    // The length a shortened body's plain text is cut to.
    qsizetype plainCharacters = 20'000;
};

struct BoundedNoticeBody
{
    // The body as given, or, when `shortened`, its plain text.
    NoticeBody body;
    bool shortened = false;
};

BoundedNoticeBody boundedNoticeBody(const NoticeBody& body, const NoticeLimits& limits = {});

// The text of an HTML body without its tags: blocks on lines of their own, the common entities
// read, styles and scripts left out; at most `limit` characters.
QString htmlPlainText(const QString& html, qsizetype limit);

} // namespace karvo
