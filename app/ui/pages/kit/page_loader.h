#pragma once

// The remote-data state of a page, in one object: whether a load runs, the failure text of the
// last one, whether a refresh holds the refresh action, and which load is the newest (an older
// answer arriving late is dropped). A page owns one loader per thing it loads, asks the
// service through `load`, and binds its LoadStateView to it; it never catches service errors
// itself.
//
//     _loader->bind(_state, [this] { return _orders.isEmpty(); });
//     co_await _loader->load(apiService().fetchOrders(), [this](OrderResponse r) { ... });

#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "common/error.h"
#include "enum/enum.h"
#include "ui/pages/kit/page_format.h"

namespace karvo {

class ActionRunner;
class LoadStateView;

class PageLoader : public QObject
{
    Q_OBJECT

public:
    // Starts in the loading state: a page loads as soon as it is built.
    explicit PageLoader(QObject* parent);

    bool isLoading() const { return _loading; }
    const std::optional<QString>& error() const { return _error; }
    bool isRefreshing() const { return _refreshing; }
    // A load after the first while the page keeps showing what it has (quiet reloads).
    bool isReloading() const { return _reloading; }

    // With quiet reloads the loading state belongs to the first load: it ends when that load
    // answers or fails, and later loads do not bring it back. They clear a shown failure at
    // once, leave the data (or the empty face) in place until they end, and say so through
    // `isReloading`. Only `showLoading` shows the loading face again.
    void setQuietReloads(bool quiet) { _quietReloads = quiet; }
    // Back to the loading state, failure cleared, for the loads that follow (a Retry that
    // starts the page over).
    void showLoading();

    // The failure of `part` (a second thing the page loads at the same time) shows on this
    // loader's face too; of two failures the face shows the one that came last. Its loading
    // does not hold the face: the page shows as soon as this loader's load ends. `part` stays
    // the owner of its own load.
    void joinFailures(PageLoader* part);
    // While `action` is busy the bound view shows the loading face (a submit that replaces the
    // page with the spinner).
    void borrowLoadingFace(ActionRunner* action);
    // Loading (counting the borrowing actions), or failed (counting the joined failures): what
    // the face shows.
    bool isShownLoading() const;
    std::optional<QString> shownError() const;

    // Loads asked for closer together than `window` are refused by `accept` (none by default).
    void setThrottle(std::chrono::milliseconds window) { _throttle.emplace(window); }
    // False, and nothing changes, when the throttle refuses a load now; the page says so.
    bool accept() { return !_throttle || _throttle->tryAccept(); }
    // What is left of the throttle's window (none once it has passed).
    std::optional<std::chrono::milliseconds> throttleRemaining() const
    {
        return _throttle ? _throttle->remaining() : std::nullopt;
    }

    // What the user reads for a failure's message; the message itself by default.
    void setFailureText(std::function<QString(const QString& message)> text) { _failureText = std::move(text); }
    // When given, the message of each failure the page shows goes to the log after this prefix.
    void setFailureLog(QString prefix, LogLevel level = LogLevel::info)
    {
        _failureLog = std::move(prefix);
        _failureLogLevel = level;
    }

    // Runs one load: the loading state shows and the error clears; on success `apply` takes
    // the answer, on a service failure the error state shows its text. Nothing is applied when
    // a newer load has started meanwhile or the loader has gone. True when applied.
    template <class T>
    QCoro::Task<bool> load(QCoro::Task<T> request, std::type_identity_t<std::function<void(T)>> apply);

    // The refresh action: one at a time; runs `reload` and keeps the action held `hold` longer.
    // The app bar shows it with a RefreshAction (refresh_action.h).
    QCoro::Task<> refresh(
        std::function<QCoro::Task<>()> reload, std::chrono::milliseconds hold = std::chrono::milliseconds(500));

    // `view` follows the loader from now on; `isEmpty` says whether the page has nothing to show.
    void bind(LoadStateView* view, std::function<bool()> isEmpty);
    // Shows the state again on the bound view (after the page changed its data by itself).
    void sync();
    // The page has its data without a load (another page loaded it): the loading state ends.
    void loaded();

Q_SIGNALS:
    void changed();
    void refreshingChanged(bool refreshing);

private:
    int begin();
    bool isCurrent(int generation) const { return generation == _generation; }
    void finish(std::optional<QString> failure);

    bool _loading = true;
    std::optional<QString> _error;
    bool _refreshing = false;
    bool _quietReloads = false;
    bool _reloading = false;
    int _generation = 0;
    // When the shown failure came, among all loaders: the later of two joined failures shows.
    quint64 _errorOrder = 0;
    std::optional<PressThrottle> _throttle;
    std::function<QString(const QString&)> _failureText;
    QString _failureLog;
    LogLevel _failureLogLevel = LogLevel::info;
    QPointer<LoadStateView> _view;
    QList<QPointer<PageLoader>> _parts;
    QList<QPointer<ActionRunner>> _borrowers;
    std::function<bool()> _isEmpty;
};

template <class T>
QCoro::Task<bool> PageLoader::load(QCoro::Task<T> request, std::type_identity_t<std::function<void(T)>> apply)
{
    const QPointer<PageLoader> alive(this);
    const int generation = begin();
    std::optional<T> answer;
    std::optional<QString> failure;
    try {
        answer = co_await std::move(request);
    } catch (...) {
        // Whatever the load threw ends it: the page never stays loading.
        failure = errorText(std::current_exception());
    }
    if (!alive || !isCurrent(generation))
        co_return false;
    if (answer)
        apply(std::move(*answer));
    finish(std::move(failure));
    co_return bool(answer);
}

} // namespace karvo
