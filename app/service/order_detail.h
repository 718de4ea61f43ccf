#pragma once

// The checkout's records: one order with everything the payment page shows, and one way to
// pay. Amounts are integer cents, times Unix seconds.

#include "service/account_records.h"

namespace karvo {

struct OrderDetail
{
    qint64 id = 0;
    std::optional<qint64> inviteUserId;
    qint64 userId = 0;
    qint64 planId = 0;
    std::optional<qint64> couponId;
    std::optional<qint64> paymentId;
    qint64 type = 0;
    QString period; // the plan's period key, such as "month_price"
    QString tradeNo;
    std::optional<QString> callbackNo;
    qint64 totalAmount = 0;
    std::optional<qint64> handlingAmount;
    std::optional<qint64> discountAmount;
    std::optional<qint64> surplusAmount;
    std::optional<qint64> refundAmount;
    std::optional<qint64> balanceAmount;
    std::optional<QList<qint64>> surplusOrderIds;
    qint64 status = 0; // 0 waiting, 1 opening, 2 cancelled, 3 completed, 4 deduction
    qint64 commissionStatus = 0;
    qint64 commissionBalance = 0;
    std::optional<qint64> actualCommissionBalance;
    std::optional<qint64> paidAt;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    std::optional<Plan> plan; // none also when the service's plan could not be read
    qint64 tryOutPlanId = 0;
    std::optional<QString> paymentMethod;
    std::optional<QString> paymentUrl;

    // The status in the current language.
    QString statusText() const;
    KARVO_RECORD_MEMBERS(OrderDetail)
};

struct PaymentMethod
{
    qint64 id = 0; // sent back as "method" when paying
    QString name;
    QString payment; // the channel key
    std::optional<QString> icon;
    // Kept as the service's text; the payment page converts them.
    std::optional<QString> handlingFeeFixed; // cents
    std::optional<QString> handlingFeePercent;

    // The fixed fee read as an amount of money; none when absent or not an amount.
    std::optional<qint64> fixedFeeCents() const;
    KARVO_RECORD_MEMBERS(PaymentMethod)
};

size_t qHash(const OrderDetail& value, size_t seed = 0);
size_t qHash(const PaymentMethod& value, size_t seed = 0);

} // namespace karvo
