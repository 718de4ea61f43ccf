#pragma once

#include <QLabel>

class QTimer;

namespace karvo {

// Whether `text` fits on one line of `width` in `font`.
bool textFits(const QString& text, const QFont& font, int width);

// One line of text: shown whole when it fits, otherwise cut with an ellipsis and offered in
// full as a tooltip above it on a long press.
class TooltipText : public QLabel
{
    Q_OBJECT

public:
    explicit TooltipText(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString fullText() const { return _text; }
    bool isElided() const { return _elided; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // The hold that shows the whole text.
    static constexpr int longPressMs = 500;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();
    void showFullText();

    QString _text;
    bool _elided = false;
    QTimer* _longPress;
};

} // namespace karvo
