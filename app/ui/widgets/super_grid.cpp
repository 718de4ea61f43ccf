#include "ui/widgets/super_grid.h"

#include <cmath>
#include <numbers>
#include <random>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "common/debouncer.h"
#include "common/guard.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/drag_scroll.h"
#include "ui/widgets/grid_placement.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/state_layer.h"
#include "ui/widgets/super_grid_model.h"
#include "ui/widgets/transitions.h"

namespace karvo {

namespace {

// Room above and to the right for the delete buttons that overhang the cards.
constexpr int buttonRoom = 8;
const QPointF origin(0, buttonRoom);

} // namespace

// One item: a plain card around the content, which it keeps from input (cards cannot be
// operated while editing). Presses and moves on it start and drive the drag.
class SuperGridCell : public QWidget
{
public:
    SuperGridCell(SuperGrid* grid, int index, QWidget* content)
        : QWidget(grid)
        , _grid(grid)
        , _index(index)
        , _content(content)
        , _effect(new TransformEffect(this))
    {
        content->setParent(this);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        content->show();
        setGraphicsEffect(_effect);
        setCursor(Qt::OpenHandCursor);
        setOwnsDrag(this);
    }

    int index() const { return _index; }
    void setIndex(int index) { _index = index; }
    QWidget* content() const { return _content; }
    TransformEffect* effect() const { return _effect; }

    QSize sizeHint() const override
    {
        return _content->sizeHint().expandedTo(minimumContent()) + QSize(2 * inset, 2 * inset);
    }
    bool hasHeightForWidth() const override { return _content->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        return std::max(_content->heightForWidth(width - 2 * inset), minimumContent().height()) + 2 * inset;
    }

    // Room for the wobble: a turned card stays inside its cell.
    static constexpr int inset = 4;

private:
    QSize minimumContent() const { return _content->minimumSize().expandedTo(_content->minimumSizeHint()); }

public:
protected:
    void resizeEvent(QResizeEvent*) override { _content->setGeometry(rect().adjusted(inset, inset, -inset, -inset)); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(inset + 0.5, inset + 0.5, -inset - 0.5, -inset - 0.5), 14, 14);
        const ColorScheme& scheme = theme().colorScheme();
        painter.fillPath(shape, scheme.surfaceContainerLow);
        painter.setPen(QPen(scheme.outlineVariant, 1));
        painter.drawPath(shape);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || _grid->_dropping)
            return;
        _pressed = true;
        _dragging = false;
        _pressGlobal = event->globalPosition().toPoint();
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!_pressed)
            return;
        const QPoint global = event->globalPosition().toPoint();
        if (!_dragging) {
            // A press and a move start the drag at once: no long press.
            if ((global - _pressGlobal).manhattanLength() < 2)
                return;
            _dragging = true;
            setCursor(Qt::ClosedHandCursor);
            _grid->handleDragStarted(_index, _pressGlobal);
        }
        _grid->handleDragUpdate(global);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!_pressed)
            return;
        _pressed = false;
        setCursor(Qt::OpenHandCursor);
        if (_dragging) {
            _dragging = false;
            _grid->handleDragEnd(event->globalPosition().toPoint());
        }
    }

private:
    SuperGrid* _grid;
    int _index;
    QWidget* _content;
    TransformEffect* _effect;
    bool _pressed = false;
    bool _dragging = false;
    QPoint _pressGlobal;
};

namespace {

// The copy under the pointer, and the copy flying home after the drop: a picture of the card,
// raised on its own surface.
class DragFeedback : public QWidget
{
public:
    DragFeedback(QPixmap picture, QWidget* parent)
        : QWidget(parent)
        , _picture(std::move(picture))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(_picture.deviceIndependentSize().toSize() + QSize(2 * shadow, 2 * shadow));
    }

    static constexpr int shadow = 6;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF picture = QRectF(rect()).adjusted(shadow, shadow, -shadow, -shadow);
        const double in = SuperGridCell::inset;
        const QRectF card = picture.adjusted(in, in, -in, -in);
        // Elevation as a soft edge: a few widening translucent outlines.
        for (int i = shadow; i > 0; --i) {
            QPainterPath ring;
            ring.addRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 14 + i, 14 + i);
            painter.fillPath(ring, fixedColors::blackAt(6));
        }
        painter.drawPixmap(picture.topLeft(), _picture);
    }

