#pragma once

// What the chat pages put into the vendors' pages: the bridge the pages call back through,
// the set-up scripts and the user data they carry. Every value from outside (site id, token,
// name, e-mail, figures) enters a script as a JSON literal, never spliced between quotes; the
// pages hand over and get back plain values only.

#include <utility>

#include <QList>
#include <QString>
#include <QUrl>

namespace karvo::chat {

// Named texts about the user or the subscription, in the order the vendor shows them.
using ChatAttributes = QList<std::pair<QString, QString>>;

// ---- literals and wrappers --------------------------------------------------------------

// A text written as a JavaScript string literal: JSON text with U+2028 and U+2029 escaped too,
// which older JavaScript does not accept inside string literals.
QString jsStringLiteral(const QString& text);

// A function body run as an immediately invoked function, so that `return` works; what it
// returns or throws comes back as { ok: true, value } or { ok: false, error }.
QString wrapFunctionBody(const QString& body);

// The name the page reaches the application by: window.<name>.callHandler(handler, ...args)
// answers a promise of the handler's answer.
inline constexpr char16_t bridgeName[] = u"karvoChat";
// qwebchannel.js and the `callHandler` shim, for the main frame at document creation.
QString bridgeScript();

// ---- Crisp ------------------------------------------------------------------------------

struct CrispSetup
{
    QUrl loaderUrl; // the vendor's loader script
    QString websiteId;
    QString name;
    QString email;
    ChatAttributes sessionData;
};

// The answer to the page's "UploadInfo": {"webid", "name", "email", "session_data"}.
QString crispUploadInfo(const CrispSetup& setup);
// Whether the chat is already set up in the page (a later load of the same document).
QString crispInitializedCheck();
// Loads the vendor's loader, tells it who the user is and what the subscription holds, and
// reports "onLoad" (and agent messages as "onAgentMessage") through the bridge.
QString crispSetupScript(const CrispSetup& setup);

// ---- Chatwoot ---------------------------------------------------------------------------

QString chatwootInitializedCheck();
// Loads the SDK from `baseUrl`, runs it with the token, sets the user and attributes, opens the
// chat full size and reports "onChatwootReady" or "onError" through the bridge.
QString chatwootSetupScript(const QString& baseUrl, const QString& websiteToken, const ChatAttributes& attributes);

} // namespace karvo::chat
