#include "platform/network_error_text.h"

#include "l10n/app_localizations.h"

namespace karvo {

QString networkErrorText(QNetworkReply::NetworkError error, const QString& host, const QString& transportText)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return l10n().hostNotFound(host);
    case QNetworkReply::ConnectionRefusedError:
        return l10n().connectionRefused();
    case QNetworkReply::RemoteHostClosedError:
        return l10n().connectionClosedByServer();
    case QNetworkReply::TimeoutError:
        return l10n().networkTimedOut();
    case QNetworkReply::SslHandshakeFailedError:
        return l10n().secureConnectionFailed();
    default:
        return transportText;
    }
}

} // namespace karvo
