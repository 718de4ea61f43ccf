#pragma once

// The rules of the invite page that need no widgets: invite links, the file name of a saved
// QR code, the statistics positions, and the transfer amount check.

#include <optional>

#include <QList>
#include <QString>

namespace karvo {

// The link a code invites with: the configured prefix followed by the code, else the API
// host's origin followed by "/#/register?code=" and the code, else the bare code.
QString generateInviteLink(
    const QString& code, const std::optional<QString>& inviteLinkPrefix, const QString& apiBaseUrl);

// "invite_code_<code>.png" with everything but letters, digits, "-" and "_" taken out of
// the code, so a code from the service can never name another folder or a hidden file.
QString inviteQrFileName(const QString& code);

// One statistic at a position of the service's "stat" list; none when the list is short.
std::optional<qint64> statAt(const QList<qint64>& stat, int position);

// The transfer amount in whole currency units, checked before it becomes cents.
enum class TransferCheck
{
    ok,
    notAnAmount, // empty, not a whole number, 0 or less, or too large to be cents
    aboveBalance,
};
struct TransferAmount
{
    TransferCheck check = TransferCheck::notAnAmount;
    qint64 cents = 0;
};
TransferAmount checkTransferAmount(const QString& text, qint64 commissionBalanceCents);

} // namespace karvo
