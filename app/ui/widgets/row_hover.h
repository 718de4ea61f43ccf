#pragma once

// The row of an item view under the pointer, and where the pointer is in it. Moving the
// pointer repaints only the rows it leaves and enters, and the row under it on every move
// when the point is tracked (for rows that light up the part under the pointer). The
// delegates read it through CardRowDelegate::rowState. PartHover does the same for a widget
// that paints its own parts (segments, tabs, grid cells).

#include <functional>

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>

class QAbstractItemView;
class QWidget;

namespace karvo {

class RowHover : public QObject
{
    Q_OBJECT

public:
    explicit RowHover(QAbstractItemView* view);

    // The hover of `view`, or null when it has none.
    static const RowHover* of(const QWidget* view);

    QModelIndex index() const { return _index; }
    QPoint point() const { return _point; }
    void setTracksPoint(bool tracks) { _tracksPoint = tracks; }

    // The pointer is at `point`, over `index` (invalid: between rows or outside).
    void set(const QModelIndex& index, QPoint point);
    void clear() { set({}, { -1, -1 }); }

Q_SIGNALS:
    void changed(const QModelIndex& index, QPoint point);

private:
    QAbstractItemView* _view;
    QPersistentModelIndex _index;
    QPoint _point { -1, -1 };
    bool _tracksPoint = false;
};

// The part of a widget under the pointer, as the widget's `partAt` names it (-1: none). With
// `partAt` it follows the pointer itself (the widget's mouse moves and leave) and repaints the
// widget when the part changes; without, the owner moves it with set() (a drag over items).
class PartHover : public QObject
{
    Q_OBJECT

public:
    explicit PartHover(QWidget* widget, std::function<int(QPoint)> partAt = {});

    int part() const { return _part; }
    bool isOver(int part) const { return part >= 0 && _part == part; }
    // Whether the part changed.
    bool set(int part);
    void clear() { set(-1); }

Q_SIGNALS:
    void changed(int part);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _widget;
    std::function<int(QPoint)> _partAt;
    int _part = -1;
};

} // namespace karvo
