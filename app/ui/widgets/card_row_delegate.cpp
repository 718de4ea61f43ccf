#include "ui/widgets/card_row_delegate.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "ui/theme/theme.h"

#include "ui/widgets/progress.h"
#include "ui/widgets/row_hover.h"
#include "ui/widgets/state_layer.h"

namespace karvo {

double CardRowDelegate::spinnerPhase() const
{
    return _spinnerTicker ? _spinnerTicker->phase() : 0;
}

CardRowDelegate::RowState CardRowDelegate::rowState(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    RowState state;
    state.focused = option.state & QStyle::State_HasFocus;
    state.selected = option.state & QStyle::State_Selected;
    state.pressed = _pressed.isValid() && _pressed == index;
    if (const RowHover* hover = RowHover::of(option.widget)) {
        state.hovered = hover->index().isValid() && hover->index() == index;
        if (state.hovered)
            state.pointer = hover->point();
    } else {
        // A view without its own tracking: Qt's hover state, and no point.
        state.hovered = option.state & QStyle::State_MouseOver;
    }
    return state;
}

bool CardRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            _pressed = index;
        return false;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        _pressed = QPersistentModelIndex();
        const int zone = hitZone(option, index, mouse->position().toPoint());
        return zone != noZone && zoneClicked(option, index, zone, mouse->position().toPoint());
    }
    default:
        return false;
    }
}

int CardRowDelegate::hitZone(const QStyleOptionViewItem&, const QModelIndex&, QPoint) const
{
    return noZone;
}

bool CardRowDelegate::zoneClicked(const QStyleOptionViewItem&, const QModelIndex&, int, QPoint)
{
    return false;
}

void CardRowDelegate::paintRowLayer(QPainter& painter, const QRect& rect, const RowState& state)
{
    WidgetState layer = state.widgetState();
    layer.focused = state.focused && state.selected;
    paintStateLayer(painter, QRectF(rect), 0, colorScheme().onSurface, layer);
}

CardRowDelegate::FlatRow::FlatRow(QPainter& painter, const QRect& rect, const RowState& state, bool last)
    : _painter(painter)
    , _rect(rect)
    , _last(last)
{
    _painter.save();
    _painter.setRenderHint(QPainter::Antialiasing);
    paintRowLayer(_painter, _rect, state);
}

CardRowDelegate::FlatRow::~FlatRow()
{
    if (!_last) {
        _painter.setPen(QPen(colorScheme().outlineVariant, 0));
        _painter.drawLine(
            QPointF(_rect.left(), _rect.bottom() + 0.5), QPointF(_rect.right() + 1, _rect.bottom() + 0.5));
    }
    _painter.restore();
}

} // namespace karvo

#include "moc_card_row_delegate.cpp"
