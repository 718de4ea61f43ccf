#pragma once

// The base of the card lists' delegates (orders, tickets, notices, articles): it owns the
// states a row paints (the row under the pointer and where the pointer is in it, keyboard
// focus, the row being pressed) and turns a click into the part of the card it landed on.
// A delegate paints its card from `rowState` and names its parts in `hitZone`; a click comes
// back through `zoneClicked`.

#include <QPersistentModelIndex>
#include <QPoint>
#include <QStyledItemDelegate>

#include "ui/widgets/state_layer.h"

namespace karvo {

class SpinnerTicker;

class CardRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    struct RowState
    {
        bool hovered = false;
        bool focused = false;
        bool selected = false;
        bool pressed = false;
        // The pointer in the view's viewport while it is over this row, else (-1, -1).
        QPoint pointer { -1, -1 };

        // The row's state for its state layer.
        WidgetState widgetState() const { return { .hovered = hovered, .focused = focused, .pressed = pressed }; }
    };
    // The state of `index` as painted now; the hover comes from the CardListView showing it.
    RowState rowState(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // Zone 0 is no part: a click there is left to the view.
    static constexpr int noZone = 0;

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // The part of the card of `index` (drawn in option.rect) under `point`.
    virtual int hitZone(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const;

    // The clock of the spinners the rows paint: the view's ticker on its viewport.
    void setSpinnerTicker(SpinnerTicker* ticker) { _spinnerTicker = ticker; }

    // The state layer of a flat row (logs, connections): under the pointer, and on the row that
    // holds the keyboard focus.
    static void paintRowLayer(QPainter& painter, const QRect& rect, const RowState& state);

    // The frame of a flat row's painting, for the length of a paint: the painter saved and
    // antialiased and the row's state layer drawn; at the end, the hairline under every row
    // but the last, and the painter restored.
    class FlatRow
    {
    public:
        FlatRow(QPainter& painter, const QRect& rect, const RowState& state, bool last);
        ~FlatRow();
        FlatRow(const FlatRow&) = delete;
        FlatRow& operator=(const FlatRow&) = delete;

    private:
        QPainter& _painter;
        QRect _rect;
        bool _last;
    };

protected:
    // A left click released at `point`, over part `zone`: whether the delegate took it.
    virtual bool zoneClicked(const QStyleOptionViewItem& option, const QModelIndex& index, int zone, QPoint point);
    // The phase of a spinner a row paints now (it keeps the ticker running while one shows).
    double spinnerPhase() const;

private:
    QPersistentModelIndex _pressed;
    SpinnerTicker* _spinnerTicker = nullptr;
};

} // namespace karvo
