#include "ui/views/rules/rules_list_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "ui/theme/theme.h"
#include "ui/views/rules/rule_item_delegate.h"
#include "ui/views/rules/rules_list_model.h"
#include "ui/widgets/drag_scroll.h"
#include "ui/widgets/row_hover.h"

namespace karvo {

RulesListView::RulesListView(QWidget* parent)
    : QListView(parent)
    , _longPress(new QTimer(this))
    , _hover(new RowHover(this))
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Rows grow with a wrapped rule line, and are measured again when the width changes.
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Drags on the list are its own: a long press picks a rule up.
    setOwnsDrag(this);
    setItemDelegate(new RuleItemDelegate(this));
    // With the cards' own 4, 16 above and below the list.
    setViewportMargins(0, 12, 0, 12);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    _longPress->setSingleShot(true);
    _longPress->setInterval(longPressMs);
    connect(_longPress, &QTimer::timeout, this, [this] {
        if (_pressedRow >= 0)
            startDrag(_pressedRow, _pressPos);
    });
}

int RulesListView::gapAt(int y) const
{
    const int rows = model() ? model()->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        const QRect rect = visualRect(model()->index(row, 0));
        if (y < rect.center().y())
            return row;
    }
    return rows;
}

void RulesListView::startDrag(int row, QPoint pos)
{
    _longPress->stop();
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    _dragFrom = row;
    _grabOffset = pos.y() - visualRect(model()->index(row, 0)).top();
    _dragPos = pos;
    _dropGap = row;
    viewport()->setCursor(Qt::ClosedHandCursor);
    viewport()->update();
}

void RulesListView::moveDrag(QPoint pos)
{
    if (_dragFrom < 0)
        return;
    _dragPos = pos;
    autoScroll(pos.y());
    const int rowHeight = visualRect(model()->index(_dragFrom, 0)).height();
    _dropGap = gapAt(pos.y() - _grabOffset + rowHeight / 2);
    viewport()->update();
}

void RulesListView::endDrag(bool drop)
{
    if (_dragFrom < 0)
        return;
    const int from = _dragFrom;
    const int gap = _dropGap;
    _dragFrom = -1;
    _dropGap = -1;
    _pressedRow = -1;
    viewport()->unsetCursor();
    viewport()->update();
    // Dropped into the gap above or below itself: nothing moved.
    if (drop && gap >= 0 && gap != from && gap != from + 1)
        Q_EMIT moved(from, gap);
}

void RulesListView::autoScroll(int y)
{
    const int edge = 32;
    QScrollBar* bar = verticalScrollBar();
    if (y < edge)
        bar->setValue(bar->value() - (edge - y) / 2 - 1);
    else if (y > viewport()->height() - edge)
        bar->setValue(bar->value() + (y - viewport()->height() + edge) / 2 + 1);
}

void RulesListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    _pressedRow = index.isValid() ? index.row() : -1;
    _pressPos = event->position().toPoint();
    if (index.isValid()) {
        setCurrentIndex(index);
        _longPress->start();
    }
}

void RulesListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (_dragFrom >= 0) {
        moveDrag(pos);
        return;
    }
    _hover->set(indexAt(pos), pos);
    // Only a long press picks a rule up: moving away first is neither a drag nor a tap.
    if (_pressedRow >= 0 && (event->buttons() & Qt::LeftButton)
        && (pos - _pressPos).manhattanLength() > QApplication::startDragDistance()) {
        _longPress->stop();
        _pressedRow = -1;
        return;
    }
    QListView::mouseMoveEvent(event);
}

void RulesListView::mouseReleaseEvent(QMouseEvent* event)
{
    _longPress->stop();
    if (_dragFrom >= 0) {
        endDrag(true);
        return;
    }
    const int row = _pressedRow;
    _pressedRow = -1;
    if (event->button() != Qt::LeftButton || row < 0) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.row() != row)
        return;
    const QRect rect = visualRect(index);
    if (RuleItemDelegate::checkRect(rect).adjusted(-8, -8, 8, 8).contains(event->position()))
        Q_EMIT toggled(row);
    else if (RuleItemDelegate::cardRect(rect).contains(event->position()))
        Q_EMIT editRequested(row);
}

void RulesListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click is just another click; no editor opens in place.
    mousePressEvent(event);
}

void RulesListView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (_dragFrom >= 0 && event->key() == Qt::Key_Escape) {
        endDrag(false);
        return;
    }
    if (current.isValid()) {
        const int row = current.row();
        const bool moving = event->modifiers().testFlag(Qt::ControlModifier);
        switch (event->key()) {
        case Qt::Key_Space:
            Q_EMIT toggled(row);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Q_EMIT editRequested(row);
            return;
        case Qt::Key_Up:
            if (moving) {
                if (row > 0)
                    Q_EMIT moved(row, row - 1);
                return;
            }
            break;
        case Qt::Key_Down:
            if (moving) {
                if (row + 1 < model()->rowCount())
                    Q_EMIT moved(row, row + 2);
                return;
            }
            break;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

void RulesListView::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    _hover->clear();
}

void RulesListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (_dragFrom < 0 || !model() || _dragFrom >= model()->rowCount())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = colorScheme();
    const QModelIndex dragged = model()->index(_dragFrom, 0);
    const QRect from = visualRect(dragged);

    // The row's own place is left as a faint outline while it is carried.
    const QRectF hole = RuleItemDelegate::cardRect(from);
    painter.fillRect(from, palette().window());
    painter.setPen(QPen(s.outlineVariant, 1, Qt::DashLine));
    painter.drawRoundedRect(hole.adjusted(0.5, 0.5, -0.5, -0.5), RuleItemDelegate::radius, RuleItemDelegate::radius);

    // Where it would land.
    const int rows = model()->rowCount();
    int lineY;
    if (_dropGap < rows)
        lineY = visualRect(model()->index(_dropGap, 0)).top();
    else
        lineY = visualRect(model()->index(rows - 1, 0)).bottom() + 1;
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.primary);
    painter.drawRoundedRect(
        QRectF(RuleItemDelegate::marginX, lineY - 1.5, viewport()->width() - 2 * RuleItemDelegate::marginX, 3), 1.5,
        1.5);

    QRect lifted = from;
    lifted.moveTop(_dragPos.y() - _grabOffset);
    RuleItemDelegate::paintCard(&painter, lifted, dragged.data(Qt::DisplayRole).toString(),
        dragged.data(RulesListModel::SelectedRole).toBool(), false, false, true);
}

} // namespace karvo

#include "moc_rules_list_view.cpp"
