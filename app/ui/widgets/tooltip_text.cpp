#include "ui/widgets/tooltip_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

namespace karvo {

bool textFits(const QString& text, const QFont& font, int width)
{
    return QFontMetrics(font).horizontalAdvance(text) <= width;
}

TooltipText::TooltipText(const QString& text, QWidget* parent)
    : QLabel(parent)
    , _text(text)
    , _longPress(new QTimer(this))
{
    _longPress->setSingleShot(true);
    _longPress->setInterval(longPressMs);
    connect(_longPress, &QTimer::timeout, this, &TooltipText::showFullText);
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
    // Read whole by a screen reader, whatever fits on screen.
    setAccessibleName(_elided ? _text : QString());
}

void TooltipText::mousePressEvent(QMouseEvent* event)
{
    // The press goes on to what holds the text (a card); only a hold shows the whole text.
    event->ignore();
    if (_elided && event->button() == Qt::LeftButton)
        _longPress->start();
}

void TooltipText::showFullText()
{
    // The card the text stands on holds the press; the hold is no click of it.
    QAbstractButton* holder = nullptr;
    for (QWidget* up = parentWidget(); up && !holder; up = up->parentWidget())
        holder = qobject_cast<QAbstractButton*>(up);
    const bool held = holder ? holder->isDown() : bool(QApplication::mouseButtons() & Qt::LeftButton);
    if (!held)
        return;
    if (holder)
        holder->setDown(false);
    // Above the text, clear of the finger or pointer.
    const int tipHeight = QFontMetrics(QToolTip::font()).height() + 8;
    QToolTip::showText(mapToGlobal(QPoint(0, -tipHeight - 16)), _text, this);
}

} // namespace karvo

#include "moc_tooltip_text.cpp"
