#include "service/invite_records.h"

#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;
using json::Required;

namespace {

// The invite figures (required): counts and amounts of money in cents, so each JSON number is
// rounded to the nearest whole one like every amount.
struct Figures
{
    static void read(const Json& j, QList<qint64>& out, ReadContext& c)
    {
        if (!j.is_array())
            c.fail(QStringLiteral("expected an array, got ") + json::typeName(j));
        out.clear();
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope scope(c, i);
            qint64 value = 0;
            Cents<StrictNumber>::read(j[i], value, c);
            out.append(value);
        }
    }
};

} // namespace

template <> struct karvo::service::RecordFields<InviteCode>
{
    static constexpr std::string_view name = "InviteCode";
    static constexpr auto list = std::make_tuple(field<StrictNumber>("id", "id", &InviteCode::id),
        field<StrictNumber>("user_id", "userId", &InviteCode::userId), field<Text>("code", "code", &InviteCode::code),
        field<ConverterInt>("status", "status", &InviteCode::status), field<StrictNumber>("pv", "pv", &InviteCode::pv),
        field<StrictNumber>("created_at", "createdAt", &InviteCode::createdAt),
        field<StrictNumber>("updated_at", "updatedAt", &InviteCode::updatedAt));
};
KARVO_RECORD_CODEC(InviteCode)

template <> struct karvo::service::RecordFields<InviteCodeResponse>
{
    static constexpr std::string_view name = "InviteCodeResponse";
    static constexpr auto list
        = std::make_tuple(field<ObjectList>("codes", "codes", &InviteCodeResponse::codes, Required),
            field<Figures>("stat", "stat", &InviteCodeResponse::stat, Required));
};
KARVO_RECORD_CODEC(InviteCodeResponse)

template <> struct karvo::service::RecordFields<CommissionRecord>
{
    static constexpr std::string_view name = "CommissionRecord";
    static constexpr auto list = std::make_tuple(field<ConverterInt>("id", "id", &CommissionRecord::id),
        field<Text>("trade_no", "tradeNo", &CommissionRecord::tradeNo),
        field<Cents<ConverterInt>>("order_amount", "orderAmount", &CommissionRecord::orderAmount),
        field<Cents<ConverterInt>>("get_amount", "getAmount", &CommissionRecord::getAmount),
        field<ConverterInt>("created_at", "createdAt", &CommissionRecord::createdAt));
};
KARVO_RECORD_CODEC(CommissionRecord)

template <> struct karvo::service::RecordFields<CommissionRecordsResponse>
{
    static constexpr std::string_view name = "CommissionRecordsResponse";
    static constexpr auto list
        = std::make_tuple(field<ObjectList>("data", "data", &CommissionRecordsResponse::data, Required),
            field<ConverterInt>("total", "total", &CommissionRecordsResponse::total));
};
KARVO_RECORD_CODEC(CommissionRecordsResponse)

namespace karvo {

KARVO_SERVICE_RECORD(InviteCode)
KARVO_SERVICE_RECORD(InviteCodeResponse)
KARVO_SERVICE_RECORD(CommissionRecord)
KARVO_SERVICE_RECORD(CommissionRecordsResponse)

} // namespace karvo
