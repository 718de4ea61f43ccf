#pragma once

// The rules of the shop pages that need no widgets: which tab lists a plan, the price a
// card shows, the period options of a plan, the coupon arithmetic, reset eligibility, and
// the amount and fee texts of the payment page.

#include <optional>

#include <QList>
#include <QString>

#include "service/account_records.h"
#include "service/coupon.h"
#include "service/order_detail.h"

namespace karvo {

// ---- plans tab -----------------------------------------------------------------------------

enum class PlanTab
{
    all,
    periodic,
    oneTime,
};

bool isPeriodicPlan(const Plan& plan);
bool isOnetimePlan(const Plan& plan);
QList<Plan> filterPlans(const QList<Plan>& plans, PlanTab tab);

// The price and period text of a card: the first price set, in the order month … reset.
struct PlanPriceInfo
{
    QString price;
    QString period;
    bool operator==(const PlanPriceInfo&) const = default;
};
std::optional<PlanPriceInfo> planPriceInfo(const Plan& plan);

// ---- plan detail ---------------------------------------------------------------------------

struct PriceOption
{
    QString label;
    qint64 price = 0;
    int months = 0;
    QString type; // the period key: "month_price" … "reset_price"
    bool isLoading = false; // the reset option while the subscription is not known yet
    bool operator==(const PriceOption&) const = default;
};

// The eight period keys in their order, with the catalog label of each.
QList<std::pair<QString, QString>> periodKeys();

// Whether the reset package is offered: the subscription is this plan's, not expired, the
// plan renews, and at least 80 % of the traffic is used.
bool shouldShowResetPackage(const Plan& plan, const std::optional<SubscribeInfo>& subscription, qint64 nowSeconds);
QList<PriceOption> priceOptions(const Plan& plan, const std::optional<SubscribeInfo>& subscription, qint64 nowSeconds);
// The option to preselect: the reset option when asked for and offered, else the first.
std::optional<PriceOption> preselectedOption(const QList<PriceOption>& options, bool selectResetOption);

// ---- payment -------------------------------------------------------------------------------

// The amount to pay: the order's total (or the given amount before the detail came) plus the
// method's percent and fixed fees.
qint64 finalPayAmount(
    const std::optional<OrderDetail>& detail, qint64 discountedPrice, const std::optional<PaymentMethod>& method);
// "Handling amount:2.5% + ¥1.00", or "Handling amount:Not available".
QString handlingFeeText(const PaymentMethod& method);
bool hasHandlingFee(const PaymentMethod& method);
// Whether the order card shows the "Amount to pay" row.
bool shouldShowFinalAmount(qint64 originalPrice, qint64 discountedPrice, const std::optional<OrderDetail>& detail);

// What a checkout answer asks for.
enum class CheckoutKind
{
    paid,
    qrCode,
    external,
};
CheckoutKind checkoutKind(int type, const QString& data);

} // namespace karvo
