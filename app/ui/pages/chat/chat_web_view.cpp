#include "ui/pages/chat/chat_web_view.h"

#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QFuture>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QPromise>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>

#include <qcoro/qcorofuture.h>

#include "l10n/app_localizations.h"
#include "service/chat_scripts.h"
#include "ui/common/links.h"
#include "ui/pages/chat/chat_web_view_p.h"
#include "ui/theme/fixed_colors.h"

using namespace Qt::StringLiterals;

// The vendors' own console output; quiet unless asked for with QT_LOGGING_RULES.
Q_LOGGING_CATEGORY(chatConsole, "karvo.chat.console", QtWarningMsg)

namespace karvo {

namespace {

ChatAddressPolicy& addressPolicy()
{
    static ChatAddressPolicy policy = httpsOnlyPolicy;
    return policy;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Addresses that carry no request of their own: the empty page, inline and generated content.
bool isLocalDocument(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == u"about"_s || scheme == u"data"_s || scheme == u"blob"_s;
}

QString featureName(QWebEnginePage::Feature feature)
{
    switch (feature) {
    case QWebEnginePage::Notifications:
        return u"notifications"_s;
    case QWebEnginePage::Geolocation:
        return u"location"_s;
    case QWebEnginePage::MediaAudioCapture:
        return u"microphone"_s;
    case QWebEnginePage::MediaVideoCapture:
        return u"camera"_s;
    case QWebEnginePage::MediaAudioVideoCapture:
        return u"camera and microphone"_s;
    case QWebEnginePage::MouseLock:
        return u"mouse lock"_s;
    case QWebEnginePage::DesktopVideoCapture:
    case QWebEnginePage::DesktopAudioVideoCapture:
        return u"screen"_s;
    }
    return u"unknown"_s;
}

QString domainName(QWebEngineLoadingInfo::ErrorDomain domain)
{
    QString name = QString::fromLatin1(QMetaEnum::fromType<QWebEngineLoadingInfo::ErrorDomain>().valueToKey(domain));
    if (name.endsWith(u"Domain"_s))
        name.chop(6);
    return name.isEmpty() ? u"UnknownError"_s : name;
}

// The engine's failures that we tell apart, in the user's words; any other keeps the engine's text.
QString engineErrorText(const QWebEngineLoadingInfo& info)
{
    const int code = info.errorCode();
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::DnsErrorDomain:
        return l10n().hostNotFound(info.url().host());
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return l10n().secureConnectionFailed();
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
        // The engine's network error numbers.
        if (code == -105)
            return l10n().hostNotFound(info.url().host());
        if (code == -102)
            return l10n().connectionRefused();
        if (code == -100 || code == -101)
            return l10n().connectionClosedByServer();
        if (code == -7 || code == -118)
            return l10n().networkTimedOut();
        if (code == -107 || code == -113 || (code <= -200 && code > -300))
            return l10n().secureConnectionFailed();
        break;
    default:
        break;
    }
    return info.errorString();
}

// A script's answer, delivered once: by the engine, or empty when the engine drops the
// callback (the page went away first), so an awaiting coroutine always resumes.
class ScriptReply
{
public:
    ScriptReply() { _promise.start(); }
    ~ScriptReply() { answer(QVariant()); }
    ScriptReply(const ScriptReply&) = delete;
    ScriptReply& operator=(const ScriptReply&) = delete;

    QFuture<QVariant> future() { return _promise.future(); }
    void answer(const QVariant& value)
    {
        if (_done)
            return;
        _done = true;
        _promise.addResult(value);
        _promise.finish();
    }

private:
    QPromise<QVariant> _promise;
    bool _done = false;
};

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

ChatLoadError blockedLoad()
{
    return { u"Blocked"_s, 0, l10n().unableToOpenLink() };
}

} // namespace

bool httpsOnlyPolicy(const QUrl& url)
{
    return url.isValid() && url.scheme() == u"https"_s && !url.host().isEmpty();
}

bool httpsOrLoopbackPolicy(const QUrl& url)
{
    return httpsOnlyPolicy(url) || (url.isValid() && url.scheme() == u"http"_s && isLoopbackHost(url.host()));
}

void setChatAddressPolicy(ChatAddressPolicy policy)
{
    addressPolicy() = policy ? std::move(policy) : ChatAddressPolicy(httpsOnlyPolicy);
}

bool chatAddressAllowed(const QUrl& url)
{
    return addressPolicy()(url);
}

QString ChatLoadError::type() const
{
    return u"%1 %2"_s.arg(domain).arg(code);
}

// ---- bridge, filter, page ----------------------------------------------------------------

ChatBridge::ChatBridge(ChatWebView* view)
    : QObject(view)
    , _view(view)
{ }

QVariant ChatBridge::invoke(const QString& name, const QVariantList& args)
{
    return _view ? _view->invokeHandler(name, args) : QVariant();
}

void ChatRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl url = info.requestUrl();
    if (isLocalDocument(url))
        return;
    if (!chatAddressAllowed(url))
        info.block(true);
}

