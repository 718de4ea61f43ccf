#include "service/account_records.h"

#include <QDateTime>

#include "l10n/app_localizations.h"
#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;
using json::fieldVia;
using json::Required;

namespace {

// "plan" of a subscription: an object is read, anything else is the empty plan.
struct SubscriptionPlanOrEmpty
{
    static void read(const Json& j, SubscriptionPlan& out, ReadContext&)
    {
        out = j.is_object() ? SubscriptionPlan::fromJson(j) : SubscriptionPlan::empty();
    }
};

// "plan" of an order: it must be an object (null keeps the fallback plan).
struct OrderPlan
{
    static void read(const Json& j, Plan& out, ReadContext& c)
    {
        if (!j.is_object())
            c.fail(QStringLiteral("expected an object, got ") + json::typeName(j));
        out = Plan::fromJson(j);
    }
};

struct SubscribeInfoOrEmpty
{
    static void read(const Json& j, SubscribeInfo& out, ReadContext&)
    {
        out = j.is_object() ? SubscribeInfo::fromJson(j) : SubscribeInfo::empty();
    }
};

struct RecordOf
{
    template <typename M> static void read(const Json& j, M& out, ReadContext& c)
    {
        if (!j.is_object())
            c.fail(QStringLiteral("expected an object, got ") + json::typeName(j));
        json::Codec<M>::read(j, out, c);
    }
};

// The categories of the knowledge list: entries whose value is a list, in their order.
struct KnowledgeCategories
{
    static void read(const Json& j, QList<std::pair<QString, QList<KnowledgeItem>>>& out, ReadContext& c)
    {
        out.clear();
        if (!j.is_object())
            return;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!it.value().is_array())
                continue;
            ReadContext::Scope scope(c, it.key());
            QList<KnowledgeItem> items;
            ObjectList::read(it.value(), items, c);
            out.append({ json::qstr(it.key()), std::move(items) });
        }
    }
    static Json write(const QList<std::pair<QString, QList<KnowledgeItem>>>& categories)
    {
        Json object = Json::object();
        for (const auto& [name, items] : categories) {
            Json list = Json::array();
            for (const KnowledgeItem& item : items)
                list.push_back(item.toJson());
            object[json::str(name)] = std::move(list);
        }
        return object;
    }
};

} // namespace

template <> struct karvo::json::Fields<UserInfo>
{
    static constexpr std::string_view name = "UserInfo";
    static constexpr auto list = std::make_tuple(fieldVia<Text>("email", "email", &UserInfo::email),
        fieldVia<Cents<StrictNumber>>("balance", "balance", &UserInfo::balance),
        fieldVia<Cents<StrictNumber>>("commission_balance", "commissionBalance", &UserInfo::commissionBalance));
};

template <> struct karvo::json::Fields<UserInfoResponse>
{
    static constexpr std::string_view name = "UserInfoResponse";
    static constexpr auto list = std::make_tuple(fieldVia<RecordOf>("data", "data", &UserInfoResponse::data, Required));
};

template <> struct karvo::json::Fields<SubscriptionPlan>
{
    static constexpr std::string_view name = "SubscriptionPlan";
    static constexpr auto list = std::make_tuple(fieldVia<StrictNumber>("id", "id", &SubscriptionPlan::id),
        fieldVia<Text>("name", "name", &SubscriptionPlan::name),
        fieldVia<Cents<StrictNumber>>("month_price", "monthPrice", &SubscriptionPlan::monthPrice));
};

