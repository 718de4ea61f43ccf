#include "ui/pages/chat/crisp_chat_page.h"

#include <QTimeZone>
#include <QVBoxLayout>

#include "common/error.h"
#include "common/guard.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "service/config_service.h"
#include "ui/pages/chat/chat_texts.h"
#include "ui/pages/chat/chat_web_view.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/pages/kit/load_state.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

std::optional<CrispEndpoints>& endpointOverride()
{
    static std::optional<CrispEndpoints> endpoints;
    return endpoints;
}

const QStringList crispHandlers = { u"UploadInfo"_s, u"onLoad"_s, u"onAgentMessage"_s };

} // namespace

CrispEndpoints crispEndpoints()
{
    if (endpointOverride())
        return *endpointOverride();
    return { QUrl(u"https://go.crisp.chat/chat/embed/"_s), QUrl(u"https://client.crisp.chat/l.js"_s) };
}

void setCrispEndpoints(std::optional<CrispEndpoints> endpoints)
{
    endpointOverride() = std::move(endpoints);
}

// ---- the chat widget ---------------------------------------------------------------------

ChatWidget::ChatWidget(
    const QString& name, const QString& email, const QString& websiteId, const chat::ChatAttributes& sessionData, QWidget* parent)
    : ChatPanel({}, parent)
    , _name(name)
    , _email(email)
    , _websiteId(websiteId)
    , _sessionData(sessionData)
{
    // The vendor's chat window is laid out for at most this width.
    setContentMaximumWidth(559);
    ChatWebView* web = webView();
    for (const QString& handler : crispHandlers)
        web->removeJavaScriptHandler(handler);
    web->addJavaScriptHandler(u"UploadInfo"_s, [this](const QVariantList&) -> QVariant {
        return chat::crispUploadInfo({ crispEndpoints().loader, _websiteId, _name, _email, _sessionData });
    });
    web->addJavaScriptHandler(u"onLoad"_s, [this](const QVariantList&) -> QVariant {
        markLoaded();
        return {};
    });
    web->addJavaScriptHandler(u"onAgentMessage"_s, [this](const QVariantList& args) -> QVariant {
        if (!args.isEmpty())
            Q_EMIT agentMessage(args.first().toString());
        return {};
    });
    start(crispEndpoints().embed);
}

ChatWidget::~ChatWidget()
{
    for (const QString& handler : crispHandlers)
        webView()->removeJavaScriptHandler(handler);
}

QString ChatWidget::initializedCheck() const
{
    return chat::crispInitializedCheck();
}

QString ChatWidget::setupScript() const
{
    return chat::crispSetupScript({ crispEndpoints().loader, _websiteId, _name, _email, _sessionData });
}

// ---- the page ----------------------------------------------------------------------------

CustomerServicePage::CustomerServicePage(
    std::optional<UserInfo> user, std::optional<SubscribeInfo> subscription, QWidget* parent)
    : QWidget(parent)
    , _user(std::move(user))
    , _subscription(std::move(subscription))
    , _state(new LoadStateView)
    , _fetch(new ActionRunner(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_state);
    _state->setOnRetry([this] { runDetached(initCrisp(), u"initCrisp"_s); });
    buildBody();
    runDetached(initCrisp(), u"initCrisp"_s);
}

QCoro::Task<> CustomerServicePage::initCrisp()
{
    const auto alive = guard(this);
    const std::optional<RemoteConfig> held = ConfigService::remoteConfig();
    if (held && !held->crisp.isEmpty()) {
        _websiteId = held->crisp;
        _error.reset();
        buildBody();
        co_return;
    }
    // A failure keeps the error face (and the website id) until a fetch succeeds.
    auto fetching = _fetch->run(configService().fetchCrispWebsiteId(),
        ActionFailure::inPlace([](const QString& message) { return l10n().loadingFailed() + u": "_s + message; },
            [this](const QString& text) { _error = text; }));
    const std::optional<QString> websiteId = co_await std::move(fetching);
    if (!alive)
        co_return;
    if (websiteId) {
        _websiteId = websiteId;
        _error.reset();
    }
    buildBody();
}

void CustomerServicePage::buildBody()
{
    if (_error) {
        _state->showError(*_error);
        return;
    }
    if (!_websiteId) {
        _state->showLoading();
        return;
    }
    if (_chat && _chat->property("websiteId").toString() == *_websiteId) {
        _state->showData();
        return;
    }
    const QString email = _user ? _user->email : QString();
    const QString name = email.isEmpty() ? l10n().user() : email;
    const chat::ChatAttributes session = chat::crispSessionData(_subscription, QTimeZone::systemTimeZone());
    auto* chat = new ChatWidget(name, email, *_websiteId, session);
    chat->setProperty("websiteId", *_websiteId);
    _chat = chat;
    _state->setDataWidget(chat);
    _state->showData();
}

} // namespace karvo

#include "moc_crisp_chat_page.cpp"
