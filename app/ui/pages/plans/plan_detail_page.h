#pragma once

// Where a purchase starts: one plan with its billing periods as price cards, a notice for
// the chosen kind of purchase, a coupon check, the price summary, and "Buy now", which
// creates the order and opens the payment page.

#include <optional>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/account_records.h"
#include "ui/pages/kit/page_format.h"
#include "ui/pages/plans/plan_logic.h"

class QGridLayout;
class QScrollArea;
class QVBoxLayout;

namespace karvo {

class ActionRunner;
class BusyButton;
class PageLoader;
class RefreshAction;
class SurfaceBox;
class TextField;
class ThemedLabel;

class PlanDetailPage : public QWidget
{
    Q_OBJECT

public:
    PlanDetailPage(
        const Plan& planDetail, std::optional<bool> selectResetOption = std::nullopt, QWidget* parent = nullptr);

    QCoro::Task<> checkCoupon();
    QCoro::Task<> handleBuyNow();
    // Reloads the subscription (the reset option depends on it); throttled to once per 1.5 s.
    QCoro::Task<> refreshData();

    // For tests and screenshots.
    const Plan& plan() const { return _plan; }
    QList<PriceOption> options() const;
    const std::optional<PriceOption>& selectedOption() const { return _selectedOption; }
    void selectOption(const QString& periodKey);
    const std::optional<Coupon>& appliedCoupon() const { return _appliedCoupon; }
    std::optional<QString> couponError() const { return _couponError; }
    TextField* couponField() const { return _couponField; }
    BusyButton* checkButton() const { return _checkButton; }
    BusyButton* buyButton() const { return _buyButton; }
    bool isSubmitting() const;
    bool isRefreshing() const;
    qint64 discountedPrice(qint64 price) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void rebuildOptions();
    void rebuildSelection();
    void refreshButtons();
    QWidget* buildPriceCard(const PriceOption& option);
    QWidget* buildNotice(const QString& periodKey);
    QWidget* buildSummary(const PriceOption& option);
    QWidget* buildAppliedCoupon(const Coupon& coupon);

    Plan _plan;
    bool _selectResetOption;
    std::optional<PriceOption> _selectedOption;
    std::optional<Coupon> _appliedCoupon;
    std::optional<QString> _couponError;
    ActionRunner* _couponCheck;
    ActionRunner* _order;
    ActionRunner* _reload;
    PressThrottle _refreshThrottle { std::chrono::milliseconds(1500) };
    bool _narrow = false;

    QScrollArea* _scroll;
    QVBoxLayout* _column;
    ThemedLabel* _headerName;
    ThemedLabel* _headerLine;
    ThemedLabel* _periodTitle;
    ThemedLabel* _couponTitle;
    QWidget* _optionGrid = nullptr;
    QVBoxLayout* _optionHolder;
    QVBoxLayout* _noticeHolder;
    QVBoxLayout* _couponHolder;
    QVBoxLayout* _summaryHolder;
    TextField* _couponField;
    BusyButton* _checkButton;
    BusyButton* _buyButton;
};

// The plan detail as a page of its own: app bar "Plan detail" with a refresh action.
class PlanDetailScaffold : public QWidget
{
    Q_OBJECT

public:
    PlanDetailScaffold(
        const Plan& planDetail, std::optional<bool> selectResetOption = std::nullopt, QWidget* parent = nullptr);
    PlanDetailPage* page() const { return _page; }
    // The app bar's refresh: starts the page's refresh and holds the action for 1.5 s.
    void handleRefresh();
    bool isRefreshing() const;
    RefreshAction* refreshAction() const { return _refresh; }

private:
    PlanDetailPage* _page;
    PageLoader* _loader;
    RefreshAction* _refresh;
};

// What the account page and the dashboard push to show a plan.
QWidget* makePlanDetailScaffold(const Plan& planDetail, std::optional<bool> selectResetOption = std::nullopt);
// Pushes a fetched plan's page on the navigator around `context`; completes when the page is
// popped. Other features reach it through PlanDetailDestination (pages/kit/account_destinations.h).
QCoro::Task<> pushPlanDetail(QWidget* context, Plan plan, std::optional<bool> selectResetOption = std::nullopt);

} // namespace karvo
