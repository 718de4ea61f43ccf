#include "service/order_detail.h"

#include "l10n/app_localizations.h"
#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;

namespace {

// "plan" of an order detail: a plan when it reads as one, else none.
struct PlanOrNothing
{
    static void read(const Json& j, std::optional<Plan>& out, ReadContext&)
    {
        out.reset();
        if (!j.is_object())
            return;
        try {
            out = Plan::fromJson(j);
        } catch (const ReadError&) { }
    }
    static Json write(const std::optional<Plan>& plan) { return plan ? plan->toJson() : Json(nullptr); }
};

// Integers of the order detail: numbers toward zero, integer texts parsed, else 0 or none.
using Whole = LenientIntNoBool;

} // namespace

template <> struct karvo::service::RecordFields<OrderDetail>
{
    static constexpr std::string_view name = "OrderDetail";
    static constexpr auto list = std::make_tuple(field<Whole>("id", "id", &OrderDetail::id),
        field<Whole>("invite_user_id", "inviteUserId", &OrderDetail::inviteUserId),
        field<Whole>("user_id", "userId", &OrderDetail::userId),
        field<Whole>("plan_id", "planId", &OrderDetail::planId),
        field<Whole>("coupon_id", "couponId", &OrderDetail::couponId),
        field<Whole>("payment_id", "paymentId", &OrderDetail::paymentId),
        field<Whole>("type", "type", &OrderDetail::type), field<Text>("period", "period", &OrderDetail::period),
        field<Text>("trade_no", "tradeNo", &OrderDetail::tradeNo),
        field<AnyText>("callback_no", "callbackNo", &OrderDetail::callbackNo),
        field<Cents<Whole>>("total_amount", "totalAmount", &OrderDetail::totalAmount),
        field<Cents<Whole>>("handling_amount", "handlingAmount", &OrderDetail::handlingAmount),
        field<Cents<Whole>>("discount_amount", "discountAmount", &OrderDetail::discountAmount),
        field<Cents<Whole>>("surplus_amount", "surplusAmount", &OrderDetail::surplusAmount),
        field<Cents<Whole>>("refund_amount", "refundAmount", &OrderDetail::refundAmount),
        field<Cents<Whole>>("balance_amount", "balanceAmount", &OrderDetail::balanceAmount),
        field<IntListOrNothing>("surplus_order_ids", "surplusOrderIds", &OrderDetail::surplusOrderIds),
        field<Whole>("status", "status", &OrderDetail::status),
        field<Whole>("commission_status", "commissionStatus", &OrderDetail::commissionStatus),
        field<Cents<Whole>>("commission_balance", "commissionBalance", &OrderDetail::commissionBalance),
        field<Cents<Whole>>(
            "actual_commission_balance", "actualCommissionBalance", &OrderDetail::actualCommissionBalance),
        field<Whole>("paid_at", "paidAt", &OrderDetail::paidAt),
        field<Whole>("created_at", "createdAt", &OrderDetail::createdAt),
        field<Whole>("updated_at", "updatedAt", &OrderDetail::updatedAt),
        field<PlanOrNothing>("plan", "plan", &OrderDetail::plan),
        field<Whole>("try_out_plan_id", "tryOutPlanId", &OrderDetail::tryOutPlanId),
        field<AnyText>("payment_method", "paymentMethod", &OrderDetail::paymentMethod),
        field<AnyText>("payment_url", "paymentUrl", &OrderDetail::paymentUrl));
};
KARVO_RECORD_CODEC(OrderDetail)

template <> struct karvo::service::RecordFields<PaymentMethod>
{
    static constexpr std::string_view name = "PaymentMethod";
    static constexpr auto list = std::make_tuple(field<LenientIntNoBool>("id", "id", &PaymentMethod::id),
        field<Line>("name", "name", &PaymentMethod::name), field<Line>("payment", "payment", &PaymentMethod::payment),
        field<AnyText>("icon", "icon", &PaymentMethod::icon),
        field<AnyText>("handling_fee_fixed", "handlingFeeFixed", &PaymentMethod::handlingFeeFixed),
        field<AnyText>("handling_fee_percent", "handlingFeePercent", &PaymentMethod::handlingFeePercent));
};
KARVO_RECORD_CODEC(PaymentMethod)

namespace karvo {

KARVO_SERVICE_RECORD(OrderDetail)
KARVO_SERVICE_RECORD(PaymentMethod)

std::optional<qint64> PaymentMethod::fixedFeeCents() const
{
    if (!handlingFeeFixed)
        return std::nullopt;
    return roundedCents(Json(json::str(*handlingFeeFixed)));
}

QString OrderDetail::statusText() const
{
    const AppLocalizations& texts = l10n();
    switch (status) {
    case 0:
        return texts.waitingPayment();
    case 1:
        return texts.openingService();
    case 2:
        return texts.canceled();
    case 3:
        return texts.completed();
    case 4:
        return texts.deduction();
    default:
        return texts.unknownStatus();
    }
}

} // namespace karvo
