#pragma once

// Pull-to-refresh on a scroll area: with the content at its top, a downward drag on it (press
// and drag with the mouse) or continued upward wheel or trackpad scrolling pulls a small round
// indicator down from the top edge. Let go past the threshold (or scroll far enough) and the
// refresh runs, the indicator spinning until it ends; let go before and it springs back. A
// press that does not move past the drag distance stays a click. A scroll area inside the
// content keeps its drags and wheel to itself (it may pull a refresh of its own). The keyboard
// has the page's refresh action instead.

#include <functional>

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "ui/theme/color_scheme.h"

class QAbstractScrollArea;
class QTimer;

namespace karvo {

class AnimationController;
class SpinnerTicker;

class PullToRefresh : public QWidget
{
    Q_OBJECT

public:
    // The indicator's size and how far it rests below the top edge while refreshing.
    static constexpr int diameter = 40;
    static constexpr int displacement = 40;
    // How far the hand travels (or the wheel overscrolls) before a release refreshes.
    static constexpr int threshold = 100;

    enum class Phase
    {
        idle,
        dragging, // following the hand, not yet past the threshold
        armed, // past the threshold: letting go refreshes
        refreshing,
        settling, // springing back or going away
    };

    // Lives on `area` (its child); `refresh` runs once per completed pull.
    PullToRefresh(QAbstractScrollArea* area, std::function<QCoro::Task<>()> refresh);

    // The indicator's colour and the disc's behind it (primary on surface-container-low unless a
    // page names others).
    void setColors(QColor ColorScheme::*indicator, QColor ColorScheme::*background);

    Phase phase() const { return _phase; }
    // How far the indicator is pulled, 0 at rest, 1 at the threshold.
    double pulled() const { return _pull; }
    // The motion that brings it back or away, for tests that step it.
    AnimationController& settle() { return *_settle; }

Q_SIGNALS:
    void phaseChanged(karvo::PullToRefresh::Phase phase);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool atTop() const;
    bool onContent(QObject* watched) const;
    bool inNestedArea(const QWidget* widget) const;
    void setPull(double pull);
    void setPhase(Phase phase);
    void release();
    void startRefresh();
    QCoro::Task<> runRefresh();
    void settleFrom(double pull, bool dismiss);
    void place();

    QPointer<QAbstractScrollArea> _area;
    std::function<QCoro::Task<>()> _refresh;
    Phase _phase = Phase::idle;
    double _pull = 0;
    // Mouse: where the left button went down on the content, and whether this press pulls.
    QPointer<QWidget> _pressed;
    QPointF _pressGlobal;
    quint64 _pressTime = 0;
    bool _tracking = false;
    bool _pulling = false;
    double _wheel = 0; // upward overscroll gathered from the wheel, in pixels
    QTimer* _wheelIdle;
    AnimationController* _settle;
    double _settleFrom = 0;
    bool _dismissing = false;
    SpinnerTicker* _spinner;
    QColor ColorScheme::*_indicator = &ColorScheme::primary;
    QColor ColorScheme::*_background = &ColorScheme::surfaceContainerLow;
};

// Attaches pull-to-refresh to `area`; `refresh` is the page's own load.
PullToRefresh* attachPullToRefresh(QAbstractScrollArea* area, std::function<QCoro::Task<>()> refresh);

} // namespace karvo
