#include "ui/pages/plans/plans_fragment.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/open_plan_detail.h"
#include "ui/pages/kit/page_format.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/pages/plans/plan_card.h"
#include "ui/pages/plans/plan_detail_page.h"
#include "ui/pages/plans/plan_logic.h"
#include "ui/pages/plans/plan_tab_bar.h"
#include "ui/theme/icons.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/pull_to_refresh.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace karvo {

namespace {

QScrollArea* scrollAreaFor(QWidget* content)
{
    auto* area = new QScrollArea;
    // Only a frame around the plans: Tab goes from plan to plan.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return area;
}

} // namespace

PlansFragment::PlansFragment(QWidget* parent)
    : QWidget(parent)
    , _loader(new PageLoader(this))
    , _actions(new ActionRunner(this))
    , _state(new LoadStateView)
    , _tabBar(new PlanTabBar)
    , _pages(new QStackedWidget)
{
    setObjectName(QStringLiteral("plansFragment"));
    _refresh = new RefreshAction(_loader, [this] { runDetached(handleRefresh(), QStringLiteral("plans refresh")); });
    _refresh->button()->setObjectName(QStringLiteral("plansRefresh"));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The bar keeps 8 above and below itself for its shadow.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_tabBar);
    column->addWidget(_pages, 1);
    _state->setDataWidget(content);
    // The failure face is the text and Retry alone.
    _state->setErrorIcon(0);
    _state->setErrorTitleShown(false);
    _state->setRetryIcon(0);
    _state->setOnRetry([this] { runDetached(fetchPlans(), QStringLiteral("plans")); });
    // The service's text follows the page's own directly, as it came.
    _loader->setFailureText([](const QString& message) { return l10n().getPlanDetailFailed() + message; });
    _loader->bind(_state, [this] { return _plans.isEmpty(); });

    _scaffold = new CommonScaffold(QString(), _state, { _refresh });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scaffold);

    connect(_tabBar, &PlanTabBar::currentChanged, this, [this](int index) {
        _currentIndex = index;
        _pages->setCurrentIndex(index);
    });
    onLocaleChanged(this, [this] {
        const AppLocalizations& l = l10n();
        _scaffold->setTitle(l.plans());
        _state->setEmpty(l.noPlanUse());
        rebuildPages();
    });
    runDetached(fetchPlans(), QStringLiteral("plans"));
}

bool PlansFragment::isLoading() const
{
    return _loader->isLoading();
}

std::optional<QString> PlansFragment::errorMessage() const
{
    return _loader->error();
}

bool PlansFragment::isRefreshing() const
{
    return _loader->isRefreshing();
}

IconButton* PlansFragment::refreshButton() const
{
    return _refresh->button();
}

QCoro::Task<> PlansFragment::fetchPlans()
{
    co_await _loader->load(apiService().fetchPlans(), [this](PlanResponse response) {
        _plans = std::move(response.data);
        rebuildPages();
    });
}

QCoro::Task<> PlansFragment::handleRefresh()
{
    co_await _loader->refresh([this] { return fetchPlans(); });
}

QCoro::Task<> PlansFragment::fetchAndShowPlanDetail(qint64 planId)
{
    if (_loadingPlans.contains(planId))
        co_return;
    const auto alive = guard(this);
    _loadingPlans.insert(planId);
    for (PlanCard* card : std::as_const(_cards)) {
        if (card->plan().id == planId)
            card->setLoading(true);
    }
    // The card's button shows the wait; the tab waits as long as the request does.
    auto fetch = fetchPlanDetail(_actions, planId,
        ActionFailure::prefixed([] { return l10n().gettingPlanInfoFailed(); }, u":"_s)
            .on(colorScheme().error)
            .fixedBar(),
        PlanDetailFetch { .timeout = std::nullopt });
    std::optional<Plan> detail = co_await std::move(fetch);
    if (!alive)
        co_return;
    _loadingPlans.remove(planId);
    for (PlanCard* card : std::as_const(_cards)) {
        if (card->plan().id == planId)
            card->setLoading(false);
    }
    if (!detail)
        co_return;
    auto push = pushPlanDetail(this, std::move(*detail));
    co_await std::move(push);
}

void PlansFragment::setCurrentIndex(int index)
{
    _tabBar->setCurrentIndex(index);
}

QList<PlanCard*> PlansFragment::visibleCards() const
{
    QList<PlanCard*> shown;
    if (QWidget* page = _pages->currentWidget()) {
        for (PlanCard* card : page->findChildren<PlanCard*>())
            shown.append(card);
    }
    return shown;
}

void PlansFragment::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _narrow = isNarrowWidth(event->size().width());
    _tabBar->setNarrow(_narrow);
    _tabBar->parentWidget()->layout()->setContentsMargins(_narrow ? 12 : 8, 0, _narrow ? 12 : 8, 0);
    if (_narrow != _builtNarrow)
        rebuildPages();
}

void PlansFragment::rebuildPages()
{
    _builtNarrow = _narrow;
    _cards.clear();
    while (_pages->count() > 0) {
        QWidget* page = _pages->widget(0);
        _pages->removeWidget(page);
        page->deleteLater();
    }
    for (int i = 0; i < 3; ++i)
        _pages->addWidget(buildTabPage(i));
    _pages->setCurrentIndex(_currentIndex);
}

QWidget* PlansFragment::buildTabPage(int index)
{
    const QList<Plan> plans = filterPlans(_plans, PlanTab(index));
    if (plans.isEmpty()) {
        auto* empty = new LoadStateView;
        const AppLocalizations& l = l10n();
        empty->setEmpty(l.noPlanUse(), Icons::inventory2, l.switchCategory());
        empty->showEmpty();
        return empty;
    }
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    // The page's inset (8 narrow, 16 wide), then the list's own 8 at the sides and below; the
    // cards keep room for their shadows, which the spacing gives back.
    const QMargins room = PlanCard::shadowRoom();
    const int side = (_narrow ? 8 : 16) + 8;
    grid->setContentsMargins(side - room.left(), 0, side - room.right(), 8 - room.bottom());
    grid->setHorizontalSpacing(8 - room.left() - room.right());
    grid->setVerticalSpacing((_narrow ? 6 : 8) - room.top() - room.bottom());
    const int columns = _narrow ? 1 : 2;
    for (int i = 0; i < plans.size(); ++i) {
        auto* card = new PlanCard(plans.at(i), _narrow,
            [this](qint64 id) { runDetached(fetchAndShowPlanDetail(id), QStringLiteral("plan detail")); });
        card->setLoading(_loadingPlans.contains(plans.at(i).id));
        _cards.append(card);
        grid->addWidget(card, i / columns, i % columns, Qt::AlignTop);
    }
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    grid->setRowStretch((plans.size() + columns - 1) / columns, 1);
    QScrollArea* area = scrollAreaFor(content);
    // The list and the two columns pull to reload; the empty face has nothing to pull.
    attachPullToRefresh(area, [this] { return fetchPlans(); });
    return area;
}

} // namespace karvo

#include "moc_plans_fragment.cpp"
