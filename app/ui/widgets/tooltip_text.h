#pragma once

#include <QLabel>

namespace karvo {

// Whether `text` fits on one line of `width` in `font`.
bool textFits(const QString& text, const QFont& font, int width);

// One line of text: shown whole when it fits, otherwise cut with an ellipsis and offered in
// full as a tooltip.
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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QString _text;
    bool _elided = false;
};

} // namespace karvo
