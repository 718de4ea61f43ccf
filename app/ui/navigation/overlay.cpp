#include "ui/navigation/overlay.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include "common/guard.h"
#include "common/task.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/motion.h"

namespace karvo {

namespace {

QPointer<QWidget>& rootWindowRef()
{
    static QPointer<QWidget> window;
    return window;
}

// Down-scaled far enough that drawing it back at full size reads as a blur.
constexpr int backdropScale = 10;

} // namespace

QWidget* overlayWindow(const QWidget* context)
{
    if (context)
        return context->window();
    return rootWindowRef();
}

void setRootWindow(QWidget* window)
{
    rootWindowRef() = window;
}

QWidget* rootWindow()
{
    return rootWindowRef();
}

QList<ModalRoute*> openRoutes(const QWidget* window)
{
    QList<ModalRoute*> routes;
    if (!window)
        return routes;
    for (QObject* child : window->children()) {
        auto* route = qobject_cast<ModalRoute*>(child);
        if (route && !route->isPopped())
            routes.append(route);
    }
    return routes;
}

// ---- ModalRoute ----------------------------------------------------------------------------

ModalRoute::ModalRoute(QWidget* window, QWidget* content, Options options)
    : RouteFrame(window)
    , _window(window)
    , _content(content)
    , _options(options)
    , _retake(new QTimer(this))
{
    hide();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    _retake->setSingleShot(true);
    _retake->setInterval(retakeDelayMs);
    connect(_retake, &QTimer::timeout, this, [this] {
        if (isPopped())
            return;
        captureBackdrop();
        repaintBarrier();
    });
    content->setParent(this);
    if (window) {
        setGeometry(window->rect());
        window->installEventFilter(this);
    }
}

ModalRoute::~ModalRoute() = default;

void ModalRoute::open()
{
    _returnFocus = QApplication::focusWidget();
    // A screen reader calls the route by its content's title: its own name, or its first text.
    if (accessibleName().isEmpty()) {
        QString title = _content->accessibleName();
        for (const QLabel* label : _content->findChildren<QLabel*>()) {
            if (!title.isEmpty())
                break;
            if (!label->isHidden())
                title = label->text();
        }
        // A menu without a title is called after the control that opened it.
        if (title.isEmpty() && _returnFocus)
            title = _returnFocus->accessibleName();
        setAccessibleName(title);
    }
    if (_options.blur)
        captureBackdrop();
    if (_window)
        setGeometry(_window->rect());
    show();
    raise();
    if (_window) {
        for (QObject* child : _window->children()) {
            auto* layer = qobject_cast<QWidget*>(child);
            if (layer && layer->isVisible() && layer->property("messageLayer").toBool())
                layer->raise();
        }
    }
    layoutContent();
    // Focus goes to the first control of the content, or the route itself (for Escape).
    if (!focusNextPrevChild(true))
        setFocus(Qt::PopupFocusReason);
    connect(qApp, &QApplication::focusChanged, this, &ModalRoute::holdFocus);
    animateTo(1, _options.enterMs);
}

void ModalRoute::holdFocus(QWidget* old, QWidget* now)
{
    // Only what the route covers: its window, or the area an open container grows over.
    if (isPopped() || !_window || !now || now == this || isAncestorOf(now)
        || (now != _window && !_window->isAncestorOf(now)))
        return;
    const QList<ModalRoute*> open = openRoutes(_window);
    if (open.isEmpty() || open.last() != this)
        return;
    // Messages lie above every route and may take the keyboard.
    for (const QWidget* widget = now; widget && widget != _window; widget = widget->parentWidget()) {
        if (widget->property("messageLayer").toBool())
            return;
    }
    _returnFocus = now;
    const QPointer<QWidget> inside = old && (old == this || isAncestorOf(old)) ? old : nullptr;
    // Not from within the focus change itself: after it has settled.
    QMetaObject::invokeMethod(
        this,
        [this, inside] {
            if (isPopped())
                return;
            if (inside)
                inside->setFocus(Qt::PopupFocusReason);
            else if (!focusNextPrevChild(true))
                setFocus(Qt::PopupFocusReason);
        },
        Qt::QueuedConnection);
}

void ModalRoute::dismantle()
{
    // Off the input path at once; the exit animation only draws.
    disconnect(qApp, &QApplication::focusChanged, this, &ModalRoute::holdFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _content->setEnabled(false);
    if (_window) {
        _window->removeEventFilter(this);
        // Back where the keyboard was (the row that opened this sheet, say), so Escape and Tab
        // go on from there; else the route now on top, else the window.
        QWidget* next
            = _returnFocus && _returnFocus->isVisible() && _returnFocus->isEnabled() && !isAncestorOf(_returnFocus)
            ? _returnFocus.data()
            : nullptr;
        if (!next) {
            const QList<ModalRoute*> below = openRoutes(_window);
            next = below.isEmpty() ? _window.data() : below.last();
        }
        next->setFocus(Qt::PopupFocusReason);
    }
    if (!isVisible() || _options.exitMs <= 0) {
        deleteLater();
        return;
    }
    animateTo(0, _options.exitMs, [this] { deleteLater(); });
}

void ModalRoute::captureBackdrop()
{
    _backdrop = QImage();
    // A window not shown yet has nothing on it to blur: taken once it shows.
    if (!_window || _window->width() <= 0 || _window->height() <= 0 || !_window->isVisible())
        return;
    // What lies beneath this route only: it and the layers above it are left out for the
    // moment. Drawn from the window itself, as a part drawn on its own misplaces what paints
    // through a graphics effect.
    QList<QWidget*> above;
    bool past = false;
    for (QObject* child : _window->children()) {
        past = past || child == this;
        auto* layer = qobject_cast<QWidget*>(child);
        if (past && layer && !layer->isWindow() && layer->isVisible())
            above.append(layer);
    }
    for (QWidget* layer : above) {
        layer->setAttribute(Qt::WA_WState_Visible, false);
        layer->setAttribute(Qt::WA_WState_Hidden, true);
    }
    const QPixmap shot = _window->grab();
    for (QWidget* layer : above) {
        layer->setAttribute(Qt::WA_WState_Hidden, false);
        layer->setAttribute(Qt::WA_WState_Visible, true);
    }
    const QSize small(std::max(1, shot.width() / backdropScale), std::max(1, shot.height() / backdropScale));
    _backdrop = shot.toImage().scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ModalRoute::retakeBackdrop()
{
    if (!_options.blur || isPopped())
        return;
    // Until then the scrim lies over the live window: a picture of another size, or none,
    // must not hide it.
    _backdrop = QImage();
    repaintBarrier();
    // Once the window has come to rest at its new size (a resize by hand sends many).
    _retake->start();
}

void ModalRoute::animateTo(double target, int durationMs, std::function<void()> then)
{
    _atRest = std::move(then);
    // Stopped animations (screenshots) show the route where it comes to rest at once.
    if (durationMs <= 0) {
        if (_animation)
            _animation->stop();
        _progress = target;
        layoutContent();
        progressChanged();
        repaintBarrier();
        if (_atRest)
            std::exchange(_atRest, {})();
        return;
    }
    if (!_animation) {
        _animation = new Tween(durationMs, {}, this);
        connect(_animation, &Tween::valueChanged, this, [this](double progress) {
            _progress = progress;
            layoutContent();
            progressChanged();
            repaintBarrier();
        });
        connect(_animation, &Tween::finished, this, [this] {
            if (_atRest)
                std::exchange(_atRest, {})();
        });
    }
    _animation->stop();
    _animation->setDuration(std::max(1, durationMs));
    _animation->setCurve(target > _progress ? easeOutCubic : easeInCubic);
    _animation->start(_progress, target);
}

void ModalRoute::progressChanged() { }

void ModalRoute::repaintBarrier()
{
    // At rest over its backdrop the route hides the window entirely: what changes beneath it
    // (a ticker, a map) then repaints nothing, and what changes on it repaints only the route.
    setAttribute(Qt::WA_OpaquePaintEvent, !_backdrop.isNull() && !_backdrop.hasAlphaChannel() && barrierOpacity() >= 1);
    update();
}

bool ModalRoute::focusNextPrevChild(bool next)
{
    // Tab cycles inside the route: what lies behind a modal route is out of reach.
    QList<QWidget*> chain;
    for (QWidget* w : _content->findChildren<QWidget*>()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled())
            chain.append(w);
    }
    if (chain.isEmpty())
        return false;
    const int at = int(chain.indexOf(QApplication::focusWidget()));
    const int count = int(chain.size());
    const int target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ModalRoute::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(barrierOpacity());
    if (!_backdrop.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), _backdrop);
    }
    painter.fillRect(rect(), _options.barrier);
}

