#include "ui/navigation/route.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "common/guard.h"
#include "ui/widgets/clear_layout.h"

namespace karvo {

namespace {

struct BackBlockHooks
{
    std::function<void()> block;
    std::function<void()> unblock;
    int active = 0;
};

BackBlockHooks& backBlockHooks()
{
    static BackBlockHooks hooks;
    return hooks;
}

} // namespace

// ---- RouteFrame ----------------------------------------------------------------------------

RouteFrame::RouteFrame(QWidget* parent)
    : QWidget(parent)
{ }

RouteFrame::~RouteFrame()
{
    if (_popped)
        return;
    _popped = true;
    // Whoever awaits resumes later, from the event loop: resuming inside a destructor would let
    // the waiter see half-destroyed widgets.
    QTimer::singleShot(
        0, QCoreApplication::instance(), [completer = _result]() mutable { completer.complete(QVariant()); });
}

RouteFrame* RouteFrame::of(const QWidget* context)
{
    for (QWidget* current = const_cast<QWidget*>(context); current; current = current->parentWidget()) {
        if (auto* frame = qobject_cast<RouteFrame*>(current))
            return frame;
    }
    return nullptr;
}

void RouteFrame::pop(QVariant result)
{
    if (_popped)
        return;
    _popped = true;
    dismantle();
    Q_EMIT popped(result);
    // Last: the waiter resumes inside this call and may open the next route at once.
    _result.complete(std::move(result));
}

QCoro::Task<bool> RouteFrame::maybePop()
{
    auto alive = guard(this);
    const QList<CommonPopScope*> scopes = findChildren<CommonPopScope*>();
    for (const QPointer<CommonPopScope> scope : scopes) {
        if (!scope)
            continue;
        const bool allowed = co_await scope->allowPop();
        if (!alive || !scope || !allowed)
            co_return false;
    }
    if (!alive || _popped)
        co_return false;
    pop();
    co_return true;
}

QCoro::Task<QVariant> RouteFrame::result()
{
    co_return co_await _result.future();
}

bool popRoute(const QWidget* context, QVariant result)
{
    RouteFrame* frame = RouteFrame::of(context);
    if (!frame || frame->isPopped())
        return false;
    frame->pop(std::move(result));
    return true;
}

// ---- CommonPopScope ------------------------------------------------------------------------

CommonPopScope::CommonPopScope(QWidget* child, OnPop onPop, QWidget* parent)
    : QWidget(parent)
    , _child(child)
    , _onPop(std::move(onPop))
{
    placeIn(this, child);
}

QCoro::Task<bool> CommonPopScope::allowPop()
{
    if (!_onPop)
        co_return true;
    auto alive = guard(this);
    const bool answer = co_await _onPop(this);
    // A scope that went away while it was asked no longer speaks for its route.
    co_return alive&& answer;
}

// ---- SystemBackBlock -----------------------------------------------------------------------

SystemBackBlock::SystemBackBlock(QWidget* child, QWidget* parent)
    : QWidget(parent)
{
    placeIn(this, child);
    ++backBlockHooks().active;
    // After the current frame, as the block is in place only once the bar is shown.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (backBlockHooks().block)
            backBlockHooks().block();
    });
}

SystemBackBlock::~SystemBackBlock()
{
    --backBlockHooks().active;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (backBlockHooks().unblock)
            backBlockHooks().unblock();
    });
}

void SystemBackBlock::setHooks(std::function<void()> backBlock, std::function<void()> unBackBlock)
{
    backBlockHooks().block = std::move(backBlock);
    backBlockHooks().unblock = std::move(unBackBlock);
}

int SystemBackBlock::activeBlocks()
{
    return backBlockHooks().active;
}

} // namespace karvo

#include "moc_route.cpp"
