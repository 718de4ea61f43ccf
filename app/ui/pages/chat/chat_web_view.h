#pragma once

// The one web view the customer-service chats run in. Each view has a profile of its own
// (kept in memory only, with its own user agent), a registry of handlers the page calls
// through window.karvoChat.callHandler(name, ...args), awaitable evaluation of function bodies,
// and load events with the failure's domain, code and text.
//
// What the page may do is narrow: only addresses the address policy allows (https; tests also
// allow loopback http) are loaded, file addresses never; main-frame navigations away from the
// chat's own origin open in the system browser (links the user followed) or are dropped;
// camera, microphone, location and screen requests are denied; handlers answer only while the
// page is at the chat's trusted origin. A link opens in the browser only right after the user
// pressed something in the view, so a page cannot send the browser anywhere by itself.

#include <chrono>
#include <functional>
#include <optional>

#include <QColor>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "common/error.h"

class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;

namespace karvo {

class ChatWebPage;
class ChatBridge;
class ChatRequestFilter;

// Which addresses a chat may load; https only unless a test allows more.
using ChatAddressPolicy = std::function<bool(const QUrl& url)>;
bool httpsOnlyPolicy(const QUrl& url);
// https, and http on 127.0.0.1, ::1 and localhost: for tests against local fake vendor pages.
bool httpsOrLoopbackPolicy(const QUrl& url);
void setChatAddressPolicy(ChatAddressPolicy policy);
bool chatAddressAllowed(const QUrl& url);

// A load that did not complete, as the engine reports it.
struct ChatLoadError
{
    QString domain; // "ConnectionError", "HttpError", "CertificateError", "Blocked", …
    int code = 0;
    QString text;

    // "<domain> <code>", the kind of failure as the pages show it.
    QString type() const;
};

// A script that threw, or whose page went away before it answered.
class ChatScriptError : public KarvoError
{
public:
    using KarvoError::KarvoError;
};

// A handler the page can call; its answer goes back to the page (a null answer for none).
using ChatHandler = std::function<QVariant(const QVariantList& args)>;

class ChatWebView : public QWidget
{
    Q_OBJECT

public:
    explicit ChatWebView(const QString& userAgent = {}, QWidget* parent = nullptr);
    ~ChatWebView() override;

    // Where handlers answer and scripts with user data may run: the chat's own origin (scheme,
    // host and port), or exactly "about:blank" for a chat built in an empty page.
    void setTrustedOrigin(const QUrl& url);
    bool isAtTrustedOrigin() const;

    void addJavaScriptHandler(const QString& name, ChatHandler handler);
    void removeJavaScriptHandler(const QString& name);
    bool hasJavaScriptHandler(const QString& name) const;

    // Loads `url`; an address the policy refuses fails at once with the domain "Blocked".
    void load(const QUrl& url);
    void reload();
    QUrl url() const;

    // Runs `functionBody` in the page as an immediately invoked function and answers what it
    // returns. Throws ChatScriptError with the script's error text when it throws, or when the
    // page is gone or navigated before answering.
    QCoro::Task<QVariant> evaluate(const QString& functionBody);

    QWebEngineView* engineView() const { return _view; }
    QWebEngineProfile* profile() const { return _profile; }

Q_SIGNALS:
    void loadStarted(const QUrl& url);
    void loadFinished(const QUrl& url);
    void loadFailed(const ChatLoadError& error);
    // A permission request the view refused ("camera", "microphone", "location", "screen", …).
    void permissionDenied(const QUrl& origin, const QString& feature);
    // A link to elsewhere that went to the system browser.
    void externalLinkOpened(const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ChatBridge;
    friend class ChatWebPage;

    QVariant invokeHandler(const QString& name, const QVariantList& args);
    bool isTrustedDocument(const QUrl& url) const;
    // A redirect of the page being loaded: answers whether it is followed.
    bool followRedirect(const QUrl& url);
    // Whether the user pressed a key or button in the view a moment ago.
    bool hasRecentUserInput() const;
    void openElsewhere(const QUrl& url);

    QWebEngineProfile* _profile = nullptr;
    ChatRequestFilter* _filter = nullptr;
    ChatWebPage* _page = nullptr;
    QWebEngineView* _view = nullptr;
    QWebChannel* _channel = nullptr;
    ChatBridge* _bridge = nullptr;
    QUrl _trusted;
    // Where the chat's server sent the page of the current load, trusted as the chat's own.
    QUrl _redirected;
    bool _redirectRefused = false;
    QHash<QString, ChatHandler> _handlers;
    std::optional<std::chrono::steady_clock::time_point> _lastInput;
};

} // namespace karvo

Q_DECLARE_METATYPE(karvo::ChatLoadError)
