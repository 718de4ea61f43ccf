#include "service/coupon.h"

#include <cmath>

#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;

namespace {

// The plan ids a coupon is limited to, each as text ("1" for 1); anything but a list fails.
struct IdTexts
{
    static void read(const Json& j, QStringList& out, ReadContext& c)
    {
        if (!j.is_array())
            c.fail(QStringLiteral("expected an array, got ") + json::typeName(j));
        out.clear();
        for (const Json& id : j)
            out.append(boundedText(scalarText(id), maxLineCharacters));
    }
};

} // namespace

template <> struct karvo::service::RecordFields<Coupon>
{
    static constexpr std::string_view name = "Coupon";
    static constexpr auto list = std::make_tuple(field<LenientInt>("id", "id", &Coupon::id),
        field<AnyLine>("code", "code", &Coupon::code), field<AnyLine>("name", "name", &Coupon::name),
        field<LenientInt>("type", "type", &Coupon::type), field<Cents<LenientInt>>("value", "value", &Coupon::value),
        field<LenientInt>("show", "show", &Coupon::show), field<LenientInt>("limit_use", "limitUse", &Coupon::limitUse),
        field<LenientInt>("limit_use_with_user", "limitUseWithUser", &Coupon::limitUseWithUser),
        field<IdTexts>("limit_plan_ids", "limitPlanIds", &Coupon::limitPlanIds),
        field<AnyLine>("limit_period", "limitPeriod", &Coupon::limitPeriod),
        field<LenientInt>("started_at", "startedAt", &Coupon::startedAt),
        field<LenientInt>("ended_at", "endedAt", &Coupon::endedAt),
        field<LenientInt>("created_at", "createdAt", &Coupon::createdAt),
        field<LenientInt>("updated_at", "updatedAt", &Coupon::updatedAt));
};
KARVO_RECORD_CODEC(Coupon)

namespace karvo {

KARVO_SERVICE_RECORD(Coupon)

qint64 Coupon::calculateDiscountedPrice(qint64 price) const
{
    if (type == 1)
        return std::max<qint64>(0, price - value);
    if (type == 2) {
        const double discounted = std::round(double(price * (100 - value)) / 100.0);
        return std::max<qint64>(0, qint64(discounted));
    }
    return price;
}

QString Coupon::getDiscountDescription() const
{
    if (type == 1)
        return QStringLiteral("-") + ApiService::formatAbsCents(value);
    if (type == 2) {
        const double d = double(100 - value) / 10.0;
        const QString rate = d == std::floor(d) ? QString::number(qint64(d)) : QString::number(d, 'f', 1);
        return l10n().couponDiscount(rate, QString::number(value));
    }
    return QString();
}

} // namespace karvo
