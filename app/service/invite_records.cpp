#include "service/invite_records.h"

#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;
using json::fieldVia;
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

template <> struct karvo::json::Fields<InviteCode>
{
    static constexpr std::string_view name = "InviteCode";
    static constexpr auto list = std::make_tuple(fieldVia<StrictNumber>("id", "id", &InviteCode::id),
        fieldVia<StrictNumber>("user_id", "userId", &InviteCode::userId),
        fieldVia<Text>("code", "code", &InviteCode::code),
        fieldVia<ConverterInt>("status", "status", &InviteCode::status),
        fieldVia<StrictNumber>("pv", "pv", &InviteCode::pv),
        fieldVia<StrictNumber>("created_at", "createdAt", &InviteCode::createdAt),
        fieldVia<StrictNumber>("updated_at", "updatedAt", &InviteCode::updatedAt));
};

template <> struct karvo::json::Fields<InviteCodeResponse>
{
    static constexpr std::string_view name = "InviteCodeResponse";
    static constexpr auto list
        = std::make_tuple(fieldVia<ObjectList>("codes", "codes", &InviteCodeResponse::codes, Required),
            fieldVia<Numbers>("stat", "stat", &InviteCodeResponse::stat, Required));
};

template <> struct karvo::json::Fields<CommissionRecord>
{
    static constexpr std::string_view name = "CommissionRecord";
    static constexpr auto list = std::make_tuple(fieldVia<ConverterInt>("id", "id", &CommissionRecord::id),
        fieldVia<Text>("trade_no", "tradeNo", &CommissionRecord::tradeNo),
        fieldVia<Cents<ConverterInt>>("order_amount", "orderAmount", &CommissionRecord::orderAmount),
        fieldVia<Cents<ConverterInt>>("get_amount", "getAmount", &CommissionRecord::getAmount),
        fieldVia<ConverterInt>("created_at", "createdAt", &CommissionRecord::createdAt));
};

template <> struct karvo::json::Fields<CommissionRecordsResponse>
{
    static constexpr std::string_view name = "CommissionRecordsResponse";
    static constexpr auto list
        = std::make_tuple(fieldVia<ObjectList>("data", "data", &CommissionRecordsResponse::data, Required),
            fieldVia<ConverterInt>("total", "total", &CommissionRecordsResponse::total));
};

namespace karvo {

KARVO_SERVICE_RECORD(InviteCode)
KARVO_SERVICE_RECORD(InviteCodeResponse)
KARVO_SERVICE_RECORD(CommissionRecord)
KARVO_SERVICE_RECORD(CommissionRecordsResponse)

} // namespace karvo
