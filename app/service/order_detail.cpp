#include "service/order_detail.h"

#include "l10n/app_localizations.h"
#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;
using json::fieldVia;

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

template <> struct karvo::json::Fields<OrderDetail>
{
    static constexpr std::string_view name = "OrderDetail";
    static constexpr auto list = std::make_tuple(fieldVia<Whole>("id", "id", &OrderDetail::id),
        fieldVia<Whole>("invite_user_id", "inviteUserId", &OrderDetail::inviteUserId),
        fieldVia<Whole>("user_id", "userId", &OrderDetail::userId),
        fieldVia<Whole>("plan_id", "planId", &OrderDetail::planId),
        fieldVia<Whole>("coupon_id", "couponId", &OrderDetail::couponId),
        fieldVia<Whole>("payment_id", "paymentId", &OrderDetail::paymentId),
        fieldVia<Whole>("type", "type", &OrderDetail::type), fieldVia<Text>("period", "period", &OrderDetail::period),
        fieldVia<Text>("trade_no", "tradeNo", &OrderDetail::tradeNo),
        fieldVia<AnyText>("callback_no", "callbackNo", &OrderDetail::callbackNo),
        fieldVia<Cents<Whole>>("total_amount", "totalAmount", &OrderDetail::totalAmount),
        fieldVia<Cents<Whole>>("handling_amount", "handlingAmount", &OrderDetail::handlingAmount),
        fieldVia<Cents<Whole>>("discount_amount", "discountAmount", &OrderDetail::discountAmount),
        fieldVia<Cents<Whole>>("surplus_amount", "surplusAmount", &OrderDetail::surplusAmount),
        fieldVia<Cents<Whole>>("refund_amount", "refundAmount", &OrderDetail::refundAmount),
        fieldVia<Cents<Whole>>("balance_amount", "balanceAmount", &OrderDetail::balanceAmount),
        fieldVia<IntListOrNothing>("surplus_order_ids", "surplusOrderIds", &OrderDetail::surplusOrderIds),
        fieldVia<Whole>("status", "status", &OrderDetail::status),
        fieldVia<Whole>("commission_status", "commissionStatus", &OrderDetail::commissionStatus),
        fieldVia<Cents<Whole>>("commission_balance", "commissionBalance", &OrderDetail::commissionBalance),
        fieldVia<Cents<Whole>>(
            "actual_commission_balance", "actualCommissionBalance", &OrderDetail::actualCommissionBalance),
        fieldVia<Whole>("paid_at", "paidAt", &OrderDetail::paidAt),
        fieldVia<Whole>("created_at", "createdAt", &OrderDetail::createdAt),
        fieldVia<Whole>("updated_at", "updatedAt", &OrderDetail::updatedAt),
        fieldVia<PlanOrNothing>("plan", "plan", &OrderDetail::plan),
        fieldVia<Whole>("try_out_plan_id", "tryOutPlanId", &OrderDetail::tryOutPlanId),
        fieldVia<AnyText>("payment_method", "paymentMethod", &OrderDetail::paymentMethod),
        fieldVia<AnyText>("payment_url", "paymentUrl", &OrderDetail::paymentUrl));
};

template <> struct karvo::json::Fields<PaymentMethod>
{
    static constexpr std::string_view name = "PaymentMethod";
    static constexpr auto list = std::make_tuple(fieldVia<LenientIntNoBool>("id", "id", &PaymentMethod::id),
        fieldVia<Text>("name", "name", &PaymentMethod::name),
        fieldVia<Text>("payment", "payment", &PaymentMethod::payment),
        fieldVia<AnyText>("icon", "icon", &PaymentMethod::icon),
        fieldVia<AnyText>("handling_fee_fixed", "handlingFeeFixed", &PaymentMethod::handlingFeeFixed),
        fieldVia<AnyText>("handling_fee_percent", "handlingFeePercent", &PaymentMethod::handlingFeePercent));
};

namespace karvo {

KARVO_SERVICE_RECORD(OrderDetail)
KARVO_SERVICE_RECORD(PaymentMethod)

QString OrderDetail::statusText() const
{
    const AppLocalizations& texts = appLocalizations();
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
