#pragma once

// Text whose emoji are drawn in the colour emoji font, whatever the text font has.

#include <optional>

#include <QList>
#include <QString>
#include <QWidget>

namespace karvo {

struct TextRun
{
    QString text;
    bool isEmoji = false;

    bool operator==(const TextRun&) const = default;
};

// The text cut into runs of emoji and of everything else, in order; no empty runs.
QList<TextRun> emojiRuns(const QString& text);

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
};

} // namespace karvo
