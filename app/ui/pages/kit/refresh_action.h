#pragma once

// The app bar's refresh action of a service page, in one widget: the refresh icon button
// (tooltip "Refresh") and what it shows while the page is busy refreshing. Every page's
// refresh action is one of these; the options below say how the page's own refresh behaves.
//
// Two ways to build it:
//
//     // The page runs its refresh through its loader's refresh action (`PageLoader::refresh`):
//     // busy while the loader holds it.
//     auto* refresh = new RefreshAction(_loader, [this] { runDetached(handleRefresh(), u"refresh"_s); });
//
//     // The action runs the refresh itself: busy from the press until the task ends.
//     auto* refresh = new RefreshAction([this] { return fetchList(); });
//     new CommonScaffold(title, body, { refresh });
//
// Options (each a setter, any combination):
// - What busy looks like, `setBusyFace`: `spinner` (the default: a 20 × 20 spinner of stroke 2
//   in the button's place, the button disabled), `disabled` (the button stays, disabled, no
//   spinner) or `none` (no feedback: the button stays enabled; a press while busy runs again).
// - When it is busy, besides the held refresh or the running task:
//   `setFollowsLoading(true)` while any load of the loader runs (`followLoading(other)` adds a
//   second loader: busy while either loads, also before its first load has ended, so a loader
//   that only loads later keeps the action busy until then);
//   `setBusyWhile(condition)` while the page's own condition holds ("disabled until X": busy
//   while X is not yet the case); the page calls `sync()` when the condition changes.
// - A throttle, `setThrottle(window, from, refused)`: a press (or `trigger()`) within `window`
//   runs nothing and calls `refused` with the time since the window began. `from` says when the
//   window begins: `ThrottleFrom::press` at every accepted press, `ThrottleFrom::success` only
//   when the page calls `succeeded()` after a refresh that worked.
// - The spinner's colour, `setSpinnerRole` (on-surface unless the page's look names another).

#include <chrono>
#include <functional>
#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "ui/pages/kit/page_format.h"
#include "ui/theme/color_scheme.h"

namespace karvo {

class CircularProgressIndicator;
class IconButton;
class PageLoader;

class RefreshAction : public QWidget
{
    Q_OBJECT

public:
    enum class BusyFace
    {
        spinner,
        disabled,
        none,
    };
    enum class ThrottleFrom
    {
        press,
        success,
    };

    // A press only calls `pressed`: what a refresh does, and whether it starts at all, stays
    // the page's. Busy while `loader` holds its refresh action.
    RefreshAction(PageLoader* loader, std::function<void()> pressed, QWidget* parent = nullptr);
    // A press runs `refresh`; busy from the press until it ends, whatever its outcome. `loader`
    // (optional) is the one `setFollowsLoading` follows and whose held refresh counts as busy.
    explicit RefreshAction(
        std::function<QCoro::Task<>()> refresh, PageLoader* loader = nullptr, QWidget* parent = nullptr);

    // The button, for its object name and for tests.
    IconButton* button() const { return _button; }
    bool isBusy() const;

    void setBusyFace(BusyFace face);
    void setSpinnerRole(QColor ColorScheme::*role);
    // For a page whose every load counts as a refresh: busy while any load of the loader runs,
    // not only while its refresh action is held.
    void setFollowsLoading(bool follows);
    // Busy while `loader` loads too (with `setFollowsLoading`).
    void followLoading(PageLoader* loader);
    void setBusyWhile(std::function<bool()> condition);
    void setThrottle(std::chrono::milliseconds window, ThrottleFrom from,
        std::function<void(std::chrono::milliseconds sinceWindowBegan)> refused);
    // With `ThrottleFrom::success`: the refresh worked, the window begins now.
    void succeeded();

    // What a press does, for a retry button or a key that shares the action (and its throttle).
    // Ends when the refresh ends (at once for the loader form, whose page runs it detached).
    QCoro::Task<> trigger();
    // Shows the busy state again (after the condition of `setBusyWhile` changed).
    void sync();

private:
    RefreshAction(PageLoader* loader, QWidget* parent);
    // Whether the throttle lets a press through now; calls `refused` when not.
    bool accept();

    QPointer<PageLoader> _loader;
    QList<QPointer<PageLoader>> _followed;
    std::function<void()> _pressed;
    std::function<QCoro::Task<>()> _refresh;
    IconButton* _button;
    CircularProgressIndicator* _spinner;
    QColor ColorScheme::*_spinnerRole;
    BusyFace _face = BusyFace::spinner;
    bool _followsLoading = false;
    int _running = 0;
    std::function<bool()> _busyWhile;
    std::optional<PressThrottle> _throttle;
    ThrottleFrom _throttleFrom = ThrottleFrom::press;
    std::chrono::milliseconds _throttleWindow { 0 };
    std::function<void(std::chrono::milliseconds)> _refused;
};

} // namespace karvo