void ModalRoute::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Through the route's pop scopes, like the back key: a page that guards its changes is
    // asked before a tap outside closes it.
    if (_options.dismissible && !_content->geometry().contains(event->position().toPoint()))
        runDetached(maybePop(), QStringLiteral("dismiss"));
}

void ModalRoute::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        runDetached(maybePop(), QStringLiteral("back"));
        return;
    }
    RouteFrame::keyPressEvent(event);
}

bool ModalRoute::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window && event->type() == QEvent::Resize) {
        setGeometry(_window->rect());
        // The picture behind no longer matches the window.
        retakeBackdrop();
    }
    if (watched == _window && event->type() == QEvent::Show)
        retakeBackdrop();
    return RouteFrame::eventFilter(watched, event);
}

bool ModalRoute::event(QEvent* event)
{
    // The content has no layout above it: a change of its size hint (a message under a field,
    // a longer text) arrives here, and the content would otherwise keep its first size.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        layoutContent();
    return RouteFrame::event(event);
}

void ModalRoute::resizeEvent(QResizeEvent* event)
{
    RouteFrame::resizeEvent(event);
    layoutContent();
}

// ---- DialogRoute ---------------------------------------------------------------------------

DialogRoute::DialogRoute(QWidget* window, QWidget* content, Options options)
    : ModalRoute(window, content, options)
{
    content->setGraphicsEffect(new QGraphicsOpacityEffect(content));
}