private:
    QPixmap _picture;
};

class DeleteButton : public QToolButton
{
public:
    explicit DeleteButton(QWidget* parent)
        : QToolButton(parent)
    {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& scheme = theme().colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.primary);
        painter.drawEllipse(QRectF(rect()));
        // A filled icon button: its state shows as a layer of its ink.
        QPainterPath disc;
        disc.addEllipse(QRectF(rect()));
        paintStateLayer(painter, disc, scheme.onPrimary, widgetState(this));
        paintIcon(painter, QRectF(rect()).adjusted(2, 2, -2, -2), Icons::close, scheme.onPrimary);
    }
};

} // namespace

SuperGrid::SuperGrid(std::vector<SuperGridItem> children, int crossAxisCount, double mainAxisSpacing,
    double crossAxisSpacing, std::function<void()> onUpdate, QWidget* parent, Options options)
    : QWidget(parent)
    , _crossAxisCount(std::max(1, crossAxisCount))
    , _mainAxisSpacing(mainAxisSpacing)
    , _crossAxisSpacing(crossAxisSpacing)
    , _onUpdate(std::move(onUpdate))
    , _options(std::move(options))
    , _debouncer(std::make_unique<Debouncer>(_options.clock ? *_options.clock : Clock::system()))
    , _transformController(new AnimationController(300, this))
    , _fakeDragController(new AnimationController(0, this))
    , _shakeController(new AnimationController(120, this))
    , _autoScrollTimer(new QTimer(this))
{
    if (!_options.random) {
        auto engine = std::make_shared<std::mt19937>(std::random_device {}());
        _options.random = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
    }
    // The cells are placed by hand from the grid's placement, so that they can be translated
    // during a drag without a relayout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    connect(_transformController, &AnimationController::valueChanged, this, [this](double v) {
        const double t = Curves::gridShift.transform(v);
        for (size_t j = 0; j < _translation.size(); ++j)
            _translation[j] = lerp(_translationFrom[j], _translationTo[j], t);
        applyTranslations();
    });
    connect(_fakeDragController, &AnimationController::valueChanged, this, [this](double v) {
        if (_feedback && _dropping) {
            const QPointF at = lerp(_feedbackStart, _dragOffset, v);
            placeFeedback(at);
        }
    });
    connect(_shakeController, &AnimationController::valueChanged, this, &SuperGrid::applyShake);
    _autoScrollTimer->setInterval(AutoScrollStep::durationMs);
    connect(_autoScrollTimer, &QTimer::timeout, this, &SuperGrid::autoScroll);

    // Set once at creation: the caller hears about the list it gave straight away.
    commit(std::move(children));
    _shakeController->repeat(true);
}

SuperGrid::~SuperGrid()
{
    // The copy under the pointer belongs to the window, not to the grid.
    delete _feedback.data();
}

std::vector<QRectF> SuperGrid::placements(double width) const
{
    std::vector<GridCellCount> cells;
    for (const SuperGridItem& item : _children)
        cells.push_back({ item.cells.crossAxisCellCount, item.cells.mainAxisCellCount });
    return placeGrid(width, _crossAxisCount, _mainAxisSpacing, _crossAxisSpacing, cells,
        [this](int index, double childWidth) {
            const QWidget* cell = cellAt(index);
            if (!cell)
                return 0.0;
            return double(
                cell->hasHeightForWidth() ? cell->heightForWidth(int(childWidth)) : cell->sizeHint().height());
        })
        .rects;
}

QCoro::Task<bool> SuperGrid::isTransformCompleter()
{
    if (!_transformCompleter)
        co_return true;
    const Completer<bool> completer = *_transformCompleter;
    co_return co_await completer.future();
}

QWidget* SuperGrid::cellAt(int index) const
{
    return index >= 0 && index < int(_cells.size()) ? _cells[size_t(index)] : nullptr;
}

QWidget* SuperGrid::deleteButtonAt(int index) const
{
    if (index < 0 || index >= int(_deleteButtons.size()))
        return nullptr;
    QWidget* button = _deleteButtons[size_t(index)];
    return button && button->isVisible() ? button : nullptr;
}

QRectF SuperGrid::shownRect(int index) const
{
    const QWidget* cell = cellAt(index);
    return cell ? QRectF(cell->geometry()) : QRectF();
}

