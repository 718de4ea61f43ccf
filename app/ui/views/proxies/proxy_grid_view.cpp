#include "ui/views/proxies/proxy_grid_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/theme.h"
#include "ui/views/proxies/proxy_card_delegate.h"
#include "ui/views/proxies/proxy_list_model.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/row_hover.h"

namespace karvo {

ProxyGridView::ProxyGridView(QWidget* parent)
    : QAbstractItemView(parent)
    , _delegate(new ProxyCardDelegate(this))
    , _hover(new RowHover(this))
{
    setItemDelegate(_delegate);
    // A card under test turns its spinner only while one is painted and the grid is shown.
    _delegate->setSpinnerTicker(new SpinnerTicker(viewport()));
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    connect(&theme(), &Theme::changed, this, [this] {
        refreshItemHeight();
        viewport()->update();
    });
    refreshItemHeight();
    onLocaleChanged(this, [this] { describeCurrent(); });
}

void ProxyGridView::setColumns(int columns)
{
    columns = safeColumns(columns);
    if (columns == _columns)
        return;
    _columns = columns;
    updateGeometries();
    viewport()->update();
}

void ProxyGridView::setCardType(ProxyCardType type)
{
    if (type == _delegate->cardType())
        return;
    _delegate->setCardType(type);
    refreshItemHeight();
}

ProxyCardType ProxyGridView::cardType() const
{
    return _delegate->cardType();
}

void ProxyGridView::refreshItemHeight()
{
    const double height = currentItemHeight(_delegate->cardType());
    if (height == _itemHeight)
        return;
    _itemHeight = height;
    updateGeometries();
    viewport()->update();
}

GridGeometry ProxyGridView::gridGeometry() const
{
    const qsizetype count = model() ? model()->rowCount(rootIndex()) : 0;
    return karvo::gridGeometry(viewport()->width(), _columns, _itemHeight, count);
}

int ProxyGridView::scrollOffset() const
{
    return verticalScrollBar()->value();
}

void ProxyGridView::setScrollOffset(int offset)
{
    verticalScrollBar()->setValue(offset);
}

int ProxyGridView::maxScrollExtent() const
{
    return verticalScrollBar()->maximum();
}

int ProxyGridView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

QRect ProxyGridView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model())
        return {};
    const GridGeometry grid = gridGeometry();
    const qsizetype row = index.row();
    return QRectF(grid.cellX(row), grid.cellY(row) - verticalOffset(), grid.cellWidth, grid.cellHeight)
        .toAlignedRect()
        .adjusted(0, 0, -1, -1);
}

void ProxyGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (rect.isEmpty())
        return;
    const int view = viewport()->height();
    int value = verticalOffset();
    switch (hint) {
    case PositionAtTop:
        value += rect.top() - int(proxiesGrid::spacing);
        break;
    case PositionAtBottom:
        value += rect.bottom() - view + int(proxiesGrid::spacing);
        break;
    case PositionAtCenter:
        value += rect.center().y() - view / 2;
        break;
    case EnsureVisible:
        if (rect.top() < 0)
            value += rect.top() - int(proxiesGrid::spacing);
        else if (rect.bottom() > view)
            value += rect.bottom() - view + int(proxiesGrid::spacing);
        break;
    }
    verticalScrollBar()->setValue(value);
}

QModelIndex ProxyGridView::indexAt(const QPoint& point) const
{
    if (!model())
        return {};
    const GridGeometry grid = gridGeometry();
    const std::optional<qsizetype> index
        = grid.indexAt(point.x(), point.y() + verticalOffset(), model()->rowCount(rootIndex()));
    return index ? model()->index(int(*index), 0, rootIndex()) : QModelIndex();
}

QModelIndex ProxyGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    if (!model())
        return {};
    const int count = model()->rowCount(rootIndex());
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    const int rowsPerPage = std::max(1, int(viewport()->height() / (_itemHeight + proxiesGrid::spacing)));
    int row = current.row();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (cursorAction) {
    case MoveLeft:
        row += rtl ? 1 : -1;
        break;
    case MoveRight:
        row += rtl ? -1 : 1;
        break;
    case MoveUp:
        row -= _columns;
        break;
    case MoveDown:
        row += _columns;
        break;
    case MovePageUp:
        row -= rowsPerPage * _columns;
        break;
    case MovePageDown:
        row += rowsPerPage * _columns;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveNext:
        row += 1;
        break;
    case MovePrevious:
        row -= 1;
        break;
    }
    return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