void DialogRoute::layoutContent()
{
    QWidget* c = content();
    c->adjustSize();
    QSize size = c->sizeHint().expandedTo(c->minimumSizeHint()).boundedTo(this->size() - QSize(32, 32));
    size = size.expandedTo(c->minimumSize()).boundedTo(c->maximumSize());
    // The size hint of wrapped text assumes a wider line than a narrowed dialog gives it.
    if (c->hasHeightForWidth()) {
        const int needed = c->heightForWidth(size.width());
        const int room = std::min(height() - 32, c->maximumHeight());
        size.setHeight(std::max(size.height(), std::min(needed, room)));
    }
    const double scale = 0.9 + 0.1 * progress();
    const QSize shown(int(std::round(size.width() * scale)), int(std::round(size.height() * scale)));
    const QPoint topLeft((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    c->setGeometry(QRect(topLeft, shown));
}

void DialogRoute::progressChanged()
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(content()->graphicsEffect());
    if (progress() >= 1 && effect) {
        // A settled dialog draws without the effect's off-screen pass.
        content()->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect && progress() < 1) {
        effect = new QGraphicsOpacityEffect(content());
        content()->setGraphicsEffect(effect);
    }
    if (effect)
        effect->setOpacity(progress());
}

// ---- PageOverlayRoute ----------------------------------------------------------------------

namespace {

ModalRoute::Options pageOverlayOptions()
{
    ModalRoute::Options o;
    o.dismissible = false;
    o.blur = false;
    o.enterMs = 0;
    o.exitMs = 0;
    return o;
}

} // namespace

PageOverlayRoute::PageOverlayRoute(QWidget* window, QWidget* page)
    : ModalRoute(window, page, pageOverlayOptions())
{
    setObjectName(QStringLiteral("pageOverlay"));
    setAutoFillBackground(false);
}

void PageOverlayRoute::layoutContent()
{
    content()->setGeometry(rect());
}

void PageOverlayRoute::paintEvent(QPaintEvent*)
{
    // A page, not a scrim: nothing of the routes beneath shows through.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

QCoro::Task<QVariant> showPageOverlay(const QWidget* context, QWidget* page)
{
    QWidget* window = overlayWindow(context);
    if (!window) {
        delete page;
        co_return QVariant();
    }
    auto* route = new PageOverlayRoute(window, page);
    route->open();
    page->setFocus(Qt::OtherFocusReason);
    co_return co_await route->result();
}

QCoro::Task<QVariant> showDialog(const QWidget* context, QWidget* content, ModalRoute::Options options)
{
    QWidget* window = overlayWindow(context);
    if (!window) {
        delete content;
        co_return QVariant();
    }
    if (!options.keepAbove) {
        const QPointer<QWidget> alive(window);
        while (true) {
            const QList<ModalRoute*> open = openRoutes(window);
            const auto above = std::find_if(
                open.cbegin(), open.cend(), [](const ModalRoute* route) { return route->options().keepAbove; });
            if (above == open.cend())
                break;
            auto closing = (*above)->result();
            co_await std::move(closing);
            if (!alive) {
                delete content;
                co_return QVariant();
            }
        }
    }
    // Slowed or stopped with every other animation (a screenshot shows a dialog at rest).
    options.enterMs = int(options.enterMs * AnimationController::timeDilation());
    options.exitMs = int(options.exitMs * AnimationController::timeDilation());
    auto* route = new DialogRoute(window, content, options);
    route->open();
    co_return co_await route->result();
}

} // namespace karvo

#include "moc_overlay.cpp"
