#pragma once

// A support ticket and its conversation.

#include "service/record_base.h"

namespace karvo {

struct TicketMessage
{
    qint64 id = 0;
    qint64 userId = 0;
    qint64 ticketId = 0;
    QString message;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    bool isMe = false; // written by the user

    KARVO_RECORD_MEMBERS(TicketMessage)
};

struct Ticket
{
    qint64 id = 0;
    qint64 userId = 0;
    QString subject;
    qint64 level = 0; // 0 low, 1 medium, 2 high
    qint64 status = 0; // 0 pending, 1 closed, 2 processed
    qint64 replyStatus = 0;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    // Only a ticket read on its own carries its conversation: none in the ticket list.
    std::optional<QList<TicketMessage>> messages;

    // The labels in the current language; unknown codes read "Unknown".
    QString levelText() const;
    QString statusText() const;
    KARVO_RECORD_MEMBERS(Ticket)
};

size_t qHash(const TicketMessage& value, size_t seed = 0);
size_t qHash(const Ticket& value, size_t seed = 0);

} // namespace karvo
