#pragma once

// A coupon as the service checks it: what it takes off and which plans and periods it
// applies to.

#include <QStringList>

#include "service/record_base.h"

namespace karvo {

struct Coupon
{
    std::optional<qint64> id;
    QString code;
    QString name;
    qint64 type = 0; // 1 fixed amount off, 2 percentage off
    qint64 value = 0; // cents (type 1) or percent (type 2)
    std::optional<qint64> show;
    std::optional<qint64> limitUse;
    std::optional<qint64> limitUseWithUser;
    QStringList limitPlanIds;
    std::optional<QString> limitPeriod;
    std::optional<qint64> startedAt, endedAt, createdAt, updatedAt;

    // Throws KarvoError when the object cannot be read ("limit_plan_ids" not a list).
    KARVO_RECORD_MEMBERS(Coupon)

    qint64 calculateDiscountedPrice(qint64 price) const;
    // "-¥5.00" for an amount off, "10% off" (in Chinese the share paid, "9折") for a
    // percentage, nothing for another type.
    QString getDiscountDescription() const;
};

size_t qHash(const Coupon& value, size_t seed = 0);

} // namespace karvo
