#include "ui/pages/kit/page_loader.h"

#include <exception>

#include <qcoro/qcorotimer.h>

#include "common/print.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/pages/kit/load_state.h"

namespace karvo {

PageLoader::PageLoader(QObject* parent)
    : QObject(parent)
{ }

int PageLoader::begin()
{
    if (_quietReloads && !_loading)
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
    if (failure) {
        static quint64 failures = 0;
        _errorOrder = ++failures;
        _error = _failureText ? _failureText(*failure) : *failure;
        if (!_failureLog.isEmpty())
            commonPrint().log(_failureLog + *failure, _failureLogLevel);
    }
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
    // A reload that throws still ends the refresh, or the action would spin for good; the
    // failure goes on to the caller.
    std::exception_ptr failure;
    try {
        co_await reload();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (!failure) {
        co_await QCoro::sleepFor(hold);
        if (!alive)
            co_return;
    }
    _refreshing = false;
    Q_EMIT refreshingChanged(false);
    if (failure)
        std::rethrow_exception(failure);
}

void PageLoader::loaded()
{
    ++_generation;
    finish(std::nullopt);
}

void PageLoader::bind(LoadStateView* view, std::function<bool()> isEmpty)
{
    _view = view;
    _isEmpty = std::move(isEmpty);
    sync();
}

void PageLoader::showLoading()
{
    _loading = true;
    _error.reset();
    sync();
    Q_EMIT changed();
}

void PageLoader::joinFailures(PageLoader* part)
{
    _parts.append(part);
    connect(part, &PageLoader::changed, this, &PageLoader::sync);
    sync();
}

void PageLoader::borrowLoadingFace(ActionRunner* action)
{
    _borrowers.append(action);
    connect(action, &ActionRunner::busyChanged, this, &PageLoader::sync);
    sync();
}

bool PageLoader::isShownLoading() const
{
    if (_loading)
        return true;
    for (const QPointer<ActionRunner>& action : _borrowers) {
        if (action && action->isBusy())
            return true;
    }
    return false;
}

std::optional<QString> PageLoader::shownError() const
{
    const PageLoader* latest = _error ? this : nullptr;
    for (const QPointer<PageLoader>& part : _parts) {
        if (part && part->error() && (!latest || part->_errorOrder > latest->_errorOrder))
            latest = part;
    }
    return latest ? latest->error() : std::nullopt;
}

void PageLoader::sync()
{
    if (_view)
        _view->select(isShownLoading(), shownError(), _isEmpty && _isEmpty());
}

} // namespace karvo
