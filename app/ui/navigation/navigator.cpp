#include "ui/navigation/navigator.h"

#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "ui/navigation/route.h"
#include "ui/navigation/window_metrics.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/transitions.h"

namespace karvo {

namespace {

QPointer<Navigator>& rootNavigator()
{
    static QPointer<Navigator> navigator;
    return navigator;
}

// A page change in motion: the page being left, as it last looked, drawn over the stack while
// the page taking its place comes in. Wide windows cross-fade (200 ms); narrow ones use the
// shared horizontal axis (300 ms): the old page slides 30 px away and fades out in the first
// third, the new one slides in from 30 px the other way and fades in after it. Input goes
// through to the new page at once.
class RouteTransition final : public QWidget
{
public:
    RouteTransition(QWidget* navigator, QPixmap leaving, QWidget* entering, bool forward)
        : QWidget(navigator)
        , _leaving(std::move(leaving))
        , _entering(entering)
        , _slide(windowMetrics().isMobile())
        , _forward(forward)
        , _animation(new AnimationController(_slide ? 300 : 200, this))
    {
        setObjectName(QStringLiteral("routeTransition"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(navigator->rect());
        if (_slide) {
            _effect = new TransformEffect(entering);
            entering->setGraphicsEffect(_effect);
        }
        connect(_animation, &AnimationController::valueChanged, this, [this](double) { step(); });
        connect(_animation, &AnimationController::ended, this, &RouteTransition::end);
        show();
        raise();
        step();
        _animation->forward();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double t = _animation->value();
        QPainter painter(this);
        if (_slide) {
            const double out = interval(t, 0.0, 0.3, Curves::accelerate);
            painter.setOpacity(1.0 - out);
            painter.drawPixmap(QPointF((_forward ? -30.0 : 30.0) * Curves::fastOutSlowIn.transform(t), 0), _leaving);
        } else {
            painter.setOpacity(1.0 - Curves::easeInOut.transform(t));
            painter.drawPixmap(0, 0, _leaving);
        }
    }

public:
    // Leaves the page coming in as it is without the transition, and goes.
    void end()
    {
        if (_ended)
            return;
        _ended = true;
        _animation->stop();
        if (_entering && _effect && _entering->graphicsEffect() == _effect)
            _entering->setGraphicsEffect(nullptr);
        hide();
        deleteLater();
    }

private:
    void step()
    {
        if (_effect && _entering) {
            const double t = _animation->value();
            const double width = std::max(1, _entering->width());
            const double offset = (_forward ? 30.0 : -30.0) * (1.0 - Curves::fastOutSlowIn.transform(t));
            _effect->setFractionalOffset(QPointF(offset / width, 0));
            _effect->setOpacity(interval(t, 0.3, 1.0, Curves::decelerate));
        }
        update();
    }

    QPixmap _leaving;
    QPointer<QWidget> _entering;
    QPointer<TransformEffect> _effect;
    bool _slide;
    bool _forward;
    bool _ended = false;
    AnimationController* _animation;
};

// The page `navigator` shows now, as it looks, when a change from it is worth animating: not
// before anything is shown, nor where nobody sees it.
QPixmap leavingPicture(QWidget* navigator, QWidget* leaving)
{
    if (!leaving || !navigator->isVisible() || navigator->size().isEmpty() || AnimationController::timeDilation() <= 0)
        return {};
    return leaving->grab();
}

void animateChange(QWidget* navigator, QPixmap leaving, QWidget* entering, bool forward)
{
    if (leaving.isNull() || !entering)
        return;
    // The class has no meta-object of its own: findChildren would take every widget for one.
    for (QObject* child : navigator->children()) {
        if (auto* running = dynamic_cast<RouteTransition*>(child))
            running->end();
    }
    new RouteTransition(navigator, std::move(leaving), entering, forward);
}

} // namespace

// A pushed page inside its route frame.
class PageRoute final : public RouteFrame
{
public:
    PageRoute(Navigator* navigator, QWidget* page)
        : _navigator(navigator)
        , _page(page)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
    }

    QWidget* page() const { return _page; }

protected:
    void dismantle() override
    {
        if (_navigator)
            _navigator->remove(this);
        hide();
        deleteLater();
    }

private:
    QPointer<Navigator> _navigator;
    QWidget* _page;
};

Navigator::Navigator(QWidget* root, QWidget* parent)
    : QWidget(parent)
    , _stack(new QStackedWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stack);
    setRootPage(root);
    connect(_stack, &QStackedWidget::currentChanged, this, [this](int) { Q_EMIT currentChanged(currentPage()); });
}

Navigator::~Navigator()
{
    if (rootNavigator() == this)
        rootNavigator() = nullptr;
}

Navigator* Navigator::of(const QWidget* context)
{
    for (QWidget* current = const_cast<QWidget*>(context); current; current = current->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(current))
            return navigator;
    }
    return rootNavigator();
}

Navigator* Navigator::root()
{
    return rootNavigator();
}

void Navigator::setRoot(Navigator* navigator)
{
    rootNavigator() = navigator;
}

QCoro::Task<QVariant> Navigator::push(QWidget* page)
{
    auto* route = new PageRoute(this, page);
    _routes.append(route);
    _stack->addWidget(route);
    QPixmap leaving = leavingPicture(this, _stack->currentWidget());
    _stack->setCurrentWidget(route);
    animateChange(this, std::move(leaving), route, true);
    page->setFocus(Qt::OtherFocusReason);
    co_return co_await route->result();
}

void Navigator::setRootPage(QWidget* page)
{
    if (_rootPage) {
        _stack->removeWidget(_rootPage);
        _rootPage->deleteLater();
    }
    _rootPage = page;
    if (page) {
        _stack->insertWidget(0, page);
        if (_routes.isEmpty())
            _stack->setCurrentWidget(page);
    }
}

int Navigator::depth() const
{
    return int(_routes.size()) + (_rootPage ? 1 : 0);
}

bool Navigator::canPop() const
{
    return !_routes.isEmpty();
}

QWidget* Navigator::currentPage() const
{
    if (!_routes.isEmpty() && _routes.last())
        return static_cast<PageRoute*>(_routes.last().data())->page();
    return _rootPage;
}

QWidget* Navigator::rootPage() const
{
    return _rootPage;
}

void Navigator::pop(QVariant result)
{
    if (_routes.isEmpty() || !_routes.last())
        return;
    _routes.last()->pop(std::move(result));
}

QCoro::Task<bool> Navigator::maybePop()
{
    if (_routes.isEmpty() || !_routes.last())
        co_return false;
    co_return co_await _routes.last()->maybePop();
}

void Navigator::remove(RouteFrame* frame)
{
    QPixmap leaving = _stack->currentWidget() == frame ? leavingPicture(this, frame) : QPixmap();
    _routes.removeAll(frame);
    _stack->removeWidget(frame);
    QWidget* revealed = !_routes.isEmpty() && _routes.last() ? static_cast<QWidget*>(_routes.last()) : _rootPage.data();
    if (revealed)
        _stack->setCurrentWidget(revealed);
    animateChange(this, std::move(leaving), revealed, false);
}

} // namespace karvo

#include "moc_navigator.cpp"
