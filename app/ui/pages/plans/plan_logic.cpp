#include "ui/pages/plans/plan_logic.h"

#include <cmath>

#include "common/error.h"
#include "l10n/app_localizations.h"
#include "ui/pages/kit/page_format.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

// The six prices that renew a subscription.
QList<std::optional<qint64>> periodicPrices(const Plan& plan)
{
    return { plan.monthPrice, plan.quarterPrice, plan.halfYearPrice, plan.yearPrice, plan.twoYearPrice,
        plan.threeYearPrice };
}

// Every price in the fixed order with its key and catalog label.
struct PriceSlot
{
    QString key;
    std::optional<qint64> price;
    QString label;
    int months;
};

QList<PriceSlot> priceSlots(const Plan& plan)
{
    const AppLocalizations& l = l10n();
    return {
        { u"month_price"_s, plan.monthPrice, l.month(), 1 },
        { u"quarter_price"_s, plan.quarterPrice, l.quarter(), 3 },
        { u"half_year_price"_s, plan.halfYearPrice, l.halfYear(), 6 },
        { u"year_price"_s, plan.yearPrice, l.year(), 12 },
        { u"two_year_price"_s, plan.twoYearPrice, l.twoYear(), 24 },
        { u"three_year_price"_s, plan.threeYearPrice, l.threeYear(), 36 },
        { u"onetime_price"_s, plan.onetimePrice, l.oneTime(), 0 },
        { u"reset_price"_s, plan.resetPrice, l.resetPrice(), 0 },
    };
}

// Parses a decimal number text (as the service sends fees) or none.
std::optional<double> decimalOf(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

} // namespace

bool isPeriodicPlan(const Plan& plan)
{
    for (const auto& price : periodicPrices(plan)) {
        if (price)
            return true;
    }
    return false;
}

bool isOnetimePlan(const Plan& plan)
{
    return (plan.onetimePrice || plan.resetPrice) && !isPeriodicPlan(plan);
}

QList<Plan> filterPlans(const QList<Plan>& plans, PlanTab tab)
{
    QList<Plan> shown;
    for (const Plan& plan : plans) {
        if (tab == PlanTab::all || (tab == PlanTab::periodic && isPeriodicPlan(plan))
            || (tab == PlanTab::oneTime && isOnetimePlan(plan)))
            shown.append(plan);
    }
    return shown;
}

std::optional<PlanPriceInfo> planPriceInfo(const Plan& plan)
{
    for (const PriceSlot& slot : priceSlots(plan)) {
        if (slot.price)
            return PlanPriceInfo { formatPrice(slot.price), slot.label };
    }
    return std::nullopt;
}

QList<std::pair<QString, QString>> periodKeys()
{
    QList<std::pair<QString, QString>> keys;
    for (const PriceSlot& slot : priceSlots(Plan {}))
        keys.append({ slot.key, slot.label });
    return keys;
}

bool shouldShowResetPackage(const Plan& plan, const std::optional<SubscribeInfo>& subscription, qint64 nowSeconds)
{
    if (!subscription || !plan.resetPrice)
        return false;
    if (subscription->plan.id != plan.id || !subscription->expiredAt || plan.renew != 1)
        return false;
    if (nowSeconds > *subscription->expiredAt)
        return false;
    if (subscription->transferEnable <= 0)
        return false;
    const double used = double(subscription->u + subscription->d) / double(subscription->transferEnable);
    return used >= 0.8;
}

QList<PriceOption> priceOptions(const Plan& plan, const std::optional<SubscribeInfo>& subscription, qint64 nowSeconds)
{
    QList<PriceOption> options;
    for (const PriceSlot& slot : priceSlots(plan)) {
        if (!slot.price)
            continue;
        PriceOption option { slot.label, *slot.price, slot.months, slot.key, false };
        if (slot.key == u"reset_price"_s) {
            if (!subscription)
                option.isLoading = true;
            else if (!shouldShowResetPackage(plan, subscription, nowSeconds))
                continue;
        }
        options.append(option);
    }
    return options;
}

std::optional<PriceOption> preselectedOption(const QList<PriceOption>& options, bool selectResetOption)
{
    if (options.isEmpty())
        return std::nullopt;
    if (selectResetOption) {
        for (const PriceOption& option : options) {
            if (option.type == u"reset_price"_s)
                return option;
        }
    }
    return options.first();
}

qint64 finalPayAmount(
    const std::optional<OrderDetail>& detail, qint64 discountedPrice, const std::optional<PaymentMethod>& method)
{
    const qint64 base = detail ? detail->totalAmount : discountedPrice;
    if (!method)
        return base;
    const double percent = decimalOf(method->handlingFeePercent).value_or(0);
    const qint64 percentFee = qint64(std::round(double(base) * percent / 100.0));
    const qint64 fixedFee = method->fixedFeeCents().value_or(0);
    return base + percentFee + fixedFee;
}

bool hasHandlingFee(const PaymentMethod& method)
{
    return method.handlingFeePercent.has_value() || method.handlingFeeFixed.has_value();
}

QString handlingFeeText(const PaymentMethod& method)
{
    QStringList parts;
    if (const auto& percent = method.handlingFeePercent; percent && !percent->isEmpty() && *percent != u"0"_s)
        parts.append(*percent + u"%"_s);
    if (const auto& fixed = method.handlingFeeFixed; fixed && !fixed->isEmpty() && *fixed != u"0"_s) {
        if (const auto cents = method.fixedFeeCents(); cents && *cents > 0)
            parts.append(formatAbsMoney(*cents));
    }
    const QString label = l10n().handlingAmount() + u":"_s;
    return parts.isEmpty() ? label + l10n().noAvailable() : label + parts.join(u" + "_s);
}

bool shouldShowFinalAmount(qint64 originalPrice, qint64 discountedPrice, const std::optional<OrderDetail>& detail)
{
    if (originalPrice != discountedPrice)
        return true;
    return detail
        && (detail->surplusAmount || detail->discountAmount || detail->balanceAmount || detail->handlingAmount);
}

CheckoutKind checkoutKind(int type, const QString& data)
{
    if (data == u"true"_s || data == u"1"_s || data == u"success"_s)
        return CheckoutKind::paid;
    return type == 0 ? CheckoutKind::qrCode : CheckoutKind::external;
}

} // namespace karvo
