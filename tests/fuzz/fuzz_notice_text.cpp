// What the notice and help pages do with a body before it is drawn: the Markdown test, the
// kind of body, its limits and its plain text. A shortened body never passes its length.

#include <QString>

#include "fuzz_target.h"
#include "ui/pages/kit/notice_bounds.h"
#include "ui/pages/kit/notice_text.h"

using namespace karvo;

KARVO_FUZZ_TARGET(notice_text)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool markdown = hasMarkdownSign(text, true);
    hasMarkdownSign(text, false);
    normalizedLineEnds(text);
    const NoticeBody body = noticeBody(text, markdown);
    // Small limits, so that short inputs reach every way of going past them.
    NoticeLimits limits;
    limits.characters = 2048;
    limits.elements = 64;
    limits.depth = 8;
    limits.tableCells = 64;
    limits.plainCharacters = 256;
    const BoundedNoticeBody bounded = boundedNoticeBody(body, limits);
    fuzz::fuzzExpect(!bounded.shortened || bounded.body.text.size() <= limits.plainCharacters,
        "a shortened body is cut to its length");
    fuzz::fuzzExpect(bounded.shortened || bounded.body.text == body.text, "a body within the limits is kept whole");
    fuzz::fuzzExpect(htmlPlainText(text, 100).size() <= 100, "plain text is cut to its length");
    return 0;
}
