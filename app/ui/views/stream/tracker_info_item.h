#pragma once

// The row of one connection or request: where it goes and how long ago it started, the
// process and the traffic, and its proxy chain as chips that filter by that name. Rows are
// painted by this delegate; a press on a chip or on the trailing button is its own action,
// anywhere else the row opens its detail.

#include <functional>

#include <QHash>

#include "models/core_data.h"
#include "ui/views/stream/row_chips.h"
#include "ui/widgets/card_row_delegate.h"

namespace karvo {

class Clock;
template <typename T> class StreamListModel;

// "process · 1.2KB ↑ 3MB ↓", or the traffic alone without a process.
QString trackerSourceText(const TrackerInfo& info);

class TrackerInfoItem : public CardRowDelegate
{
    Q_OBJECT

public:
    struct Trailing
    {
        char32_t icon = 0;
        QString tooltip;
        std::function<void(const TrackerInfo&)> onPressed;
    };

    TrackerInfoItem(const StreamListModel<TrackerInfo>* model, std::function<void(const QString&)> onKeyword,
        QObject* parent = nullptr);

    // The button after the chips (the connections page's close button).
    void setTrailing(Trailing trailing) { _trailing = std::move(trailing); }
    void setClock(const Clock& clock) { _clock = &clock; }

    // One line of body-small text plus 20: the height of the chip line.
    static double subTitleHeight();
    static int rowHeight();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A press at `pos` (viewport coordinates) inside the row `rect`: true when a chip or the
    // trailing button took it.
    bool press(const QModelIndex& index, const QRect& rect, QPoint pos) const;

    // A sideways wheel turn `delta` (pixels, positive to the right) at `pos` over the chip line
    // of the row: scrolls that row's chips; false when they fit or the pointer is elsewhere.
    bool scrollChips(const QModelIndex& index, const QRect& rect, QPoint pos, double delta);

    // Where things are drawn in a row; public for tests.
    struct Layout
    {
        QRectF desc;
        QRectF age;
        QRectF source;
        // The chip line's visible part; chips outside it are scrolled away.
        QRectF chipArea;
        QList<RowChip> chips;
        // How far the chip line can scroll.
        double chipsMaxOffset = 0;
        QRectF trailing;
    };
    Layout layout(const TrackerInfo& info, const QRect& rect) const;

private:
    const StreamListModel<TrackerInfo>* _model;
    std::function<void(const QString&)> _onKeyword;
    Trailing _trailing;
    const Clock* _clock;
    // How far each row's chip line is scrolled, by connection id: only rows the user scrolled.
    QHash<QString, double> _chipOffsets;
};

} // namespace karvo