void SuperGrid::setScrollArea(QAbstractScrollArea* area)
{
    _scrollArea = area;
}

void SuperGrid::commit(std::vector<SuperGridItem> children)
{
    _children = std::move(children);
    _currentChildren = _children;
    rebuild();
    if (_onUpdate)
        _onUpdate();
}

void SuperGrid::rebuild()
{
    // The cells of the previous order go; the contents stay with their items.
    for (SuperGridCell* cell : _cells) {
        if (cell->content())
            cell->content()->setParent(nullptr);
        cell->deleteLater();
        cell->hide();
    }
    // Later: a button's own click may be what commits.
    for (const QPointer<QWidget>& button : _deleteButtons) {
        if (button) {
            button->hide();
            button->deleteLater();
        }
    }
    _cells.clear();
    _deleteButtons.clear();

    const int n = int(_children.size());
    _indexList.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        _indexList[size_t(i)] = i;
    _shakeFactor.clear();
    for (int i = 0; i < n; ++i) {
        SuperGridItem& item = _children[size_t(i)];
        if (!item.child)
            item.child = new QWidget;
        auto* cell = new SuperGridCell(this, i, item.child);
        cell->show();
        _cells.push_back(cell);
        auto* button = new DeleteButton(this);
        button->setToolTip(QString());
        button->setAccessibleName(l10n().delete_());
        connect(button, &QToolButton::clicked, this, [this, cell, button] {
            // The button goes at once; the card shrinks away, then the others close the gap.
            button->hide();
            runDetached(handleDelete(cell->index()), QStringLiteral("grid delete"));
        });
        button->show();
        _deleteButtons.emplace_back(button);
        // Each wobble swings in phase with a slightly different amplitude.
        _shakeFactor.push_back(_options.random() * 0.3 + 0.7);
    }
    _translation.assign(size_t(n), QPointF());
    _translationFrom = _translation;
    _translationTo = _translation;
    initState();
    updateGeometry();
    resizeEvent(nullptr);
}

void SuperGrid::initState()
{
    _fakeDragController->setValue(0);
    _sizes.assign(_children.size(), QSizeF());
    _offsets.clear();
    _translation.assign(_children.size(), QPointF());
    _translationFrom = _translation;
    _translationTo = _translation;
    _containerSize = QSizeF();
    _dragIndex = -1;
    _dragSize = QSizeF();
    _dragOffset = QPointF();
    _dragRect = QRectF();
    _targetIndex = -1;
    _hover->clear();
}

void SuperGrid::preTransformState()
{
    // The committed places, before any translation.
    const std::vector<QRectF> places = placements(width() - buttonRoom);
    _sizes.clear();
    _offsets.clear();
    for (size_t i = 0; i < _cells.size(); ++i) {
        const QRectF place = i < places.size() ? places[i] : QRectF();
        _sizes.push_back(place.size());
        _offsets.push_back(place.topLeft());
    }
    _containerSize = QSizeF(width() - buttonRoom, height() - buttonRoom);
}

int SuperGrid::heightForWidth(int width) const
{
    double bottom = 0;
    for (const QRectF& rect : placements(width - buttonRoom))
        bottom = std::max(bottom, rect.bottom());
    return int(std::ceil(bottom)) + buttonRoom;
}

QSize SuperGrid::sizeHint() const
{
    const int width = 480;
    return { width, heightForWidth(width) };
}

void SuperGrid::resizeEvent(QResizeEvent*)
{
    applyTranslations();
}

void SuperGrid::showEvent(QShowEvent*)
{
    if (!_scrollArea) {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
                _scrollArea = area;
                break;
            }
        }
    }
}

void SuperGrid::applyTranslations()
{
    const std::vector<QRectF> places = placements(width() - buttonRoom);
    for (size_t i = 0; i < _cells.size() && i < places.size(); ++i) {
        const QPointF shift = i < _translation.size() ? _translation[i] : QPointF();
        const QRectF r = places[i].translated(shift + origin);
        _cells[i]->setGeometry(r.toAlignedRect());
    }
    placeButtons();
}

