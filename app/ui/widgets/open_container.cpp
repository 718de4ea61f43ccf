#include "ui/widgets/open_container.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/overlay.h"
#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/motion.h"

namespace karvo {

namespace {

// The growing box: its surface colour, the picture of the row scaled to its width, and the
// live page over it, clipped to the box.
class ContainerFrame : public QWidget
{
public:
    ContainerFrame(QPixmap closedPicture, QWidget* page)
        : _closedPicture(std::move(closedPicture))
        , _page(page)
    {
        page->setParent(this);
        _pageOpacity = new QGraphicsOpacityEffect(page);
        _pageOpacity->setOpacity(0);
        page->setGraphicsEffect(_pageOpacity);
    }

    QWidget* page() const { return _page; }

    void setFrame(QColor color, double closedOpacity, double openOpacity, QSize openSize, bool settled)
    {
        _color = color;
        _closedOpacity = closedOpacity;
        _page->setGeometry(QRect(QPoint(0, 0), openSize));
        if (settled) {
            // Open and still: the page alone, drawn without the effect's extra pass.
            if (_page->graphicsEffect()) {
                _page->setGraphicsEffect(nullptr);
                _pageOpacity = nullptr;
            }
        } else {
            if (!_pageOpacity) {
                _pageOpacity = new QGraphicsOpacityEffect(_page);
                _page->setGraphicsEffect(_pageOpacity);
            }
            _pageOpacity->setOpacity(openOpacity);
        }
        _settled = settled;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), _color);
        if (_settled || _closedPicture.isNull() || _closedOpacity <= 0)
            return;
        // Fit to width, from the top-left corner.
        const double ratio = double(width()) / std::max(1.0, _closedPicture.deviceIndependentSize().width());
        painter.setOpacity(_closedOpacity);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRectF(0, 0, width(), _closedPicture.deviceIndependentSize().height() * ratio),
            _closedPicture, QRectF(_closedPicture.rect()));
    }

private:
    QPixmap _closedPicture;
    QWidget* _page;
    QGraphicsOpacityEffect* _pageOpacity;
    QColor _color;
    double _closedOpacity = 1;
    bool _settled = false;
};

class ContainerRoute : public ModalRoute
{
public:
    ContainerRoute(QWidget* area, ContainerFrame* frame, QPointer<QWidget> row, int durationMs)
        : ModalRoute(area, frame, options(durationMs))
        , _area(area)
        , _frame(frame)
        , _row(std::move(row))
        , _animation(new AnimationController(durationMs, this))
    {
        setObjectName(QStringLiteral("openContainer"));
        measureRow();
        connect(_animation, &AnimationController::valueChanged, this, [this] { layoutContent(); });
        connect(_animation, &AnimationController::statusChanged, this, [this](AnimationController::Status status) {
            _previousStatus = _status;
            _status = status;
            layoutContent();
        });
        connect(this, &RouteFrame::popped, this, [this] {
            // The row may have moved or scrolled while the page was open.
            measureRow();
            _animation->reverse();
        });
        connect(_animation, &AnimationController::ended, this, [this](bool completed) {
            if (completed && _animation->status() == AnimationController::Status::dismissed && _row)
                _row->setVisible(true);
        });
    }

    void start()
    {
        open();
        _animation->forward();
        layoutContent();
    }

    AnimationController* animation() const { return _animation; }
    QWidget* page() const { return _frame->page(); }

protected:
    static Options options(int durationMs)
    {
        Options o;
        o.dismissible = false;
        o.blur = false;
        o.barrier = Qt::transparent;
        o.enterMs = int(durationMs * AnimationController::timeDilation());
        o.exitMs = int(durationMs * AnimationController::timeDilation());
        return o;
    }