ChatWebPage::ChatWebPage(QWebEngineProfile* profile, ChatWebView* view)
    : QWebEnginePage(profile, view)
    , _chat(view)
{ }

bool ChatWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (!isMainFrame)
        return isLocalDocument(url) || chatAddressAllowed(url);
    if (url.scheme() == u"about"_s)
        return true;
    // The chat's server sends its page on: followed to an address a chat may load, which
    // becomes the chat's own; any other ends the load as a failure.
    if (type == NavigationTypeRedirect)
        return _chat->followRedirect(url);
    if (_chat->isTrustedDocument(url) && chatAddressAllowed(url))
        return true;
    // Elsewhere: a link the user followed goes to the browser; the page itself goes nowhere.
    if (type == NavigationTypeLinkClicked && _chat->hasRecentUserInput())
        _chat->openElsewhere(url);
    return false;
}

void ChatWebPage::javaScriptConsoleMessage(
    JavaScriptConsoleMessageLevel, const QString& message, int line, const QString& source)
{
    qCDebug(chatConsole).noquote() << source << line << message;
}

// ---- the view ----------------------------------------------------------------------------

ChatWebView::ChatWebView(const QString& userAgent, QWidget* parent)
    : QWidget(parent)
{
    // A profile of its own, in memory only: nothing of a chat is written to disk, and one
    // chat's user agent and cookies never reach another.
    _profile = new QWebEngineProfile(this);
    if (!userAgent.isEmpty())
        _profile->setHttpUserAgent(userAgent);
    _filter = new ChatRequestFilter(_profile);
    _profile->setUrlRequestInterceptor(_filter);

    _page = new ChatWebPage(_profile, this);
    _page->setBackgroundColor(fixedColors::white);
    QWebEngineSettings* settings = _page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);

    _bridge = new ChatBridge(this);
    _channel = new QWebChannel(this);
    _channel->registerObject(QString::fromUtf16(chat::bridgeName), _bridge);
    _page->setWebChannel(_channel, QWebEngineScript::MainWorld);
    QWebEngineScript bridge;
    bridge.setName(u"karvo-chat-bridge"_s);
    bridge.setSourceCode(chat::bridgeScript());
    bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bridge.setWorldId(QWebEngineScript::MainWorld);
    bridge.setRunsOnSubFrames(false);
    _page->scripts().insert(bridge);

    connect(_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            Q_EMIT loadStarted(info.url());
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            Q_EMIT loadFinished(info.url());
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            if (std::exchange(_redirectRefused, false))
                Q_EMIT loadFailed(blockedLoad());
            else
                Q_EMIT loadFailed({ domainName(info.errorDomain()), info.errorCode(), engineErrorText(info) });
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            // Stopped by a refused redirect: nothing came, which the chat shows as a failure.
            if (std::exchange(_redirectRefused, false))
                Q_EMIT loadFailed(blockedLoad());
            break;
        }
    });
    connect(_page, &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
            // A page whose process died shows nothing more: treat it as a failed load.
            if (status != QWebEnginePage::NormalTerminationStatus)
                Q_EMIT loadFailed({ u"RenderProcess"_s, exitCode, l10n().loadingFailed() });
        });
    connect(_page, &QWebEnginePage::featurePermissionRequested, this,
        [this](const QUrl& origin, QWebEnginePage::Feature feature) {
            _page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            Q_EMIT permissionDenied(origin, featureName(feature));
        });
    connect(_page, &QWebEnginePage::fileSystemAccessRequested, this,
        [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(_page, &QWebEnginePage::registerProtocolHandlerRequested, this,
        [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(_page, &QWebEnginePage::fullScreenRequested, this,
        [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        // No second window: a link meant for one opens in the browser when the user asked.
        if (request.isUserInitiated() && hasRecentUserInput())
            openElsewhere(request.requestedUrl());
    });

    _view = new QWebEngineView(this);
    _view->setPage(_page);
    _view->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_view);
    setFocusProxy(_view);
    // The engine's input widget is a child of the view, made when the page first shows.
    QCoreApplication::instance()->installEventFilter(this);
}

ChatWebView::~ChatWebView()
{
    // The page before its profile: the engine requires it.
    _handlers.clear();
    delete _view;
    _view = nullptr;
    delete _page;
    _page = nullptr;
}

bool ChatWebView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        if (auto* widget = qobject_cast<QWidget*>(watched);
            widget && _view && (widget == _view || _view->isAncestorOf(widget)))
            _lastInput = std::chrono::steady_clock::now();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool ChatWebView::hasRecentUserInput() const
{
    // As long as a browser treats a click as the user's consent to open something.
    constexpr auto activation = std::chrono::seconds(5);
    return _lastInput && std::chrono::steady_clock::now() - *_lastInput < activation;
}

void ChatWebView::setTrustedOrigin(const QUrl& url)
{
    _trusted = url;
}

bool ChatWebView::isTrustedDocument(const QUrl& url) const
{
    if (!_trusted.isValid() || _trusted.isEmpty())
        return false;
    if (_trusted.scheme() == u"about"_s)
        return url.scheme() == u"about"_s && url.path() == _trusted.path();
    return sameOrigin(url, _trusted) || (!_redirected.isEmpty() && sameOrigin(url, _redirected));
}

bool ChatWebView::followRedirect(const QUrl& url)
{
    if (chatAddressAllowed(url)) {
        _redirected = url;
        return true;
    }
    _redirectRefused = true;
    return false;
}

bool ChatWebView::isAtTrustedOrigin() const
{
    return _page && isTrustedDocument(_page->url());
}

void ChatWebView::addJavaScriptHandler(const QString& name, ChatHandler handler)
{
    _handlers.insert(name, std::move(handler));
}

void ChatWebView::removeJavaScriptHandler(const QString& name)
{
    _handlers.remove(name);
}

bool ChatWebView::hasJavaScriptHandler(const QString& name) const
{
    return _handlers.contains(name);
}

QVariant ChatWebView::invokeHandler(const QString& name, const QVariantList& args)
{
    // A page somewhere else gets no answer, and no handler runs for it.
    if (!isAtTrustedOrigin())
        return {};
    const auto found = _handlers.constFind(name);
    if (found == _handlers.constEnd() || !found.value())
        return {};
    // A copy: the handler may remove itself or others while it runs.
    const ChatHandler handler = found.value();
    return handler(args);
}

void ChatWebView::openElsewhere(const QUrl& url)
{
    const QString scheme = url.scheme();
    if (scheme != u"https"_s && scheme != u"http"_s)
        return;
    if (openExternalLink(this, url.toString(QUrl::FullyEncoded), LinkPolicy::web))
        Q_EMIT externalLinkOpened(url);
}

void ChatWebView::load(const QUrl& url)
{
    if (url.scheme() != u"about"_s && !chatAddressAllowed(url)) {
        QTimer::singleShot(0, this, [this, url] {
            Q_EMIT loadStarted(url);
            Q_EMIT loadFailed(blockedLoad());
        });
        return;
    }
    _redirected.clear();
    _redirectRefused = false;
    _page->load(url);
}

void ChatWebView::reload()
{
    _page->triggerAction(QWebEnginePage::Reload);
}

QUrl ChatWebView::url() const
{
    return _page ? _page->url() : QUrl();
}

QCoro::Task<QVariant> ChatWebView::evaluate(const QString& functionBody)
{
    QFuture<QVariant> future;
    {
        auto reply = std::make_shared<ScriptReply>();
        future = reply->future();
        _page->runJavaScript(chat::wrapFunctionBody(functionBody), QWebEngineScript::MainWorld,
            [reply](const QVariant& result) { reply->answer(result); });
    }
    const QVariant result = co_await future;
    const QVariantMap answer = result.toMap();
    if (!answer.contains(u"ok"_s))
        throw ChatScriptError(l10n().chatPageDidNotAnswer());
    if (!answer.value(u"ok"_s).toBool())
        throw ChatScriptError(answer.value(u"error"_s).toString());
    co_return answer.value(u"value"_s);
}

} // namespace karvo

#include "moc_chat_web_view.cpp"
