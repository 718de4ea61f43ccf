#include "service/invite_records.h"

#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;
using json::Required;

namespace {

// A list of JSON numbers (required), each toward zero.
struct Numbers
{
    static void read(const Json& j, QList<qint64>& out, ReadContext& c)
    {
        std::optional<QList<qint64>> list;
        NumberList::read(j, list, c);
        out = list.value_or(QList<qint64> {});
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
            field<Numbers>("stat", "stat", &InviteCodeResponse::stat, Required));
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