template <> struct karvo::json::Fields<SubscribeInfo>
{
    static constexpr std::string_view name = "SubscribeInfo";
    static constexpr auto list
        = std::make_tuple(fieldVia<StrictNumber>("expired_at", "expiredAt", &SubscribeInfo::expiredAt),
            fieldVia<StrictNumber>("u", "u", &SubscribeInfo::u), fieldVia<StrictNumber>("d", "d", &SubscribeInfo::d),
            fieldVia<StrictNumber>("transfer_enable", "transferEnable", &SubscribeInfo::transferEnable),
            fieldVia<SubscriptionPlanOrEmpty>("plan", "plan", &SubscribeInfo::plan),
            fieldVia<Text>("subscribe_url", "subscribeUrl", &SubscribeInfo::subscribeUrl),
            fieldVia<StrictNumber>("reset_day", "resetDay", &SubscribeInfo::resetDay),
            fieldVia<StrictNumber>("device_limit", "deviceLimit", &SubscribeInfo::deviceLimit),
            fieldVia<StrictNumber>("alive_ip", "aliveIp", &SubscribeInfo::aliveIp));
};

template <> struct karvo::json::Fields<SubscribeResponse>
{
    static constexpr std::string_view name = "SubscribeResponse";
    static constexpr auto list
        = std::make_tuple(fieldVia<SubscribeInfoOrEmpty>("data", "data", &SubscribeResponse::data));
};

template <> struct karvo::json::Fields<Plan>
{
    static constexpr std::string_view name = "Plan";
    static constexpr auto list = std::make_tuple(fieldVia<LenientInt>("id", "id", &Plan::id),
        fieldVia<LenientInt>("group_id", "groupId", &Plan::groupId),
        fieldVia<LenientInt>("transfer_enable", "transferEnable", &Plan::transferEnable),
        fieldVia<LenientInt>("device_limit", "deviceLimit", &Plan::deviceLimit),
        fieldVia<Text>("name", "name", &Plan::name, Required),
        fieldVia<LenientInt>("speed_limit", "speedLimit", &Plan::speedLimit),
        fieldVia<BoolToInt>("show", "show", &Plan::show), fieldVia<LenientInt>("sort", "sort", &Plan::sort),
        fieldVia<BoolToInt>("renew", "renew", &Plan::renew), fieldVia<Text>("content", "content", &Plan::content),
        fieldVia<Cents<LenientInt>>("month_price", "monthPrice", &Plan::monthPrice),
        fieldVia<Cents<LenientInt>>("quarter_price", "quarterPrice", &Plan::quarterPrice),
        fieldVia<Cents<LenientInt>>("half_year_price", "halfYearPrice", &Plan::halfYearPrice),
        fieldVia<Cents<LenientInt>>("year_price", "yearPrice", &Plan::yearPrice),
        fieldVia<Cents<LenientInt>>("two_year_price", "twoYearPrice", &Plan::twoYearPrice),
        fieldVia<Cents<LenientInt>>("three_year_price", "threeYearPrice", &Plan::threeYearPrice),
        fieldVia<Cents<LenientInt>>("onetime_price", "onetimePrice", &Plan::onetimePrice),
        fieldVia<Cents<LenientInt>>("reset_price", "resetPrice", &Plan::resetPrice),
        fieldVia<LenientInt>("reset_traffic_method", "resetTrafficMethod", &Plan::resetTrafficMethod),
        fieldVia<LenientInt>("capacity_limit", "capacityLimit", &Plan::capacityLimit),
        fieldVia<LenientInt>("created_at", "createdAt", &Plan::createdAt),
        fieldVia<LenientInt>("updated_at", "updatedAt", &Plan::updatedAt));
};

template <> struct karvo::json::Fields<PlanResponse>
{
    static constexpr std::string_view name = "PlanResponse";
    static constexpr auto list = std::make_tuple(fieldVia<ObjectList>("data", "data", &PlanResponse::data, Required));
};

