#include "ui/pages/kit/page_loader.h"

#include <qcoro/qcorotimer.h>

#include "ui/pages/kit/load_state.h"

namespace karvo {

PageLoader::PageLoader(QObject* parent)
    : QObject(parent)
{ }

int PageLoader::begin()
{
    if (_quietReloads && _loadedOnce)
        _reloading = true;
    else
        _loading = true;
    _error.reset();
    sync();
    Q_EMIT changed();
    return ++_generation;
}

void PageLoader::finish(std::optional<QString> failure)
{
    _loading = false;
    _reloading = false;
    _loadedOnce = true;
    if (failure)
        _error = _failureText ? _failureText(*failure) : *failure;
    sync();
    Q_EMIT changed();
}

QCoro::Task<> PageLoader::refresh(std::function<QCoro::Task<>()> reload, std::chrono::milliseconds hold)
{
    if (_refreshing)
        co_return;
    const QPointer<PageLoader> alive(this);
    _refreshing = true;
    Q_EMIT refreshingChanged(true);
    co_await reload();
    if (!alive)
        co_return;
    co_await QCoro::sleepFor(hold);
    if (!alive)
        co_return;
    _refreshing = false;
    Q_EMIT refreshingChanged(false);
}

void PageLoader::bind(LoadStateView* view, std::function<bool()> isEmpty)
{
    _view = view;
    _isEmpty = std::move(isEmpty);
    sync();
}

void PageLoader::sync()
{
    if (_view)
        _view->select(_loading, _error, _isEmpty && _isEmpty());
}

} // namespace karvo
