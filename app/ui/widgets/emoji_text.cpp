#include "ui/widgets/emoji_text.h"

#include <algorithm>
#include <cmath>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"

namespace karvo {

namespace {

// A pictograph or a flag, with its presentation selector, skin tone and zero-width-joined
// parts; a keycap.
const QRegularExpression& emojiPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?:\\p{Extended_Pictographic}\\x{FE0F}?[\\x{1F3FB}-\\x{1F3FF}]?"
                       "(?:\\x{200D}\\p{Extended_Pictographic}\\x{FE0F}?[\\x{1F3FB}-\\x{1F3FF}]?)*)"
                       "|[\\x{1F1E6}-\\x{1F1FF}]{2}"
                       "|[#*0-9]\\x{FE0F}?\\x{20E3}"));
    return pattern;
}

// How much larger an emoji is drawn than the text around it.
constexpr double emojiScale = 1.2;

struct Laid
{
    QList<QTextLine> lines;
    double height = 0;
    bool truncated = false;
};

// Lines as tall as the text font makes them, whatever the larger emoji would ask for: a text
// with an emoji stands as high as one without.
Laid layOut(QTextLayout& layout, double width, std::optional<int> maxLines, std::optional<double> lineHeight)
{
    Laid laid;
    const QFontMetricsF metrics(layout.font());
    const double step = lineHeight ? *lineHeight * QFontInfo(layout.font()).pixelSize() : metrics.height();
    const double lead = (step - metrics.height()) / 2;
    layout.beginLayout();
    double y = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (maxLines && int(laid.lines.size()) == *maxLines) {
            laid.truncated = true;
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y + lead + metrics.ascent() - line.ascent()));
        y += step;
        laid.lines.append(line);
    }
    layout.endLayout();
    laid.height = y;
    return laid;
}

} // namespace

QList<TextRun> emojiRuns(const QString& text)
{
    QList<TextRun> runs;
    qsizetype at = 0;
    auto matches = emojiPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedLength() == 0)
            continue;
        if (match.capturedStart() > at)
            runs.append({ text.mid(at, match.capturedStart() - at), false });
        runs.append({ match.captured(), true });
        at = match.capturedEnd();
    }
    if (at < text.size())
        runs.append({ text.mid(at), false });
    return runs;
}

EmojiText::EmojiText(const QString& text, QWidget* parent)
    : QWidget(parent)
    , _text(text)
    , _font(textTheme().bodyMedium)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void EmojiText::setText(const QString& text)
{
    _text = text;
    updateGeometry();
    update();
}

void EmojiText::setTextFont(const QFont& font)
{
    _font = font;
    updateGeometry();
    update();
}

void EmojiText::setColor(std::optional<QColor> color)
{
    _color = color;
    update();
}

void EmojiText::setLineHeight(std::optional<double> factor)
{
    _lineHeight = factor;
    updateGeometry();
    update();
}

void EmojiText::setMaxLines(std::optional<int> maxLines)
{
    _maxLines = maxLines;
    updateGeometry();
    update();
}

void EmojiText::setEllipsis(bool ellipsis)
{
    _ellipsis = ellipsis;
    update();
}

QFont emojiRunFont(const QFont& base)
{
    QFont emoji = base;
    emoji.setFamilies({ fonts::emoji });
    if (base.pixelSize() > 0)
        emoji.setPixelSize(int(std::lround(base.pixelSize() * emojiScale)));
    else
        emoji.setPointSizeF(base.pointSizeF() * emojiScale);
    return emoji;
}

static QList<QTextLayout::FormatRange> emojiFormats(const QString& text, const QFont& base)
{
    QList<QTextLayout::FormatRange> formats;
    int at = 0;
    for (const TextRun& run : emojiRuns(text)) {
        if (run.isEmoji) {
            QTextLayout::FormatRange range;
            range.start = at;
            range.length = int(run.text.size());
            range.format.setFont(emojiRunFont(base));
            formats.append(range);
        }
        at += int(run.text.size());
    }
    return formats;
}

// One unwrapped line of `text`, its baseline at `baseline`.
static double layOutLine(QTextLayout& layout, double baseline)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats(emojiFormats(layout.text(), layout.font()));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    double width = 0;
    if (line.isValid()) {
        // Laid out first: its ascent is known only then.
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, baseline - line.ascent()));
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return width;
}

void drawEmojiLine(QPainter& painter, const QRectF& box, const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    QTextLayout whole(text, font);
    const double wholeWidth = layOutLine(whole, baseline);
    if (wholeWidth <= box.width()) {
        whole.draw(&painter, QPointF(box.left(), 0));
        return;
    }
    // The emoji are wider than the text font measures them: leave them their extra room.
    const double extra = std::max(0.0, wholeWidth - metrics.horizontalAdvance(text));
    QTextLayout cut(metrics.elidedText(text, Qt::ElideRight, std::max(0.0, box.width() - extra)), font);
    layOutLine(cut, baseline);
    cut.draw(&painter, QPointF(box.left(), 0));
}

double emojiLineWidth(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    return layOutLine(layout, 0);
}

int EmojiText::heightForWidth(int width) const
{
    QTextLayout layout(_text, _font);
    layout.setFormats(emojiFormats(_text, _font));
    return int(std::ceil(layOut(layout, width, _maxLines, _lineHeight).height));
}

QSize EmojiText::sizeHint() const
{
    // Measured with the emoji as they are drawn: a short name would wrap its last word otherwise.
    const int width = std::min(int(std::ceil(emojiLineWidth(_text, _font))) + 2, 480);
    return { width, heightForWidth(width) };
}

QSize EmojiText::minimumSizeHint() const
{
    return { 0, QFontMetrics(_font).height() };
}

void EmojiText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(_color.value_or(palette().color(QPalette::WindowText)));
    QString shown = _text;
    QTextLayout layout(shown, _font);
    layout.setFormats(emojiFormats(shown, _font));
    Laid laid = layOut(layout, width(), _maxLines, _lineHeight);
    if (laid.truncated && _ellipsis && !laid.lines.isEmpty()) {
        // The last line ends in an ellipsis: cut the text where that line starts, and elide the
        // rest into one line.
        const QTextLine last = laid.lines.last();
        const QString head = _text.left(last.textStart());
        const QString tail
            = QFontMetrics(_font).elidedText(_text.mid(last.textStart()).simplified(), Qt::ElideRight, width());
        shown = head + tail;
        QTextLayout cut(shown, _font);
        cut.setFormats(emojiFormats(shown, _font));
        laid = layOut(cut, width(), _maxLines, _lineHeight);
        cut.draw(&painter, QPointF(0, 0));
        return;
    }
    layout.draw(&painter, QPointF(0, 0));
}

} // namespace karvo

#include "moc_emoji_text.cpp"