template <> struct karvo::json::Fields<Order>
{
    static constexpr std::string_view name = "Order";
    static constexpr auto list
        = std::make_tuple(fieldVia<StrictNumber>("invite_user_id", "inviteUserId", &Order::inviteUserId),
            fieldVia<StrictNumber>("plan_id", "planId", &Order::planId),
            fieldVia<StrictNumber>("coupon_id", "couponId", &Order::couponId),
            fieldVia<StrictNumber>("payment_id", "paymentId", &Order::paymentId),
            fieldVia<StrictNumber>("type", "type", &Order::type), fieldVia<Text>("period", "period", &Order::period),
            fieldVia<Text>("trade_no", "tradeNo", &Order::tradeNo),
            fieldVia<Text>("callback_no", "callbackNo", &Order::callbackNo),
            fieldVia<Cents<StrictNumber>>("total_amount", "totalAmount", &Order::totalAmount),
            fieldVia<Cents<StrictNumber>>("handling_amount", "handlingAmount", &Order::handlingAmount),
            fieldVia<Cents<StrictNumber>>("discount_amount", "discountAmount", &Order::discountAmount),
            fieldVia<Cents<StrictNumber>>("surplus_amount", "surplusAmount", &Order::surplusAmount),
            fieldVia<Cents<StrictNumber>>("refund_amount", "refundAmount", &Order::refundAmount),
            fieldVia<Cents<StrictNumber>>("balance_amount", "balanceAmount", &Order::balanceAmount),
            fieldVia<NumberList>("surplus_order_ids", "surplusOrderIds", &Order::surplusOrderIds),
            fieldVia<StrictNumber>("status", "status", &Order::status),
            fieldVia<StrictNumber>("commission_status", "commissionStatus", &Order::commissionStatus),
            fieldVia<Cents<StrictNumber>>("commission_balance", "commissionBalance", &Order::commissionBalance),
            fieldVia<Cents<StrictNumber>>(
                "actual_commission_balance", "actualCommissionBalance", &Order::actualCommissionBalance),
            fieldVia<StrictNumber>("paid_at", "paidAt", &Order::paidAt),
            fieldVia<StrictNumber>("created_at", "createdAt", &Order::createdAt),
            fieldVia<StrictNumber>("updated_at", "updatedAt", &Order::updatedAt),
            fieldVia<OrderPlan>("plan", "plan", &Order::plan));
};

template <> struct karvo::json::Fields<OrderResponse>
{
    static constexpr std::string_view name = "OrderResponse";
    static constexpr auto list = std::make_tuple(fieldVia<ObjectList>("data", "data", &OrderResponse::data, Required));
};

template <> struct karvo::json::Fields<KnowledgeItem>
{
    static constexpr std::string_view name = "KnowledgeItem";
    static constexpr auto list = std::make_tuple(fieldVia<LenientIntNoBool>("id", "id", &KnowledgeItem::id),
        fieldVia<AnyText>("category", "category", &KnowledgeItem::category),
        fieldVia<AnyText>("title", "title", &KnowledgeItem::title),
        fieldVia<LenientIntNoBool>("updated_at", "updatedAt", &KnowledgeItem::updatedAt));
};

template <> struct karvo::json::Fields<KnowledgeDetail>
{
    static constexpr std::string_view name = "KnowledgeDetail";
    static constexpr auto list = std::make_tuple(fieldVia<LenientIntNoBool>("id", "id", &KnowledgeDetail::id),
        fieldVia<AnyText>("language", "language", &KnowledgeDetail::language),
        fieldVia<AnyText>("category", "category", &KnowledgeDetail::category),
        fieldVia<AnyText>("title", "title", &KnowledgeDetail::title),
        fieldVia<AnyText>("body", "body", &KnowledgeDetail::body),
        fieldVia<LenientIntNoBool>("sort", "sort", &KnowledgeDetail::sort),
        fieldVia<LenientIntNoBool>("show", "show", &KnowledgeDetail::show),
        fieldVia<LenientIntNoBool>("created_at", "createdAt", &KnowledgeDetail::createdAt),
        fieldVia<LenientIntNoBool>("updated_at", "updatedAt", &KnowledgeDetail::updatedAt));
};

