#pragma once

// The body of a live-list page: the rows (model/view, painted by a delegate) or, when there
// are none, the empty state. With "follow newest" on it keeps the newest row in sight; while
// it is off, rows arriving above the reader do not push what they are reading away.

#include <functional>

#include <QWidget>

#include "ui/widgets/null_status.h"

class QAbstractItemDelegate;
class QModelIndex;
class QListView;
class QStackedLayout;

namespace karvo {

class ScrollToEndBox;
class StreamListModelBase;

class StreamList : public QWidget
{
    Q_OBJECT

public:
    // Takes neither the model nor the delegate; give them this widget as their parent.
    StreamList(StreamListModelBase* model, QAbstractItemDelegate* delegate, EmptyIllustration illustration,
        QWidget* parent = nullptr);

    QListView* listView() const { return _view; }
    NullStatus* nullStatus() const { return _empty; }
    ScrollToEndBox* scrollBox() const { return _scrollBox; }
    bool isEmptyShown() const;

    // A press on row `index` (drawn in `rect`) at `pos`, both in viewport coordinates: true
    // when a part of the row took it, so the row does not open.
    using RowPress = std::function<bool(const QModelIndex& index, const QRect& rect, QPoint pos)>;
    void setRowPress(RowPress press);
    // A sideways wheel turn of `delta` pixels (positive to the right) at `pos` over row `index`:
    // true when a part of the row scrolled with it, so the row repaints.
    using RowWheel = std::function<bool(const QModelIndex& index, const QRect& rect, QPoint pos, double delta)>;
    void setRowWheel(RowWheel wheel);
    // The text of row `row` that the copy keys put on the clipboard while it is current.
    void setRowText(std::function<QString(int row)> text);

    void setEmptyLabel(const QString& label);
    // Rows of one height make a long list cheap to lay out.
    void setUniformRows(bool uniform);

    // Keeps the newest entry (the top) in sight; a scroll by the user ends it.
    void setFollowNewest(bool follow);
    bool followNewest() const;

    // Runs the model update, then puts the row the reader was looking at back where it was
    // (unless following the newest rows), and shows the rows or the empty state.
    void update(const std::function<void()>& updateModel);

Q_SIGNALS:
    // The user scrolled while the newest rows were followed.
    void followCancelled();
    // A row was opened (click, Enter).
    void activated(int row);

private:
    void showRowsOrEmpty();

    StreamListModelBase* _model;
    QListView* _view;
    NullStatus* _empty;
    QStackedLayout* _stack;
    ScrollToEndBox* _scrollBox;
};

} // namespace karvo
