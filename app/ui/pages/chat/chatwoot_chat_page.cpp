#include "ui/pages/chat/chatwoot_chat_page.h"

#include <QDateTime>
#include <QTimeZone>
#include <QVBoxLayout>

#include "service/chat_scripts.h"
#include "ui/pages/chat/chat_retry_policy.h"
#include "ui/pages/chat/chat_texts.h"
#include "ui/pages/chat/chat_web_view.h"
#include "ui/pages/kit/load_state.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

const QStringList chatwootHandlers = { u"onLoad"_s, u"onChatwootReady"_s, u"onError"_s };

} // namespace

ChatwootWebView::ChatwootWebView(const QString& baseUrl, const QString& websiteToken, std::optional<UserInfo> user,
    std::optional<SubscribeInfo> subscription, QWidget* parent)
    : ChatPanel({}, parent)
    , _baseUrl(baseUrl)
    , _websiteToken(websiteToken)
    , _user(std::move(user))
    , _subscription(std::move(subscription))
{
    setLoadingText(l10n().loadingCustomerService());
    setLoadErrorText(&AppLocalizations::chatNetworkError);
    // The user's retry is one of the counted attempts: after the third failure in all the chat
    // is left as it is.
    retryPolicy()->setUserRetryStartsOver(false);
    ChatWebView* web = webView();
    for (const QString& handler : chatwootHandlers)
        web->removeJavaScriptHandler(handler);
    const auto ready = [this](const QVariantList&) -> QVariant {
        markLoaded();
        return {};
    };
    web->addJavaScriptHandler(u"onLoad"_s, ready);
    web->addJavaScriptHandler(u"onChatwootReady"_s, ready);
    web->addJavaScriptHandler(u"onError"_s, [this](const QVariantList& args) -> QVariant {
        if (args.isEmpty())
            return {};
        const QString text = args.first().toString();
        handleError(text);
        Q_EMIT chatError(text);
        return {};
    });
    start(QUrl(u"about:blank"_s));
}

ChatwootWebView::~ChatwootWebView()
{
    for (const QString& handler : chatwootHandlers)
        webView()->removeJavaScriptHandler(handler);
}

QString ChatwootWebView::initializedCheck() const
{
    return chat::chatwootInitializedCheck();
}

QString ChatwootWebView::setupScript() const
{
    const chat::ChatAttributes attributes = chat::chatwootUserAttributes(
        _user, _subscription, QDateTime::currentMSecsSinceEpoch(), QTimeZone::systemTimeZone());
    return chat::chatwootSetupScript(_baseUrl, _websiteToken, attributes);
}

// ---- the page ----------------------------------------------------------------------------

ChatwootCustomerServicePage::ChatwootCustomerServicePage(const QString& baseUrl, const QString& websiteToken,
    std::optional<UserInfo> user, std::optional<SubscribeInfo> subscription, QWidget* parent)
    : QWidget(parent)
    , _baseUrl(baseUrl)
    , _websiteToken(websiteToken)
    , _user(std::move(user))
    , _subscription(std::move(subscription))
    , _state(new LoadStateView)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_state);
    _state->setOnRetry([this] {
        _error.reset();
        buildBody();
    });
    buildBody();
}

void ChatwootCustomerServicePage::buildBody()
{
    if (_error) {
        // The chat goes with its pending retries; Retry starts a new one.
        _state->setDataWidget(nullptr);
        _state->showError(*_error);
        return;
    }
    if (!_chat) {
        auto* chat = new ChatwootWebView(_baseUrl, _websiteToken, _user, _subscription);
        connect(chat, &ChatwootWebView::chatError, this, [this](const QString& text) {
            _error = text;
            // Not from inside the page's own call: the chat is deleted by buildBody.
            QMetaObject::invokeMethod(this, [this] { buildBody(); }, Qt::QueuedConnection);
        });
        _chat = chat;
        _state->setDataWidget(chat);
    }
    _state->showData();
}

} // namespace karvo

#include "moc_chatwoot_chat_page.cpp"
