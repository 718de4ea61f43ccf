#pragma once

// What the chat pages put into the vendors' pages: the bridge the pages call back through,
// the set-up scripts and the user data they carry. Every value from outside (site id, token,
// name, e-mail, figures) enters a script as a JSON literal, never spliced between quotes.

#include <optional>

#include <QString>
#include <QTimeZone>
#include <QUrl>

#include "common/json_fwd.h"
#include "service/account_records.h"

namespace karvo::chat {

using json::Json;

// ---- literals and wrappers --------------------------------------------------------------

// A JSON value written as a JavaScript literal: JSON text with U+2028 and U+2029 escaped too,
// which older JavaScript does not accept inside string literals.
QString jsLiteral(const Json& value);
QString jsStringLiteral(const QString& text);

// A function body run as an immediately invoked function, so that `return` works; what it
// returns or throws comes back as { ok: true, value } or { ok: false, error }.
QString wrapFunctionBody(const QString& body);

// The name the page reaches the application by: window.<name>.callHandler(handler, ...args)
// answers a promise of the handler's answer.
inline constexpr char16_t bridgeName[] = u"karvoChat";
// qwebchannel.js and the `callHandler` shim, for the main frame at document creation.
QString bridgeScript();

// ---- texts the pages send ---------------------------------------------------------------

// Bytes as gigabytes with two decimals ("1.50 GB"); negative counts keep their sign.
QString formatTraffic(qint64 bytes);
// The expiry as a local date ("2025-03-07"); none is "Infinite". 0 is the epoch's date.
QString formatExpiredAt(std::optional<qint64> expiredAtSeconds, const QTimeZone& zone);
// As formatExpiredAt, but an expiry before `nowMs` reads "Expired!".
QString formatChatwootExpiredAt(std::optional<qint64> expiredAtSeconds, qint64 nowMs, const QTimeZone& zone);

// ---- Crisp ------------------------------------------------------------------------------

// The session data attached to the chat: the platform, and the subscription's figures.
Json crispSessionData(const std::optional<SubscribeInfo>& subscription, const QTimeZone& zone);

struct CrispSetup
{
    QUrl loaderUrl; // the vendor's loader script
    QString websiteId;
    QString name;
    QString email;
    json::Value sessionData = json::Value::object();
};

// The answer to the page's "UploadInfo": {"webid", "name", "email", "session_data"}.
QString crispUploadInfo(const CrispSetup& setup);
// Whether the chat is already set up in the page (a later load of the same document).
QString crispInitializedCheck();
// Loads the vendor's loader, tells it who the user is and what the subscription holds, and
// reports "onLoad" (and agent messages as "onAgentMessage") through the bridge.
QString crispSetupScript(const CrispSetup& setup);

// ---- Chatwoot ---------------------------------------------------------------------------

// The user attributes: identifier, name, e-mail, platform, and the subscription's figures.
Json chatwootUserAttributes(const std::optional<UserInfo>& user, const std::optional<SubscribeInfo>& subscription,
    qint64 nowMs, const QTimeZone& zone);

QString chatwootInitializedCheck();
// Loads the SDK from `baseUrl`, runs it with the token, sets the user and attributes, opens the
// chat full size and reports "onChatwootReady" or "onError" through the bridge.
QString chatwootSetupScript(const QString& baseUrl, const QString& websiteToken, const Json& attributes);

} // namespace karvo::chat
