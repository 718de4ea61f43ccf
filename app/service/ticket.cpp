#include "service/ticket.h"

#include "l10n/app_localizations.h"
#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;

template <> struct karvo::service::RecordFields<TicketMessage>
{
    static constexpr std::string_view name = "TicketMessage";
    static constexpr auto list = std::make_tuple(field<StrictNumber>("id", "id", &TicketMessage::id),
        field<StrictNumber>("user_id", "userId", &TicketMessage::userId),
        field<StrictNumber>("ticket_id", "ticketId", &TicketMessage::ticketId),
        field<MessageText>("message", "message", &TicketMessage::message),
        field<StrictNumber>("created_at", "createdAt", &TicketMessage::createdAt),
        field<StrictNumber>("updated_at", "updatedAt", &TicketMessage::updatedAt),
        field<Text>("is_me", "isMe", &TicketMessage::isMe));
};
KARVO_RECORD_CODEC(TicketMessage)

template <> struct karvo::service::RecordFields<Ticket>
{
    static constexpr std::string_view name = "Ticket";
    static constexpr auto list = std::make_tuple(field<StrictNumber>("id", "id", &Ticket::id),
        field<StrictNumber>("user_id", "userId", &Ticket::userId), field<Line>("subject", "subject", &Ticket::subject),
        field<StrictNumber>("level", "level", &Ticket::level), field<StrictNumber>("status", "status", &Ticket::status),
        field<StrictNumber>("reply_status", "replyStatus", &Ticket::replyStatus),
        field<StrictNumber>("created_at", "createdAt", &Ticket::createdAt),
        field<StrictNumber>("updated_at", "updatedAt", &Ticket::updatedAt),
        // The conversation sits under the singular key.
        field<ObjectList>("message", "messages", &Ticket::messages));
};
KARVO_RECORD_CODEC(Ticket)

namespace karvo {

KARVO_SERVICE_RECORD(TicketMessage)
KARVO_SERVICE_RECORD(Ticket)

QString Ticket::levelText() const
{
    const AppLocalizations& texts = l10n();
    switch (level) {
    case 0:
        return texts.low();
    case 1:
        return texts.medium();
    case 2:
        return texts.high();
    default:
        return texts.unknown();
    }
}

QString Ticket::statusText() const
{
    const AppLocalizations& texts = l10n();
    switch (status) {
    case 0:
        return texts.ticketStatusPending();
    case 1:
        return texts.ticketStatusClosed();
    case 2:
        return texts.ticketStatusProcessed();
    default:
        return texts.unknown();
    }
}

} // namespace karvo
