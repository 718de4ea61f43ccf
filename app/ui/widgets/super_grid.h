#pragma once

// `SuperGrid`: the editor in which the user rearranges and removes the dashboard cards. Every
// item wobbles and carries a delete button; dragging an item over another moves it to that
// item's place while the others glide out of the way, and on release the item springs into its
// new slot before the order is committed. After every committed change (and once at creation)
// `onUpdate` is called; the caller then reads `currentChildren()`, after awaiting
// `isTransformCompleter()` so that a drop still flying is counted.
//
// Dragging is our own (mouse events, no platform drag), so it works offscreen and in tests.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QRectF>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "common/future_ext.h"
#include "ui/widgets/grid.h"
#include "ui/widgets/row_hover.h"

class QAbstractScrollArea;
class QTimer;

namespace karvo {

class AnimationController;
class Clock;
class Debouncer;
class SuperGridCell;

struct SuperGridItem
{
    GridItem cells;
    // The card; owned by the grid from then on.
    QPointer<QWidget> child;
    // The caller's identifier of the item.
    QVariant id;
};

struct SuperGridOptions
{
    // Time source of the hover delay; the system clock when null.
    Clock* clock = nullptr;
    // Source of the wobble amplitudes in [0, 1); random when empty.
    std::function<double()> random;
};

class SuperGrid : public QWidget
{
    Q_OBJECT

public:
    using Options = SuperGridOptions;

    SuperGrid(std::vector<SuperGridItem> children, int crossAxisCount, double mainAxisSpacing, double crossAxisSpacing,
        std::function<void()> onUpdate, QWidget* parent = nullptr, Options options = {});
    ~SuperGrid() override;

    const std::vector<SuperGridItem>& currentChildren() const { return _currentChildren; }
    // Completes with true when no drop is flying, else when the flying drop lands.
    QCoro::Task<bool> isTransformCompleter();
    int crossCount() const { return _crossAxisCount; }
    int length() const { return int(_children.size()); }

    // For tests and the gallery: the slot permutation, the index of the dragged item (−1 for
    // none), whether a drop is flying, and the animations.
    const std::vector<int>& indexList() const { return _indexList; }
    int dragIndex() const { return _dragIndex; }
    // The copy under the pointer while a drag goes on.
    QWidget* dragFeedback() const { return _feedback; }
    bool isDropping() const { return _dropping; }
    AnimationController* transformController() const { return _transformController; }
    AnimationController* dropController() const { return _fakeDragController; }
    AnimationController* shakeController() const { return _shakeController; }
    // The cell widget that shows item `index` (it receives the drag's mouse events).
    QWidget* cellAt(int index) const;
    // The delete button of item `index`, or null while it is hidden.
    QWidget* deleteButtonAt(int index) const;
    // Where item `index` is drawn now, in the grid's coordinates.
    QRectF shownRect(int index) const;

    // The scroll area whose edges a drag scrolls; found among the ancestors when not set.
    void setScrollArea(QAbstractScrollArea* area);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class SuperGridCell;

    std::vector<QRectF> placements(double width) const;
    void rebuild();
    void commit(std::vector<SuperGridItem> children);
    void initState();
    void preTransformState();
    void placeButtons();
    void applyTranslations();
    void applyShake();
    void placeFeedback(QPointF gridOffset);

    void handleDragStarted(int index, QPoint globalPos);
    void handleDragUpdate(QPoint globalPos);
    void handleDragEnd(QPoint globalPos);
    void handleWill(int index);
    QCoro::Task<> transform();
    QCoro::Task<> runDrop(QPointF from);
    QCoro::Task<> handleDelete(int index);
    void autoScroll();
    int hoveredItem(QPoint gridPos) const;

    std::vector<SuperGridItem> _children;
    std::vector<SuperGridItem> _currentChildren;
    std::vector<SuperGridCell*> _cells;
    std::vector<QPointer<QWidget>> _deleteButtons;
    int _crossAxisCount;
    double _mainAxisSpacing;
    double _crossAxisSpacing;
    std::function<void()> _onUpdate;
    Options _options;
    std::unique_ptr<Debouncer> _debouncer;

    std::vector<int> _indexList;
    std::vector<QSizeF> _sizes;
    std::vector<QPointF> _offsets;
    QSizeF _containerSize;
    int _dragIndex = -1;
    QSizeF _dragSize;
    int _targetIndex = -1;
    QPointF _dragOffset;
    QRectF _dragRect;
    // The item the dragged copy is over.
    PartHover* _hover = new PartHover(this);
    QPoint _pressGlobal;
    QPointF _feedbackStart;
    // Per item: the translation now, and the one the running re-pack started from and goes to.
    std::vector<QPointF> _translation;
    std::vector<QPointF> _translationFrom;
    std::vector<QPointF> _translationTo;
    std::vector<double> _shakeFactor;
    bool _dropping = false;
    std::optional<Completer<bool>> _transformCompleter;

    QPointer<QWidget> _feedback;
    AnimationController* _transformController;
    AnimationController* _fakeDragController;
    AnimationController* _shakeController;
    QTimer* _autoScrollTimer;
    QPointer<QAbstractScrollArea> _scrollArea;
};

} // namespace karvo
