#pragma once

// The proxy groups of the running configuration as tabs, each tab a grid of proxy cards. The
// tab strip scrolls sideways; when it is wider than the view a "more" button at its end opens
// a sheet of group chips for direct jumps. Switching tabs records the group as the current
// profile's current group. Grids are built when their tab is first shown and then kept.

#include <optional>

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "models/core_data.h"
#include "models/view_state.h"
#include "ui/views/kit/view_destinations.h"

class QScrollArea;
class QStackedWidget;
class QTabBar;

namespace karvo {

class AnimationController;
class AppController;
class DelayTester;
class IconButton;
class NullStatus;
class ProviderContainer;
class ProxyGroupView;

class ProxiesTabView : public ProxyGroupTabs
{
    Q_OBJECT

public:
    // Over the process-wide controller and its state.
    explicit ProxiesTabView(QWidget* parent = nullptr);
    ProxiesTabView(ProviderContainer& ref, AppController& controller, DelayTester& tester, QWidget* parent = nullptr);
    ~ProxiesTabView() override;

    // Tests every proxy the current group's grid shows (an empty run when it has none yet).
    QCoro::Task<> delayTestCurrentGroup() override;
    // Scrolls the current group's grid to its selected proxy.
    void scrollToGroupSelected() override;

    // For tests and the gallery.
    QTabBar* tabBar() const { return _tabBar; }
    bool isOverflowing() const { return _overflow; }
    IconButton* moreButton() const { return _more; }
    // The grid of tab `index`, when it has been built.
    ProxyGroupView* groupView(int index) const;
    int currentIndex() const;
    // The clock of the pages' sideways motion.
    AnimationController& pageMotion() const { return *_settle; }
    // Opens the sheet of group chips; completes when it closes.
    QCoro::Task<QVariant> showMoreMenu();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncTabs();
    void rebuildTabs(const QStringList& names, const std::optional<QString>& currentName);
    void updatePages();
    void ensurePage(int index);
    void onTabChanged(int index);
    void updateOverflow();
    void placeMoreButton();
    void restyle();
    // The grid of the current group: the current tab when it shows that group, else the
    // first tab of that name.
    ProxyGroupView* currentGroupView() const;
    // A sideways drag on a group's grid moves it aside and brings in the neighbouring group;
    // let go past half the width (or flung) it goes on to that group, else it slides back.
    bool swipeEvent(QObject* viewport, QEvent* event);
    void setSwipeOffset(double offset);
    void settleSwipe(double velocity);
    void endSwipe(int index);
    // Lays group `from` at `offset` and group `to` right beside it, the tab line that share of
    // the way between their tabs.
    void placePages(int from, int to, double offset);
    // A tab chosen by a tap slides in over the page's width while the line moves to it.
    void slidePages(int from, int to);
    // Ends any motion: the current group alone, in place.
    void landPages();

    ProviderContainer& _ref;
    AppController& _controller;
    DelayTester& _tester;
    ProxiesTabState _state;
    QStringList _names;
    Mode _mode = Mode::rule;

    QWidget* _header;
    QScrollArea* _strip;
    QTabBar* _tabBar;
    IconButton* _more;
    QWidget* _moreBox;
    QStackedWidget* _root;
    QStackedWidget* _pages;
    QList<QPointer<ProxyGroupView>> _groupViews;
    NullStatus* _empty;
    bool _overflow = false;
    bool _rebuilding = false;

    struct Swipe
    {
        bool pressed = false;
        bool moving = false;
        QPointF from;
        double offset = 0;
        // The last moves, for the speed of a fling: (ms, x).
        QList<std::pair<quint64, double>> samples;
    };
    Swipe _swipe;
    AnimationController* _settle;
    bool _cancellingPress = false;
    // The group on screen, where the next tab change slides from.
    int _shown = -1;
    // A swipe lands on the group it has already brought in.
    bool _landing = false;
};

} // namespace karvo