    void layoutContent() override
    {
        if (!_animation)
            return;
        using Status = AnimationController::Status;
        const double v = _animation->value();
        const bool reversing = _status == Status::reverse;
        // A change of direction mid-way keeps the plain forms, so nothing jumps.
        const bool interrupted = (_previousStatus == Status::forward || _previousStatus == Status::reverse)
            && (_status == Status::forward || _status == Status::reverse);
        const bool flip = reversing && !interrupted;
        // Without its reverse curve a reversed animation keeps the forward one.
        const double curved = flip ? Curves::fastOutSlowIn.flippedTransform(v) : Curves::fastOutSlowIn.transform(v);
        const QRectF open(QPointF(0, 0), QSizeF(size()));
        const QRectF shown(lerp(_closedRect.topLeft(), open.topLeft(), curved),
            QSizeF(lerp(_closedRect.width(), open.width(), curved), lerp(_closedRect.height(), open.height(), curved)));
        const TweenSequence<double> openOpacity
            = flip ? openContainerOpenOpacity().flipped() : openContainerOpenOpacity();
        const TweenSequence<double> closedOpacity
            = flip ? openContainerClosedOpacity().flipped() : openContainerClosedOpacity();
        const QColor surface = theme().colorScheme().surface;
        const TweenSequence<QColor> color
            = flip ? openContainerColor(surface, surface).flipped() : openContainerColor(surface, surface);
        _frame->setGeometry(shown.toAlignedRect());
        const bool settled = _status == Status::completed;
        _frame->setFrame(color.transform(v), closedOpacity.transform(v), openOpacity.transform(v), size(), settled);
    }

private:
    void measureRow()
    {
        // A row that has left its page keeps the last rectangle; its page is left alone.
        if (!_row || !_area || _row->window() != _area->window())
            return;
        _closedRect = QRectF(QRect(_area->mapFromGlobal(_row->mapToGlobal(QPoint(0, 0))), _row->size()));
    }

    QPointer<QWidget> _area;
    ContainerFrame* _frame;
    QPointer<QWidget> _row;
    AnimationController* _animation;
    QRectF _closedRect;
    AnimationController::Status _status = AnimationController::Status::dismissed;
    AnimationController::Status _previousStatus = AnimationController::Status::dismissed;
};

} // namespace

OpenContainer::OpenContainer(
    ClosedBuilder closedBuilder, OpenBuilder openBuilder, OnClosed onClosed, QWidget* parent, Options options)
    : QWidget(parent)
    , _openBuilder(std::move(openBuilder))
    , _onClosed(std::move(onClosed))
    , _options(options)
{
    _closed = closedBuilder([this] { runDetached(openContainer(), QStringLiteral("open container")); });
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(_closed);
    // While the page is open the row's place stays taken.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    if (_options.tappable)
        _closed->installEventFilter(this);
}

AnimationController* OpenContainer::animation() const
{
    auto* route = dynamic_cast<ContainerRoute*>(_route.data());
    return route ? route->animation() : nullptr;
}

QWidget* OpenContainer::openedWidget() const
{
    auto* route = dynamic_cast<ContainerRoute*>(_route.data());
    return route && _isOpen ? route->page() : nullptr;
}

bool OpenContainer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _closed && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && _closed->rect().contains(mouse->position().toPoint()))
            runDetached(openContainer(), QStringLiteral("open container"));
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<QVariant> OpenContainer::openContainer()
{
    if (_isOpen)
        co_return QVariant();
    _isOpen = true;
    auto alive = guard(this);
    // Copied: the caller hears the result even when the row is gone by then.
    const OnClosed onClosed = _onClosed;
    // Started in its own statement: temporaries inside a co_await operand are not safe with
    // every compiler.
    QCoro::Task<QVariant> opening = showOpenContainer(
        this, [this](CloseAction close) { return _openBuilder(std::move(close)); }, _options.transitionDurationMs,
        [alive, this](QWidget* route) {
            if (alive)
                _route = route;
        });
    const QVariant result = co_await std::move(opening);
    if (alive)
        _isOpen = false;
    if (onClosed)
        onClosed(result);
    co_return result;
}

QCoro::Task<QVariant> showOpenContainer(
    QWidget* closed, OpenContainer::OpenBuilder openBuilder, int durationMs, std::function<void(QWidget*)> opened)
{
    QWidget* area = Navigator::of(closed);
    if (!area)
        area = overlayWindow(closed);
    if (!area || !openBuilder)
        co_return QVariant();
    auto routeRef = std::make_shared<QPointer<ContainerRoute>>();
    QWidget* page = openBuilder([routeRef](QVariant value) {
        if (*routeRef)
            (*routeRef)->pop(std::move(value));
    });
    auto* frame = new ContainerFrame(closed->grab(), page);
    auto* route = new ContainerRoute(area, frame, QPointer<QWidget>(closed), durationMs);
    *routeRef = route;
    if (opened)
        opened(route);
    // The row's place is held while its picture grows into the page.
    QSizePolicy policy = closed->sizePolicy();
    if (!policy.retainSizeWhenHidden()) {
        policy.setRetainSizeWhenHidden(true);
        closed->setSizePolicy(policy);
    }
    closed->hide();
    route->start();
    co_return co_await route->result();
}

} // namespace karvo

#include "moc_open_container.cpp"
