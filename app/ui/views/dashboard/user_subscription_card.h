#pragma once

// The account card of the dashboard: when the plan expires, how much of the traffic quota is
// used, when the traffic resets, and the one action (buy a plan, renew, buy a reset package).
// It loads the user and subscription records, publishes them to the account state with the
// subscription status, and reloads after every payment. Loads may overlap: the newest one
// decides what is shown, however late it finishes.

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QDateTime>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "ui/views/dashboard/user_subscription_view.h"

class QLabel;
class QStackedLayout;

namespace karvo {

class ActionRunner;

class ApiService;
class CircularProgressIndicator;
class AnimationController;
class IconView;
struct Plan;
class UsageBar;

// A small rounded tag with a tinted fill: the expiry date of the card.
class TintChip : public QWidget
{
    Q_OBJECT

public:
    explicit TintChip(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return _text; }
    void setColor(const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    QColor _color;
};

// The card's full-width action: a tonal pill with an icon that sinks a little while pressed.
class SubscriptionActionButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SubscriptionActionButton(QWidget* parent = nullptr);
    void setButton(const SubscriptionButton& button);
    const SubscriptionButton& button() const { return _button; }
    // 1 at rest, 0.95 fully pressed.
    double scale() const;
    AnimationController* pressAnimation() const { return _press; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    SubscriptionButton _button;
    AnimationController* _press;
};

// The error view's retry control: a small raised surface tile with an icon and a label, both
// in the primary colour.
class SubscriptionRetryButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SubscriptionRetryButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class UserSubscriptionCard : public QWidget
{
    Q_OBJECT

public:
    enum class State
    {
        loading,
        error,
        data,
    };

    explicit UserSubscriptionCard(QWidget* parent = nullptr);
    UserSubscriptionCard(ApiService& api, std::function<QDateTime()> now, QWidget* parent = nullptr);

    // Reloads showing the loading view; completes when the load is over.
    QCoro::Task<> refreshData();
    // `silent` shows neither the loading nor the error view.
    QCoro::Task<> fetchData(bool silent = false);

    // Shows a record without loading it (previews and tests); none shows the empty record.
    void showSubscription(const std::optional<SubscribeInfo>& info);

    State state() const { return _state; }
    const UserSubscriptionView& view() const { return _view; }
    SubscriptionActionButton* actionButton() const { return _action; }
    QWidget* retryButton() const { return _retry; }
    TintChip* expiryChip() const { return _chip; }
    QLabel* usageLabel() const { return _usage; }
    UsageBar* usageBar() const { return _bar; }
    QLabel* resetLabel() const { return _reset; }

    // Where "Buy a plan" leads; default: the plans page.
    void setOnOpenPlans(std::function<void()> open) { _openPlans = std::move(open); }
    // The plan detail flow of the action button; completes when the page is open or the error
    // shown.
    QCoro::Task<> navigateToPlanDetail(qint64 planId, bool reset);

private:
    void loadDataIfNeeded();
    void setState(State state);
    void showRecord(const std::optional<SubscribeInfo>& info);
    void render();
    void restyle();
    void updateSubscriptionStatus();
    void onAction();

    ApiService& _api;
    std::function<QDateTime()> _now;
    std::function<void()> _openPlans;
    State _state = State::loading;
    std::optional<SubscribeInfo> _record;
    UserSubscriptionView _view;
    int _generation = 0;
    ActionRunner* _loads;

    QStackedLayout* _pages;
    // loading
    CircularProgressIndicator* _spinner;
    QLabel* _loadingText;
    // error
    IconView* _errorIcon;
    QLabel* _errorText;
    QWidget* _retry;
    // data
    IconView* _expiryIcon;
    QLabel* _expiryLabel;
    TintChip* _chip;
    IconView* _usageIcon;
    QLabel* _usageCaption;
    QLabel* _usage;
    UsageBar* _bar;
    QWidget* _resetRow;
    IconView* _resetIcon;
    QLabel* _reset;
    QWidget* _actionGap;
    SubscriptionActionButton* _action;
};

} // namespace karvo