template <> struct karvo::json::Fields<KnowledgeListResponse>
{
    static constexpr std::string_view name = "KnowledgeListResponse";
    static constexpr auto list
        = std::make_tuple(fieldVia<KnowledgeCategories>("data", "data", &KnowledgeListResponse::data));
};

template <> struct karvo::json::Fields<KnowledgeDetailResponse>
{
    static constexpr std::string_view name = "KnowledgeDetailResponse";
    static constexpr auto list
        = std::make_tuple(fieldVia<RecordOf>("data", "data", &KnowledgeDetailResponse::data, Required));
};

template <> struct karvo::json::Fields<TrafficLog>
{
    static constexpr std::string_view name = "TrafficLog";
    static constexpr auto list = std::make_tuple(fieldVia<StrictNumber>("u", "u", &TrafficLog::u),
        fieldVia<StrictNumber>("d", "d", &TrafficLog::d),
        fieldVia<StrictNumber>("record_at", "recordAt", &TrafficLog::recordAt),
        fieldVia<Text>("server_rate", "serverRate", &TrafficLog::serverRate));
};

namespace karvo {

KARVO_SERVICE_RECORD(UserInfo)
KARVO_SERVICE_RECORD(UserInfoResponse)
KARVO_SERVICE_RECORD(SubscriptionPlan)
KARVO_SERVICE_RECORD(PlanResponse)
KARVO_SERVICE_RECORD(OrderResponse)
KARVO_SERVICE_RECORD(KnowledgeItem)
KARVO_SERVICE_RECORD(KnowledgeDetail)
KARVO_SERVICE_RECORD(KnowledgeDetailResponse)
KARVO_SERVICE_RECORD(TrafficLog)
KARVO_SERVICE_RECORD_WITHOUT_READER(SubscribeInfo)
KARVO_SERVICE_RECORD_WITHOUT_READER(SubscribeResponse)
KARVO_SERVICE_RECORD_WITHOUT_READER(Plan)
KARVO_SERVICE_RECORD_WITHOUT_READER(Order)
KARVO_SERVICE_RECORD_WITHOUT_READER(KnowledgeListResponse)

SubscriptionPlan SubscriptionPlan::empty()
{
    return SubscriptionPlan { 0, appLocalizations().unknownPlanName(), std::nullopt };
}

SubscribeInfo SubscribeInfo::empty()
{
    SubscribeInfo info;
    info.plan = SubscriptionPlan::empty();
    return info;
}

SubscribeInfo SubscribeInfo::fromJson(const Json& j)
{
    return readRecord<SubscribeInfo>(j, empty());
}

bool SubscribeInfo::isExpired() const
{
    return isExpiredAt(QDateTime::currentMSecsSinceEpoch() / 1000);
}

bool SubscribeInfo::isExpiredAt(qint64 nowSeconds) const
{
    return expiredAt && nowSeconds > *expiredAt;
}

double SubscribeInfo::usagePercentage() const
{
    if (transferEnable == 0)
        return 0.0;
    return double(u + d) / double(transferEnable) * 100.0;
}

qint64 SubscribeInfo::remainingTraffic() const
{
    return transferEnable - (u + d);
}

SubscribeResponse SubscribeResponse::fromJson(const Json& j)
{
    return readRecord<SubscribeResponse>(j, SubscribeResponse { SubscribeInfo::empty() });
}

Plan Plan::fallback()
{
    Plan plan;
    plan.transferEnable = 0;
    plan.name = appLocalizations().unknownPlanName();
    return plan;
}

Plan Plan::fromJson(const Json& j)
{
    return readRecord<Plan>(j);
}

Order Order::fromJson(const Json& j)
{
    Order order;
    order.plan = Plan::fallback();
    return readRecord<Order>(j, std::move(order));
}

KnowledgeListResponse KnowledgeListResponse::fromJson(const Json& j)
{
    return readRecord<KnowledgeListResponse>(j);
}

} // namespace karvo
