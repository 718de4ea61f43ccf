#include "service/ticket.h"

#include "l10n/app_localizations.h"
#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;
using json::fieldVia;

template <> struct karvo::json::Fields<TicketMessage>
{
    static constexpr std::string_view name = "TicketMessage";
    static constexpr auto list = std::make_tuple(fieldVia<StrictNumber>("id", "id", &TicketMessage::id),
        fieldVia<StrictNumber>("user_id", "userId", &TicketMessage::userId),
        fieldVia<StrictNumber>("ticket_id", "ticketId", &TicketMessage::ticketId),
        fieldVia<Text>("message", "message", &TicketMessage::message),
        fieldVia<StrictNumber>("created_at", "createdAt", &TicketMessage::createdAt),
        fieldVia<StrictNumber>("updated_at", "updatedAt", &TicketMessage::updatedAt),
        fieldVia<Text>("is_me", "isMe", &TicketMessage::isMe));
};

template <> struct karvo::json::Fields<Ticket>
{
    static constexpr std::string_view name = "Ticket";
    static constexpr auto list = std::make_tuple(fieldVia<StrictNumber>("id", "id", &Ticket::id),
        fieldVia<StrictNumber>("user_id", "userId", &Ticket::userId),
        fieldVia<Text>("subject", "subject", &Ticket::subject),
        fieldVia<StrictNumber>("level", "level", &Ticket::level),
        fieldVia<StrictNumber>("status", "status", &Ticket::status),
        fieldVia<StrictNumber>("reply_status", "replyStatus", &Ticket::replyStatus),
        fieldVia<StrictNumber>("created_at", "createdAt", &Ticket::createdAt),
        fieldVia<StrictNumber>("updated_at", "updatedAt", &Ticket::updatedAt),
        // The conversation sits under the singular key.
        fieldVia<ObjectList>("message", "messages", &Ticket::messages));
};

namespace karvo {

KARVO_SERVICE_RECORD(TicketMessage)
KARVO_SERVICE_RECORD(Ticket)

QString Ticket::levelText() const
{
    const AppLocalizations& texts = appLocalizations();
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
    const AppLocalizations& texts = appLocalizations();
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