void SuperGrid::placeButtons()
{
    for (size_t i = 0; i < _cells.size() && i < _deleteButtons.size(); ++i) {
        QWidget* button = _deleteButtons[i];
        if (!button)
            continue;
        const QRect card = _cells[i]->geometry().adjusted(
            SuperGridCell::inset, SuperGridCell::inset, -SuperGridCell::inset, -SuperGridCell::inset);
        // Overhanging the card's top-right corner by 8.
        button->move(card.right() + 1 + 8 - button->width(), card.top() - 8);
        const bool shown = !_dropping && int(i) != _dragIndex && button->property("deleting").isNull();
        button->setVisible(shown);
        button->raise();
    }
    if (_feedback)
        _feedback->raise();
}

void SuperGrid::placeFeedback(QPointF gridOffset)
{
    if (!_feedback)
        return;
    const QPoint local = (gridOffset + origin - QPointF(DragFeedback::shadow, DragFeedback::shadow)).toPoint();
    _feedback->move(_feedback->parentWidget() == this ? local : mapTo(_feedback->parentWidget(), local));
}

void SuperGrid::applyShake()
{
    // ±0.012 radians, eased, scaled per item.
    const double angle = lerp(-0.012, 0.012, Curves::easeInOut.transform(_shakeController->value()));
    for (size_t i = 0; i < _cells.size(); ++i) {
        const bool still = _dropping || int(i) == _dragIndex;
        _cells[i]->effect()->setTurns(still ? 0 : angle * _shakeFactor[i] / (2 * std::numbers::pi));
    }
}

int SuperGrid::hoveredItem(QPoint gridPos) const
{
    for (size_t i = 0; i < _cells.size(); ++i) {
        if (int(i) != _dragIndex && _cells[i]->geometry().contains(gridPos))
            return int(i);
    }
    return -1;
}

void SuperGrid::handleDragStarted(int index, QPoint globalPos)
{
    initState();
    preTransformState();
    if (index < 0 || index >= int(_cells.size()))
        return;
    _dragIndex = index;
    _dragSize = _sizes[size_t(index)];
    _targetIndex = index;
    _dragOffset = _offsets[size_t(index)];
    _dragRect = QRectF(QPointF(mapToGlobal((_offsets[size_t(index)] + origin).toPoint())), _dragSize);
    _pressGlobal = globalPos;

    SuperGridCell* cell = _cells[size_t(index)];
    // The stay-behind copy: the card at 60 %, still.
    cell->effect()->setTurns(0);
    // The card alone: the room around it stays clear, so what lies beneath shows there.
    const qreal ratio = cell->devicePixelRatioF();
    QPixmap picture((QSizeF(cell->size()) * ratio).toSize());
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    cell->render(&picture, {}, {}, QWidget::DrawChildren);
    cell->effect()->setOpacity(0.6);
    delete _feedback.data();
    // Over the whole window, so the copy is never clipped by the grid's own edges.
    _feedback = new DragFeedback(picture, window());
    _feedbackStart = _offsets[size_t(index)];
    placeFeedback(_feedbackStart);
    _feedback->show();
    _feedback->raise();
    placeButtons();
    _autoScrollTimer->start();
}

void SuperGrid::handleDragUpdate(QPoint globalPos)
{
    if (_dragIndex < 0 || !_feedback)
        return;
    const QPoint delta = globalPos - _pressGlobal;
    // Child-anchored: the copy keeps the offset at which it was picked up.
    const QPointF at = _offsets[size_t(_dragIndex)] + QPointF(delta);
    placeFeedback(at);
    // The auto-scroll follows the vertical movement only.
    _dragRect.moveTop(mapToGlobal((_offsets[size_t(_dragIndex)] + origin).toPoint()).y() + delta.y());

    const int hovered = hoveredItem(mapFromGlobal(globalPos));
    if (_hover->set(hovered)) {
        if (hovered >= 0) {
            // Only the last item hovered for 300 ms counts.
            _debouncer->call(
                FunctionTag::handleWill,
                [this, hovered, alive = guard(this)] {
                    if (alive)
                        handleWill(hovered);
                },
                std::chrono::milliseconds(300));
        }
    }
}

void SuperGrid::handleWill(int index)
{
    const int d = _dragIndex;
    if (d < 0 || d > int(_offsets.size()) - 1)
        return;
    const int t = slotOf(_indexList, index);
    if (t < 0 || t == _targetIndex)
        return;
    _indexList = moveInPermutation(_indexList, _targetIndex, t, d);
    _targetIndex = t;
    runDetached(transform(), QStringLiteral("grid transform"));
}

