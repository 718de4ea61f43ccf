#pragma once

#include <QNetworkReply>
#include <QString>

namespace karvo {

// The user's words for a failed transfer. The failures we tell apart (name not found, refused,
// closed, timed out, a secure connection that failed) come from the catalogs; any other keeps
// the network layer's own text, which Qt's translations put in the user's language where they
// have one.
QString networkErrorText(QNetworkReply::NetworkError error, const QString& host, const QString& transportText);

} // namespace karvo
