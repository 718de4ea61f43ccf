// The service's record readers: the first byte picks the record, the rest is its JSON. Any
// bytes read to a record or fail in the readers' words; a record read is written again.

#include <QByteArray>

#include "common/error.h"
#include "common/json.h"
#include "fuzz_target.h"
#include "service/account_records.h"
#include "service/coupon.h"
#include "service/invite_records.h"
#include "service/more_link.h"
#include "service/notice.h"
#include "service/order_detail.h"
#include "service/registration_settings.h"
#include "service/remote_config.h"
#include "service/ticket.h"

using namespace karvo;

namespace {

template <typename Record> void readServiceRecord(const json::Json& value)
{
    const Record record = Record::fromJson(value);
    record.toJson();
    record.toString();
}

using RecordReader = void (*)(const json::Json&);

constexpr RecordReader serviceRecordReaders[] = {
    readServiceRecord<UserInfoResponse>,
    readServiceRecord<SubscribeResponse>,
    readServiceRecord<PlanResponse>,
    readServiceRecord<OrderResponse>,
    readServiceRecord<KnowledgeListResponse>,
    readServiceRecord<KnowledgeDetailResponse>,
    readServiceRecord<TrafficLog>,
    readServiceRecord<Coupon>,
    readServiceRecord<InviteCodeResponse>,
    readServiceRecord<CommissionRecordsResponse>,
    readServiceRecord<MoreLinkConfig>,
    readServiceRecord<Notice>,
    readServiceRecord<OrderDetail>,
    readServiceRecord<PaymentMethod>,
    readServiceRecord<RegistrationSettings>,
    readServiceRecord<RemoteConfig>,
    readServiceRecord<Ticket>,
};

} // namespace

KARVO_FUZZ_TARGET(service_records)
{
    if (size == 0)
        return 0;
    constexpr size_t count = std::size(serviceRecordReaders);
    const RecordReader reader = serviceRecordReaders[data[0] % count];
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        reader(json::parse(text));
    } catch (const KarvoError&) { }
    return 0;
}
