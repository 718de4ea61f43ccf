#include "ui/pages/invite/invite_logic.h"

#include <limits>

#include <QUrl>

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

QString registerSuffix(const QString& code)
{
    return u"#/register?code="_s + code;
}

// The first three "/" pieces of the address ("https:", "", "host:port"), without a trailing "/".
QString firstPieces(const QString& base)
{
    QString joined = base.split(u'/').mid(0, 3).join(u'/');
    if (joined.endsWith(u'/'))
        joined.chop(1);
    return joined;
}

} // namespace

QString generateInviteLink(
    const QString& code, const std::optional<QString>& inviteLinkPrefix, const QString& apiBaseUrl)
{
    if (inviteLinkPrefix && !inviteLinkPrefix->isEmpty())
        return *inviteLinkPrefix + code;
    if (apiBaseUrl.isEmpty())
        return code;
    const QUrl base(apiBaseUrl, QUrl::StrictMode);
    if (!base.isValid()) {
        if (apiBaseUrl.split(u'/').size() < 3)
            return code;
        return firstPieces(apiBaseUrl) + u"/"_s + registerSuffix(code);
    }
    QUrl origin;
    origin.setScheme(base.scheme().isEmpty() ? u"https"_s : base.scheme());
    origin.setHost(base.host());
    if (base.port() != -1)
        origin.setPort(base.port());
    if (!origin.host().isEmpty()) {
        QString text = origin.toString();
        if (!text.endsWith(u'/'))
            text += u'/';
        return text + registerSuffix(code);
    }
    return firstPieces(apiBaseUrl) + u"/"_s + registerSuffix(code);
}

QString inviteQrFileName(const QString& code)
{
    QString safe;
    for (const QChar c : code) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_')
            safe.append(c);
    }
    return u"invite_code_"_s + safe.left(64) + u".png"_s;
}

std::optional<qint64> statAt(const QList<qint64>& stat, int position)
{
    if (position < 0 || position >= stat.size())
        return std::nullopt;
    return stat.at(position);
}

TransferAmount checkTransferAmount(const QString& text, qint64 commissionBalanceCents)
{
    bool ok = false;
    const qint64 units = text.trimmed().toLongLong(&ok);
    // Whole units only, and small enough that ×100 cannot overflow.
    if (!ok || units <= 0 || units > std::numeric_limits<qint64>::max() / 100)
        return { TransferCheck::notAnAmount, 0 };
    if (double(units) > double(commissionBalanceCents) / 100.0)
        return { TransferCheck::aboveBalance, 0 };
    return { TransferCheck::ok, units * 100 };
}

} // namespace karvo
