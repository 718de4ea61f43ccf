#pragma once

// The texts the chat pages hand to the vendors: the subscription's figures as the chat shows
// them, and the user attributes both chats carry.

#include <optional>

#include <QString>
#include <QTimeZone>

#include "service/account_records.h"
#include "service/chat_scripts.h"

namespace karvo::chat {

// Bytes as gigabytes with two decimals ("1.50 GB"); negative counts keep their sign.
QString formatTraffic(qint64 bytes);
// The expiry as a local date ("2025-03-07"); none is "Infinite". 0 is the epoch's date.
QString formatExpiredAt(std::optional<qint64> expiredAtSeconds, const QTimeZone& zone);
// As formatExpiredAt, but an expiry before `nowMs` reads "Expired!".
QString formatChatwootExpiredAt(std::optional<qint64> expiredAtSeconds, qint64 nowMs, const QTimeZone& zone);

// Crisp's session data: the platform, and the subscription's figures.
ChatAttributes crispSessionData(const std::optional<SubscribeInfo>& subscription, const QTimeZone& zone);

// Chatwoot's user attributes: identifier, name, e-mail, platform, and the subscription's figures.
ChatAttributes chatwootUserAttributes(const std::optional<UserInfo>& user,
    const std::optional<SubscribeInfo>& subscription, qint64 nowMs, const QTimeZone& zone);

} // namespace karvo::chat
