#include "ui/widgets/card_list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/theme/theme.h"

namespace karvo {

CardListView::CardListView(QWidget* parent)
    : QListView(parent)
    , _hover(new RowHover(this))
{
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setResizeMode(QListView::Adjust);
    viewport()->setAutoFillBackground(false);
    connect(&theme(), &Theme::changed, this, [this] { doItemsLayout(); });
    connect(_hover, &RowHover::changed, this, &CardListView::hoverChanged);
}

Qt::CursorShape CardListView::cursorAt(const QModelIndex&, QPoint) const
{
    return Qt::ArrowCursor;
}

void CardListView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    _hover->set(index, point);
    const Qt::CursorShape shape = cursorAt(index, point);
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

void CardListView::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    _hover->clear();
}

void CardListView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool activates = key == Qt::Key_Return || key == Qt::Key_Enter || (_spaceActivates && key == Qt::Key_Space);
    if (activates && currentIndex().isValid()) {
        Q_EMIT rowActivated(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace karvo

#include "moc_card_list_view.cpp"
