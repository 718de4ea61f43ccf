#include "ui/navigation/navigator.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "ui/navigation/route.h"

namespace karvo {

namespace {

QPointer<Navigator>& rootNavigator()
{
    static QPointer<Navigator> navigator;
    return navigator;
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
    _stack->setCurrentWidget(route);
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
    _routes.removeAll(frame);
    _stack->removeWidget(frame);
    if (!_routes.isEmpty() && _routes.last())
        _stack->setCurrentWidget(_routes.last());
    else if (_rootPage)
        _stack->setCurrentWidget(_rootPage);
}

} // namespace karvo

#include "moc_navigator.cpp"
