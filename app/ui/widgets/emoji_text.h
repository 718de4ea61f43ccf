#pragma once

// Text whose emoji are drawn in the colour emoji font, whatever the text font has.

#include <optional>

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

class QPainter;

namespace karvo {

struct TextRun
{
    QString text;
    bool isEmoji = false;

    bool operator==(const TextRun&) const = default;
};

// The text cut into runs of emoji and of everything else, in order; no empty runs.
QList<TextRun> emojiRuns(const QString& text);

// `base` for the emoji runs of a text drawn in `base`: the colour emoji font, a little larger,
// because its pictures fill less of the em than a letter does and looked small beside the text.
QFont emojiRunFont(const QFont& base);

// One line of `text` in `font` with its emoji in the emoji font, cut with an ellipsis to fit
// `box` and set on the line the plain text would sit on (vertically centred).
void drawEmojiLine(QPainter& painter, const QRectF& box, const QString& text, const QFont& font);
// The width `text` takes on one line drawn as drawEmojiLine draws it: wider than the text font
// measures it wherever it holds emoji.
double emojiLineWidth(const QString& text, const QFont& font);

class EmojiText : public QWidget
{
    Q_OBJECT

public:
    explicit EmojiText(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return _text; }
    void setTextFont(const QFont& font);
    void setColor(std::optional<QColor> color);
    // At most this many lines; none for no limit.
    void setMaxLines(std::optional<int> maxLines);
    // Cut with an ellipsis instead of clipping when lines run out.
    void setEllipsis(bool ellipsis);
    // Each line this many times the font's size high, the text centred in it; none for the
    // font's own line height.
    void setLineHeight(std::optional<double> factor);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    QFont _font;
    std::optional<QColor> _color;
    std::optional<int> _maxLines;
    bool _ellipsis = false;
    std::optional<double> _lineHeight;
};

} // namespace karvo
