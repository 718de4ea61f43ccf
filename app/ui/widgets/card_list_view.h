#pragma once

// The list view of the card lists (orders, tickets, notices, articles, commissions): a
// delegate paints each row as a card, rows scroll by the pixel, nothing is highlighted as
// selected, rows are laid out again when the theme changes (their heights follow the fonts),
// and the row under the pointer is tracked so that moving the pointer repaints only the rows
// it leaves and enters.

#include <QListView>
#include <QPoint>

#include "ui/widgets/row_hover.h"

namespace karvo {

class CardListView : public QListView
{
    Q_OBJECT

public:
    explicit CardListView(QWidget* parent = nullptr);

    // The row under the pointer (invalid when none) and the pointer in viewport coordinates.
    QModelIndex hoverIndex() const { return _hover->index(); }
    QPoint hoverPoint() const { return _hover->point(); }
    // Whether the hovered row repaints on every move too, for delegates that light up the
    // part of a card under the pointer. Off: rows repaint only when the pointer changes rows.
    void setHoverTracksPoint(bool tracks) { _hover->setTracksPoint(tracks); }
    // Whether Space activates the current row as Return and Enter do.
    void setSpaceActivates(bool activates) { _spaceActivates = activates; }

Q_SIGNALS:
    void hoverChanged(const QModelIndex& index, QPoint point);
    // Return or Enter (and Space, where set) on the current row.
    void rowActivated(const QModelIndex& index);

protected:
    // The pointer's shape over `point` in the row `index` (invalid: between rows).
    virtual Qt::CursorShape cursorAt(const QModelIndex& index, QPoint point) const;

    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    RowHover* _hover;
    bool _spaceActivates = true;
};

} // namespace karvo
