#pragma once

// The invitation programme's records: invite codes with their statistics, and commission.

#include "service/record_base.h"

namespace karvo {

struct InviteCode
{
    qint64 id = 0;
    qint64 userId = 0;
    QString code;
    qint64 status = 0;
    qint64 pv = 0; // visits of the invitation link
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    KARVO_RECORD_MEMBERS(InviteCode)
};

struct InviteCodeResponse
{
    QList<InviteCode> codes;
    // 0 invited users, 1 total commission (cents), 2 pending commission (cents), 3 rate (%).
    QList<qint64> stat;

    KARVO_RECORD_MEMBERS(InviteCodeResponse)
};

struct CommissionRecord
{
    qint64 id = 0;
    QString tradeNo;
    qint64 orderAmount = 0; // cents
    qint64 getAmount = 0; // the commission earned, cents
    qint64 createdAt = 0;

    KARVO_RECORD_MEMBERS(CommissionRecord)
};

struct CommissionRecordsResponse
{
    QList<CommissionRecord> data;
    qint64 total = 0; // records on the service

    // Read from the whole reply, where "data" and "total" sit side by side.
    KARVO_RECORD_MEMBERS(CommissionRecordsResponse)
};

size_t qHash(const InviteCode& value, size_t seed = 0);
size_t qHash(const InviteCodeResponse& value, size_t seed = 0);
size_t qHash(const CommissionRecord& value, size_t seed = 0);
size_t qHash(const CommissionRecordsResponse& value, size_t seed = 0);

} // namespace karvo