void ProxyGridView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const QModelIndex index = indexAt(rect.center());
    if (index.isValid() && selectionModel())
        selectionModel()->select(index, command);
}

QRegion ProxyGridView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    for (const QModelIndex& index : selection.indexes())
        region += visualRect(index);
    return region;
}

void ProxyGridView::updateGeometries()
{
    const GridGeometry grid = gridGeometry();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, int(std::ceil(grid.contentHeight)) - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(std::max(1, int(_itemHeight / 2)));
    QAbstractItemView::updateGeometries();
    Q_EMIT layoutChanged();
}

void ProxyGridView::paintEvent(QPaintEvent* event)
{
    if (!model())
        return;
    QPainter painter(viewport());
    const GridGeometry grid = gridGeometry();
    const int count = model()->rowCount(rootIndex());
    const double top = verticalOffset() + event->rect().top();
    const double bottom = verticalOffset() + event->rect().bottom() + 1;
    const auto [firstRow, lastRow] = grid.rowsIn(top, bottom);

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    const bool showFocus = hasFocus() && current.isValid();
    for (qsizetype row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            const qsizetype item = row * grid.columns + column;
            if (item >= count)
                break;
            const QModelIndex index = model()->index(int(item), 0, rootIndex());
            option.rect = visualRect(index);
            option.state = QStyle::State_Enabled;
            if (showFocus && index == current)
                option.state |= QStyle::State_HasFocus;
            _delegate->paint(&painter, option, index);
        }
    }
}

void ProxyGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

void ProxyGridView::setHovered(const QModelIndex& index, QPoint point)
{
    if (index == _hover->index())
        return;
    _hover->set(index, point);
    setCursor(index.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ProxyGridView::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(indexAt(event->position().toPoint()), event->position().toPoint());
    QAbstractItemView::mouseMoveEvent(event);
}

void ProxyGridView::leaveEvent(QEvent* event)
{
    setHovered({}, { -1, -1 });
    QAbstractItemView::leaveEvent(event);
}

int ProxyGridView::zoneAt(const QModelIndex& index, QPoint point) const
{
    if (!index.isValid())
        return ProxyCardDelegate::noZone;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return _delegate->hitZone(option, index, point);
}

void ProxyGridView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        _pressedIndex = indexAt(point);
        _pressedZone = zoneAt(_pressedIndex, point);
    }
    QAbstractItemView::mousePressEvent(event);
}

void ProxyGridView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    QAbstractItemView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPersistentModelIndex pressed = std::exchange(_pressedIndex, QPersistentModelIndex());
    const int pressedZone = std::exchange(_pressedZone, ProxyCardDelegate::noZone);
    const int zone = zoneAt(index, point);
    // Moved off what it went down on, a press is no tap.
    if (!index.isValid() || index != pressed || zone != pressedZone)
        return;
    if (zone == ProxyCardDelegate::delayZone)
        Q_EMIT delayTestRequested(index);
    else
        Q_EMIT proxyActivated(index);
}

void ProxyGridView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With Ctrl, the card's test button or latency, for the keyboard: a running test's
        // spinner is no button.
        if (current.isValid() && (event->modifiers() & Qt::ControlModifier)) {
            const QVariant delay = current.data(ProxyListModel::DelayRole);
            if (!delay.isValid() || delay.toInt() != 0)
                Q_EMIT delayTestRequested(current);
            event->accept();
            return;
        }
        [[fallthrough]];
    case Qt::Key_Space:
        if (current.isValid()) {
            Q_EMIT proxyActivated(current);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QAbstractItemView::keyPressEvent(event);
}

void ProxyGridView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void ProxyGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    describeCurrent();
}

void ProxyGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() >= topLeft.row() && current.row() <= bottomRight.row())
        describeCurrent();
}

void ProxyGridView::describeCurrent()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        setAccessibleName(l10n().proxies());
        setAccessibleDescription(QString());
        return;
    }
    QString name = current.data(ProxyListModel::NameRole).toString();
    const QVariant delay = current.data(ProxyListModel::DelayRole);
    if (delay.isValid() && delay.toInt() != 0)
        name += QStringLiteral(", ") + delayText(delay.toInt());
    setAccessibleName(name);
    setAccessibleDescription(current.data(ProxyListModel::SelectedRole).toBool() ? l10n().selected() : QString());
}

void ProxyGridView::changeEvent(QEvent* event)
{
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refreshItemHeight();
}

} // namespace karvo

#include "moc_proxy_grid_view.cpp"
