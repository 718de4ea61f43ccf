#pragma once

// The plans tab: the plans the service sells as cards in three tabs (all, periodic,
// one-time). A card's buy button fetches the plan's detail and opens the plan detail page.

#include <optional>

#include <QList>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/account_records.h"
#include "ui/pages/kit/page_format.h"

class QScrollArea;
class QStackedWidget;

namespace karvo {

class CommonScaffold;
class IconButton;
class LoadStateView;
class ActionRunner;
class PageLoader;
class PlanCard;
class PlanTabBar;
class RefreshAction;

class PlansFragment : public QWidget
{
    Q_OBJECT

public:
    explicit PlansFragment(QWidget* parent = nullptr);

    // Loads the plans; the newest of overlapping loads decides what is shown.
    QCoro::Task<> fetchPlans();
    // The app bar's refresh: one at a time, held 500 ms after the load.
    QCoro::Task<> handleRefresh();
    QCoro::Task<> fetchAndShowPlanDetail(qint64 planId);

    // For tests and screenshots.
    int currentIndex() const { return _currentIndex; }
    void setCurrentIndex(int index);
    const QList<Plan>& plans() const { return _plans; }
    bool isLoading() const;
    std::optional<QString> errorMessage() const;
    bool isRefreshing() const;
    bool isLoadingPlan(qint64 id) const { return _loadingPlans.contains(id); }
    QList<PlanCard*> visibleCards() const;
    LoadStateView* stateView() const { return _state; }
    PlanTabBar* tabBar() const { return _tabBar; }
    IconButton* refreshButton() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildPages();
    QWidget* buildTabPage(int index);

    CommonScaffold* _scaffold;
    PageLoader* _loader;
    ActionRunner* _actions;
    LoadStateView* _state;
    PlanTabBar* _tabBar;
    QStackedWidget* _pages;
    RefreshAction* _refresh;
    QList<PlanCard*> _cards;

    QList<Plan> _plans;
    QSet<qint64> _loadingPlans;
    int _currentIndex = 0;
    bool _narrow = false;
    bool _builtNarrow = false;
};

} // namespace karvo
