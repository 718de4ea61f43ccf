#include "service/account_records.h"

#include <QDateTime>

#include "l10n/app_localizations.h"
#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;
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

// The boolean true; anything else is false.
struct TrueOnly
{
    static void read(const Json& j, bool& out, ReadContext&) { out = j.is_boolean() && j.get<bool>(); }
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

template <> struct karvo::service::RecordFields<UserInfo>
{
    static constexpr std::string_view name = "UserInfo";
    static constexpr auto list = std::make_tuple(field<Line>("email", "email", &UserInfo::email),
        field<Cents<StrictNumber>>("balance", "balance", &UserInfo::balance),
        field<Cents<StrictNumber>>("commission_balance", "commissionBalance", &UserInfo::commissionBalance));
};
KARVO_RECORD_CODEC(UserInfo)

template <> struct karvo::service::RecordFields<UserInfoResponse>
{
    static constexpr std::string_view name = "UserInfoResponse";
    static constexpr auto list = std::make_tuple(field<RecordOf>("data", "data", &UserInfoResponse::data, Required));
};
KARVO_RECORD_CODEC(UserInfoResponse)

template <> struct karvo::service::RecordFields<SubscriptionPlan>
{
    static constexpr std::string_view name = "SubscriptionPlan";
    static constexpr auto list = std::make_tuple(field<StrictNumber>("id", "id", &SubscriptionPlan::id),
        field<Line>("name", "name", &SubscriptionPlan::name),
        field<Cents<StrictNumber>>("month_price", "monthPrice", &SubscriptionPlan::monthPrice));
};
KARVO_RECORD_CODEC(SubscriptionPlan)

template <> struct karvo::service::RecordFields<SubscribeInfo>
{
    static constexpr std::string_view name = "SubscribeInfo";
    static constexpr auto list
        = std::make_tuple(field<StrictNumber>("expired_at", "expiredAt", &SubscribeInfo::expiredAt),
            field<StrictNumber>("u", "u", &SubscribeInfo::u), field<StrictNumber>("d", "d", &SubscribeInfo::d),
            field<StrictNumber>("transfer_enable", "transferEnable", &SubscribeInfo::transferEnable),
            field<SubscriptionPlanOrEmpty>("plan", "plan", &SubscribeInfo::plan),
            field<Text>("subscribe_url", "subscribeUrl", &SubscribeInfo::subscribeUrl),
            field<StrictNumber>("reset_day", "resetDay", &SubscribeInfo::resetDay),
            field<StrictNumber>("device_limit", "deviceLimit", &SubscribeInfo::deviceLimit),
            field<StrictNumber>("alive_ip", "aliveIp", &SubscribeInfo::aliveIp));
};
KARVO_RECORD_CODEC(SubscribeInfo)

template <> struct karvo::service::RecordFields<SubscribeResponse>
{
    static constexpr std::string_view name = "SubscribeResponse";
    static constexpr auto list = std::make_tuple(field<SubscribeInfoOrEmpty>("data", "data", &SubscribeResponse::data));
};
KARVO_RECORD_CODEC(SubscribeResponse)

template <> struct karvo::service::RecordFields<PlanFeature>
{
    static constexpr std::string_view name = "PlanFeature";
    static constexpr auto list = std::make_tuple(field<AnyText>("feature", "feature", &PlanFeature::feature),
        field<TrueOnly>("support", "supported", &PlanFeature::supported));
};
KARVO_RECORD_CODEC(PlanFeature)

template <> struct karvo::service::RecordFields<Plan>
{
    static constexpr std::string_view name = "Plan";
    static constexpr auto list = std::make_tuple(field<LenientInt>("id", "id", &Plan::id),
        field<LenientInt>("group_id", "groupId", &Plan::groupId),
        field<LenientInt>("transfer_enable", "transferEnable", &Plan::transferEnable),
        field<LenientInt>("device_limit", "deviceLimit", &Plan::deviceLimit),
        field<Line>("name", "name", &Plan::name, Required),
        field<LenientInt>("speed_limit", "speedLimit", &Plan::speedLimit),
        field<BoolToInt>("show", "show", &Plan::show), field<LenientInt>("sort", "sort", &Plan::sort),
        field<BoolToInt>("renew", "renew", &Plan::renew), field<Text>("content", "content", &Plan::content),
        field<Cents<LenientInt>>("month_price", "monthPrice", &Plan::monthPrice),
        field<Cents<LenientInt>>("quarter_price", "quarterPrice", &Plan::quarterPrice),
        field<Cents<LenientInt>>("half_year_price", "halfYearPrice", &Plan::halfYearPrice),
        field<Cents<LenientInt>>("year_price", "yearPrice", &Plan::yearPrice),
        field<Cents<LenientInt>>("two_year_price", "twoYearPrice", &Plan::twoYearPrice),
        field<Cents<LenientInt>>("three_year_price", "threeYearPrice", &Plan::threeYearPrice),
        field<Cents<LenientInt>>("onetime_price", "onetimePrice", &Plan::onetimePrice),
        field<Cents<LenientInt>>("reset_price", "resetPrice", &Plan::resetPrice),
        field<LenientInt>("reset_traffic_method", "resetTrafficMethod", &Plan::resetTrafficMethod),
        field<LenientInt>("capacity_limit", "capacityLimit", &Plan::capacityLimit),
        field<LenientInt>("created_at", "createdAt", &Plan::createdAt),
        field<LenientInt>("updated_at", "updatedAt", &Plan::updatedAt));
};
KARVO_RECORD_CODEC(Plan)

template <> struct karvo::service::RecordFields<PlanResponse>
{
    static constexpr std::string_view name = "PlanResponse";
    static constexpr auto list = std::make_tuple(field<ObjectList>("data", "data", &PlanResponse::data, Required));
};
KARVO_RECORD_CODEC(PlanResponse)

template <> struct karvo::service::RecordFields<Order>
{
    static constexpr std::string_view name = "Order";
    static constexpr auto list
        = std::make_tuple(field<StrictNumber>("invite_user_id", "inviteUserId", &Order::inviteUserId),
            field<StrictNumber>("plan_id", "planId", &Order::planId),
            field<StrictNumber>("coupon_id", "couponId", &Order::couponId),
            field<StrictNumber>("payment_id", "paymentId", &Order::paymentId),
            field<StrictNumber>("type", "type", &Order::type), field<Text>("period", "period", &Order::period),
            field<Text>("trade_no", "tradeNo", &Order::tradeNo),
            field<Text>("callback_no", "callbackNo", &Order::callbackNo),
            field<Cents<StrictNumber>>("total_amount", "totalAmount", &Order::totalAmount),
            field<Cents<StrictNumber>>("handling_amount", "handlingAmount", &Order::handlingAmount),
            field<Cents<StrictNumber>>("discount_amount", "discountAmount", &Order::discountAmount),
            field<Cents<StrictNumber>>("surplus_amount", "surplusAmount", &Order::surplusAmount),
            field<Cents<StrictNumber>>("refund_amount", "refundAmount", &Order::refundAmount),
            field<Cents<StrictNumber>>("balance_amount", "balanceAmount", &Order::balanceAmount),
            field<NumberList>("surplus_order_ids", "surplusOrderIds", &Order::surplusOrderIds),
            field<StrictNumber>("status", "status", &Order::status),
            field<StrictNumber>("commission_status", "commissionStatus", &Order::commissionStatus),
            field<Cents<StrictNumber>>("commission_balance", "commissionBalance", &Order::commissionBalance),
            field<Cents<StrictNumber>>(
                "actual_commission_balance", "actualCommissionBalance", &Order::actualCommissionBalance),
            field<StrictNumber>("paid_at", "paidAt", &Order::paidAt),
            field<StrictNumber>("created_at", "createdAt", &Order::createdAt),
            field<StrictNumber>("updated_at", "updatedAt", &Order::updatedAt),
            field<OrderPlan>("plan", "plan", &Order::plan));
};
KARVO_RECORD_CODEC(Order)

template <> struct karvo::service::RecordFields<OrderResponse>
{
    static constexpr std::string_view name = "OrderResponse";
    static constexpr auto list = std::make_tuple(field<ObjectList>("data", "data", &OrderResponse::data, Required));
};
KARVO_RECORD_CODEC(OrderResponse)

template <> struct karvo::service::RecordFields<KnowledgeItem>
{
    static constexpr std::string_view name = "KnowledgeItem";
    static constexpr auto list = std::make_tuple(field<LenientIntNoBool>("id", "id", &KnowledgeItem::id),
        field<AnyLine>("category", "category", &KnowledgeItem::category),
        field<AnyLine>("title", "title", &KnowledgeItem::title),
        field<LenientIntNoBool>("updated_at", "updatedAt", &KnowledgeItem::updatedAt));
};
KARVO_RECORD_CODEC(KnowledgeItem)

template <> struct karvo::service::RecordFields<KnowledgeDetail>
{
    static constexpr std::string_view name = "KnowledgeDetail";
    static constexpr auto list = std::make_tuple(field<LenientIntNoBool>("id", "id", &KnowledgeDetail::id),
        field<AnyText>("language", "language", &KnowledgeDetail::language),
        field<AnyLine>("category", "category", &KnowledgeDetail::category),
        field<AnyLine>("title", "title", &KnowledgeDetail::title),
        field<AnyText>("body", "body", &KnowledgeDetail::body),
        field<LenientIntNoBool>("sort", "sort", &KnowledgeDetail::sort),
        field<LenientIntNoBool>("show", "show", &KnowledgeDetail::show),
        field<LenientIntNoBool>("created_at", "createdAt", &KnowledgeDetail::createdAt),
        field<LenientIntNoBool>("updated_at", "updatedAt", &KnowledgeDetail::updatedAt));
};
KARVO_RECORD_CODEC(KnowledgeDetail)

template <> struct karvo::service::RecordFields<KnowledgeListResponse>
{
    static constexpr std::string_view name = "KnowledgeListResponse";
    static constexpr auto list
        = std::make_tuple(field<KnowledgeCategories>("data", "data", &KnowledgeListResponse::data));
};
KARVO_RECORD_CODEC(KnowledgeListResponse)

template <> struct karvo::service::RecordFields<KnowledgeDetailResponse>
{
    static constexpr std::string_view name = "KnowledgeDetailResponse";
    static constexpr auto list
        = std::make_tuple(field<RecordOf>("data", "data", &KnowledgeDetailResponse::data, Required));
};
KARVO_RECORD_CODEC(KnowledgeDetailResponse)

template <> struct karvo::service::RecordFields<TrafficLog>
{
    static constexpr std::string_view name = "TrafficLog";
    static constexpr auto list
        = std::make_tuple(field<StrictNumber>("u", "u", &TrafficLog::u), field<StrictNumber>("d", "d", &TrafficLog::d),
            field<StrictNumber>("record_at", "recordAt", &TrafficLog::recordAt),
            field<Text>("server_rate", "serverRate", &TrafficLog::serverRate));
};
KARVO_RECORD_CODEC(TrafficLog)

namespace karvo {

KARVO_SERVICE_RECORD(UserInfo)
KARVO_SERVICE_RECORD(UserInfoResponse)
KARVO_SERVICE_RECORD(SubscriptionPlan)
KARVO_SERVICE_RECORD(PlanFeature)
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
    return SubscriptionPlan { 0, l10n().unknownPlanName(), std::nullopt };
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
    plan.name = l10n().unknownPlanName();
    return plan;
}

Plan Plan::fromJson(const Json& j)
{
    return readRecord<Plan>(j);
}

std::optional<QList<PlanFeature>> Plan::features() const
{
    if (!content)
        return std::nullopt;
    const Json parsed = Json::parse(content->toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        return std::nullopt;
    QList<PlanFeature> features;
    for (const Json& element : parsed)
        features.append(element.is_object() ? PlanFeature::fromJson(element) : PlanFeature {});
    return features;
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
