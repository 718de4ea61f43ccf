#pragma once

// The list of added rules. A tap on a card edits its rule, a tap on its check box selects it;
// a long press picks it up, and dropping it reports the move as the list sees it: the old row
// and the gap it was dropped into, counted before the row left its place. From the keyboard: Space selects, Enter
// edits, Ctrl+Up and Ctrl+Down move the current rule.

#include <functional>

#include <QListView>
#include <QPoint>

class QTimer;

namespace karvo {

class RowHover;

class RulesListView : public QListView
{
    Q_OBJECT

public:
    static constexpr int longPressMs = 400;

    explicit RulesListView(QWidget* parent = nullptr);

    bool isDragging() const { return _dragFrom >= 0; }
    int dragFrom() const { return _dragFrom; }
    // The gap a drop would go into now.
    int dropGap() const { return _dropGap; }

    // Drag steps, also for tests: pick up the row, follow the pointer (view coordinates),
    // drop (false: put back).
    void startDrag(int row, QPoint pos);
    void moveDrag(QPoint pos);
    void endDrag(bool drop = true);

Q_SIGNALS:
    void toggled(int row);
    void editRequested(int row);
    void moved(int oldIndex, int newIndex);

protected:
    // Our drag takes a row; Qt's, for a whole selection, keeps its name.
    using QListView::startDrag;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int gapAt(int y) const;
    void autoScroll(int y);

    QTimer* _longPress;
    RowHover* _hover;
    QPoint _pressPos;
    int _pressedRow = -1;
    int _dragFrom = -1;
    int _dropGap = -1;
    QPoint _dragPos;
    int _grabOffset = 0;
};

} // namespace karvo