QCoro::Task<> SuperGrid::transform()
{
    const std::vector<QPointF> next
        = packSkyline(_indexList, _sizes, _containerSize, _mainAxisSpacing, _crossAxisSpacing);
    _translationFrom = _translation;
    _translationTo.assign(_children.size(), QPointF());
    for (size_t k = 0; k < _indexList.size() && k < next.size(); ++k) {
        const int j = _indexList[k];
        if (j >= 0 && j < int(_offsets.size()))
            _translationTo[size_t(j)] = next[k] - _offsets[size_t(j)];
    }
    if (_targetIndex >= 0 && _targetIndex < int(next.size()))
        _dragOffset = next[size_t(_targetIndex)];

    auto alive = guard(this);
    _transformController->forward(0.0);
    co_await _transformController->done();
    Q_UNUSED(alive);
}

void SuperGrid::handleDragEnd(QPoint globalPos)
{
    _debouncer->cancel(FunctionTag::handleWill);
    _autoScrollTimer->stop();
    if (_targetIndex == -1)
        return;
    const QPointF dropAt = _offsets[size_t(_dragIndex)] + QPointF(globalPos - _pressGlobal);
    runDetached(runDrop(dropAt), QStringLiteral("grid drop"));
}

QCoro::Task<> SuperGrid::runDrop(QPointF from)
{
    std::vector<SuperGridItem> children = commitDrop(_children, _dragIndex, _targetIndex);
    _currentChildren = children;
    _feedbackStart = from;
    _dropping = true;
    _transformCompleter.emplace();
    // Input off, nothing wobbles, the dragged card's own cell stays empty, the copy flies.
    _cells[size_t(_dragIndex)]->effect()->setOpacity(0);
    for (SuperGridCell* cell : _cells)
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyShake();
    placeButtons();
    auto alive = guard(this);
    _fakeDragController->animateWith(DropSpring::x, DropSpring::isDone, 1.0);
    co_await _fakeDragController->done();
    if (!alive)
        co_return;
    Completer<bool> completer = *_transformCompleter;
    _transformCompleter.reset();
    _dropping = false;
    delete _feedback.data();
    _feedback = nullptr;
    commit(std::move(children));
    completer.complete(true);
}

QCoro::Task<> SuperGrid::handleDelete(int index)
{
    if (index < 0 || index >= int(_cells.size()) || _dropping)
        co_return;
    auto alive = guard(this);
    if (QWidget* button = _deleteButtons[size_t(index)])
        button->setProperty("deleting", true);
    // The card shrinks to 40 % and fades out.
    SuperGridCell* cell = _cells[size_t(index)];
    auto* shrink = new AnimationController(300, cell);
    connect(shrink, &AnimationController::valueChanged, cell, [cell](double v) {
        const double t = Curves::easeIn.transform(v);
        cell->effect()->setScale(lerp(1.0, 0.4, t));
        cell->effect()->setOpacity(1.0 - t);
    });
    shrink->forward();
    co_await shrink->done();
    if (!alive)
        co_return;
    preTransformState();
    const int slot = slotOf(_indexList, index);
    if (slot >= 0)
        _indexList.erase(_indexList.begin() + slot);
    co_await transform();
    if (!alive)
        co_return;
    std::vector<SuperGridItem> children = _children;
    if (QWidget* content = children[size_t(index)].child)
        content->deleteLater();
    children.erase(children.begin() + index);
    commit(std::move(children));
}

void SuperGrid::autoScroll()
{
    if (!_scrollArea || _dragIndex < 0)
        return;
    QWidget* viewport = _scrollArea->viewport();
    const QRect visible(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    QScrollBar* bar = _scrollArea->verticalScrollBar();
    // The dragged rectangle stays where the pointer left it while the content moves under it,
    // so the scroll goes on, a step every 25 ms, until it no longer reaches past the edge.
    const std::optional<double> to = AutoScrollStep::next(bar->value(), bar->minimum(), bar->maximum(), visible.top(),
        visible.top() + visible.height(), _dragRect.top(), _dragRect.bottom());
    if (to)
        bar->setValue(int(std::lround(*to)));
}

} // namespace karvo

#include "moc_super_grid.cpp"
