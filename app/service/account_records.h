#pragma once

// The records the service's replies are read into: the user, the subscription, plans,
// orders, knowledge articles and traffic records. Amounts are integer cents, times Unix
// seconds. Readers fail with a json::ReadError where a record's field must have one JSON type.

#include "service/record_base.h"

namespace karvo {

struct UserInfo
{
    QString email;
    qint64 balance = 0;
    qint64 commissionBalance = 0;

    KARVO_RECORD_MEMBERS(UserInfo)
};

struct UserInfoResponse
{
    UserInfo data;

    // The reply's "data", which must be an object.
    KARVO_RECORD_MEMBERS(UserInfoResponse)
};

struct SubscriptionPlan
{
    qint64 id = 0;
    QString name;
    std::optional<qint64> monthPrice;

    // The plan of a subscription without one, named in the current language.
    static SubscriptionPlan empty();
    KARVO_RECORD_MEMBERS(SubscriptionPlan)
};

struct SubscribeInfo
{
    std::optional<qint64> expiredAt; // none: never expires
    qint64 u = 0;
    qint64 d = 0;
    qint64 transferEnable = 0; // the quota in bytes
    SubscriptionPlan plan;
    std::optional<QString> subscribeUrl;
    std::optional<qint64> resetDay;
    std::optional<qint64> deviceLimit;
    std::optional<qint64> aliveIp;

    static SubscribeInfo empty();
    // Expired only after the second `expiredAt`, not at it.
    bool isExpired() const;
    bool isExpiredAt(qint64 nowSeconds) const;
    // Not clamped: beyond the quota it exceeds 100, and the remainder goes negative.
    double usagePercentage() const;
    qint64 remainingTraffic() const;

    KARVO_RECORD_MEMBERS(SubscribeInfo)
};

struct SubscribeResponse
{
    SubscribeInfo data; // empty when the reply's "data" is not an object

    KARVO_RECORD_MEMBERS(SubscribeResponse)
};

// One line of a plan description written as a feature list.
struct PlanFeature
{
    QString feature;
    bool supported = false;

    KARVO_RECORD_MEMBERS(PlanFeature)
};

// A plan as the plan list and orders carry it. Prices that are none are periods not sold.
struct Plan
{
    qint64 id = 0;
    qint64 groupId = 0;
    std::optional<qint64> transferEnable;
    std::optional<qint64> deviceLimit;
    QString name;
    std::optional<qint64> speedLimit;
    qint64 show = 0;
    std::optional<qint64> sort;
    qint64 renew = 0;
    std::optional<QString> content;
    std::optional<qint64> monthPrice;
    std::optional<qint64> quarterPrice;
    std::optional<qint64> halfYearPrice;
    std::optional<qint64> yearPrice;
    std::optional<qint64> twoYearPrice;
    std::optional<qint64> threeYearPrice;
    std::optional<qint64> onetimePrice;
    std::optional<qint64> resetPrice;
    std::optional<qint64> resetTrafficMethod;
    std::optional<qint64> capacityLimit;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    // The plan of an order that came without one.
    static Plan fallback();
    // A description that is a JSON list is a feature list (an entry that is no object is an
    // empty, unsupported line); anything else is HTML, and none.
    std::optional<QList<PlanFeature>> features() const;
    KARVO_RECORD_MEMBERS(Plan)
};

struct PlanResponse
{
    QList<Plan> data;

    KARVO_RECORD_MEMBERS(PlanResponse)
};

// One order of the order list; orders are known by their trade number.
struct Order
{
    std::optional<qint64> inviteUserId;
    qint64 planId = 0;
    std::optional<qint64> couponId;
    std::optional<qint64> paymentId;
    qint64 type = 0;
    QString period;
    QString tradeNo;
    std::optional<QString> callbackNo;
    qint64 totalAmount = 0;
    std::optional<qint64> handlingAmount;
    std::optional<qint64> discountAmount;
    std::optional<qint64> surplusAmount;
    std::optional<qint64> refundAmount;
    std::optional<qint64> balanceAmount;
    std::optional<QList<qint64>> surplusOrderIds;
    qint64 status = 0;
    qint64 commissionStatus = 0;
    qint64 commissionBalance = 0;
    std::optional<qint64> actualCommissionBalance;
    std::optional<qint64> paidAt;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    Plan plan;

    KARVO_RECORD_MEMBERS(Order)
};

struct OrderResponse
{
    QList<Order> data;

    KARVO_RECORD_MEMBERS(OrderResponse)
};

struct KnowledgeItem
{
    qint64 id = 0;
    QString category;
    QString title;
    std::optional<qint64> updatedAt;

    KARVO_RECORD_MEMBERS(KnowledgeItem)
};

struct KnowledgeDetail
{
    qint64 id = 0;
    QString language;
    QString category;
    QString title;
    QString body; // the article, Markdown or HTML
    std::optional<qint64> sort;
    std::optional<qint64> show;
    std::optional<qint64> createdAt;
    std::optional<qint64> updatedAt;

    KARVO_RECORD_MEMBERS(KnowledgeDetail)
};

// The articles by category, in the service's order.
struct KnowledgeListResponse
{
    QList<std::pair<QString, QList<KnowledgeItem>>> data;

    KARVO_RECORD_MEMBERS(KnowledgeListResponse)
};

struct KnowledgeDetailResponse
{
    KnowledgeDetail data;

    KARVO_RECORD_MEMBERS(KnowledgeDetailResponse)
};

// One day of the traffic log.
struct TrafficLog
{
    qint64 u = 0;
    qint64 d = 0;
    qint64 recordAt = 0;
    QString serverRate = QStringLiteral("1.0");

    KARVO_RECORD_MEMBERS(TrafficLog)
};

size_t qHash(const UserInfo& value, size_t seed = 0);
size_t qHash(const UserInfoResponse& value, size_t seed = 0);
size_t qHash(const SubscriptionPlan& value, size_t seed = 0);
size_t qHash(const SubscribeInfo& value, size_t seed = 0);
size_t qHash(const SubscribeResponse& value, size_t seed = 0);
size_t qHash(const PlanFeature& value, size_t seed = 0);
size_t qHash(const Plan& value, size_t seed = 0);
size_t qHash(const PlanResponse& value, size_t seed = 0);
size_t qHash(const Order& value, size_t seed = 0);
size_t qHash(const OrderResponse& value, size_t seed = 0);
size_t qHash(const KnowledgeItem& value, size_t seed = 0);
size_t qHash(const KnowledgeDetail& value, size_t seed = 0);
size_t qHash(const KnowledgeListResponse& value, size_t seed = 0);
size_t qHash(const KnowledgeDetailResponse& value, size_t seed = 0);
size_t qHash(const TrafficLog& value, size_t seed = 0);

} // namespace karvo
