#pragma once

// A virtualised grid of proxy cards over a list model: a fixed number of equal columns, cells
// of one height, 16 of padding (96 at the bottom, clear of floating buttons) and 8 between
// cells. Only the cells on screen are painted, so a group of thousands opens at once.

#include <optional>

#include <QAbstractItemView>
#include <QPersistentModelIndex>

#include "enum/enum.h"
#include "ui/views/proxies/proxies_layout.h"

namespace karvo {

class ProxyCardDelegate;
class RowHover;

class ProxyGridView : public QAbstractItemView
{
    Q_OBJECT

public:
    explicit ProxyGridView(QWidget* parent = nullptr);

    void setColumns(int columns);
    int columns() const { return _columns; }
    void setCardType(ProxyCardType type);
    ProxyCardType cardType() const;
    double itemHeight() const { return _itemHeight; }
    GridGeometry gridGeometry() const;
    ProxyCardDelegate* cardDelegate() const { return _delegate; }

    int scrollOffset() const;
    void setScrollOffset(int offset);
    int maxScrollExtent() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

Q_SIGNALS:
    // A press (or Enter, Space) on a card: choose that proxy.
    void proxyActivated(const QModelIndex& index);
    // A press on a card's latency or test button (or Ctrl+Enter): test that proxy.
    void delayTestRequested(const QModelIndex& index);
    // After the content height changed (rows, columns, card height).
    void layoutChanged();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dataChanged(
        const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = QList<int>()) override;

private:
    // The cards are painted, not widgets: the view's accessible name tells which card has the
    // keyboard, with its latency, so a screen reader can follow the arrows.
    void describeCurrent();
    void refreshItemHeight();
    void setHovered(const QModelIndex& index, QPoint point);
    // The part of the card of `index` under `point`.
    int zoneAt(const QModelIndex& index, QPoint point) const;

    ProxyCardDelegate* _delegate;
    int _columns = 1;
    double _itemHeight = 0;
    RowHover* _hover;
    // Where the left button went down: a tap is released on the same part of the same card.
    QPersistentModelIndex _pressedIndex;
    int _pressedZone = 0; // no zone
    QPersistentModelIndex _pressed;
};

} // namespace karvo
