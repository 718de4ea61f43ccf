#include "ui/widgets/tooltip_text.h"

#include <QEvent>
#include <QFontMetrics>

namespace karvo {

bool textFits(const QString& text, const QFont& font, int width)
{
    return QFontMetrics(font).horizontalAdvance(text) <= width;
}

TooltipText::TooltipText(const QString& text, QWidget* parent)
    : QLabel(parent)
    , _text(text)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
    refresh();
}

void TooltipText::setText(const QString& text)
{
    _text = text;
    updateGeometry();
    refresh();
}

QSize TooltipText::minimumSizeHint() const
{
    return { 0, QFontMetrics(font()).height() };
}

QSize TooltipText::sizeHint() const
{
    const QFontMetrics fm(font());
    return { fm.horizontalAdvance(_text) + contentsMargins().left() + contentsMargins().right(), fm.height() };
}

void TooltipText::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refresh();
}

void TooltipText::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refresh();
}

void TooltipText::refresh()
{
    const int width = contentsRect().width();
    _elided = !textFits(_text, font(), width);
    QLabel::setText(_elided ? QFontMetrics(font()).elidedText(_text, Qt::ElideRight, width) : _text);
    setToolTip(_elided ? _text : QString());
}

} // namespace karvo

#include "moc_tooltip_text.cpp"
