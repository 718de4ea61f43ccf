#include "ui/pages/kit/refresh_action.h"

#include <QHBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/progress.h"

using namespace Qt::StringLiterals;

namespace karvo {

RefreshAction::RefreshAction(PageLoader* loader, QWidget* parent)
    : QWidget(parent)
    , _loader(loader)
    , _button(new IconButton(Icons::refresh, QString(), [this] { runDetached(trigger(), u"refresh"_s); }))
    , _spinner(new CircularProgressIndicator(20, 2))
    , _spinnerRole(&ColorScheme::onSurface)
{
    _spinner->setColor(colorScheme().*_spinnerRole);
    _spinner->hide();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_spinner, 0, Qt::AlignCenter);
    row->addWidget(_button);
    if (loader) {
        connect(loader, &PageLoader::refreshingChanged, this, &RefreshAction::sync);
        connect(loader, &PageLoader::changed, this, &RefreshAction::sync);
    }
    connect(&theme(), &Theme::changed, _spinner, [this] { _spinner->setColor(colorScheme().*_spinnerRole); });
    onLocaleChanged(_button, [this] { _button->setToolTip(l10n().refresh()); });
    sync();
}

RefreshAction::RefreshAction(PageLoader* loader, std::function<void()> pressed, QWidget* parent)
    : RefreshAction(loader, parent)
{
    _pressed = std::move(pressed);
}

RefreshAction::RefreshAction(std::function<QCoro::Task<>()> refresh, PageLoader* loader, QWidget* parent)
    : RefreshAction(loader, parent)
{
    _refresh = std::move(refresh);
}

void RefreshAction::setBusyFace(BusyFace face)
{
    _face = face;
    sync();
}

void RefreshAction::setSpinnerRole(QColor ColorScheme::*role)
{
    _spinnerRole = role;
    _spinner->setColor(colorScheme().*_spinnerRole);
}

void RefreshAction::setFollowsLoading(bool follows)
{
    _followsLoading = follows;
    sync();
}

void RefreshAction::followLoading(PageLoader* loader)
{
    _followed.append(loader);
    connect(loader, &PageLoader::changed, this, &RefreshAction::sync);
    sync();
}

void RefreshAction::setBusyWhile(std::function<bool()> condition)
{
    _busyWhile = std::move(condition);
    sync();
}

void RefreshAction::setThrottle(std::chrono::milliseconds window, ThrottleFrom from,
    std::function<void(std::chrono::milliseconds sinceWindowBegan)> refused)
{
    _throttle.emplace(window);
    _throttleWindow = window;
    _throttleFrom = from;
    _refused = std::move(refused);
}

void RefreshAction::succeeded()
{
    if (_throttle)
        _throttle->markNow();
}

bool RefreshAction::isBusy() const
{
    if (_running > 0 || (_loader && _loader->isRefreshing()) || (_busyWhile && _busyWhile()))
        return true;
    if (!_followsLoading)
        return false;
    if (_loader && _loader->isLoading())
        return true;
    for (const QPointer<PageLoader>& loader : _followed) {
        if (loader && loader->isLoading())
            return true;
    }
    return false;
}

bool RefreshAction::accept()
{
    if (!_throttle)
        return true;
    if (const auto left = _throttle->remaining()) {
        if (_refused)
            _refused(_throttleWindow - *left);
        return false;
    }
    if (_throttleFrom == ThrottleFrom::press)
        _throttle->markNow();
    return true;
}

QCoro::Task<> RefreshAction::trigger()
{
    if (!accept())
        co_return;
    if (_pressed) {
        _pressed();
        co_return;
    }
    if (!_refresh)
        co_return;
    const auto alive = guard(this);
    ++_running;
    sync();
    std::exception_ptr failure;
    try {
        co_await _refresh();
    } catch (...) {
        // The action stops spinning whatever the refresh did; the failure goes on.
        failure = std::current_exception();
    }
    if (alive) {
        --_running;
        sync();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void RefreshAction::sync()
{
    const bool busy = _face != BusyFace::none && isBusy();
    const bool spinning = busy && _face == BusyFace::spinner;
    _button->setEnabled(!busy);
    _button->setVisible(!spinning);
    _spinner->setVisible(spinning);
}

} // namespace karvo

#include "moc_refresh_action.cpp"
