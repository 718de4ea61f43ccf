#include "ui/pages/chat/chat_panel.h"

#include <algorithm>

#include <QGridLayout>
#include <QResizeEvent>

#include "common/error.h"
#include "common/guard.h"
#include "common/task.h"
#include "ui/pages/chat/chat_overlay.h"
#include "ui/pages/chat/chat_retry_policy.h"
#include "ui/pages/chat/chat_web_view.h"

using namespace Qt::StringLiterals;

namespace karvo {

ChatPanel::ChatPanel(const QString& userAgent, QWidget* parent)
    : QWidget(parent)
    , _content(new QWidget)
    , _web(new ChatWebView(userAgent))
    , _overlay(new ChatStatusOverlay)
    , _retry(new ChatRetryPolicy(this))
{
    auto* stack = new QGridLayout(_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(_web, 0, 0);
    stack->addWidget(_overlay, 0, 0);
    _content->setParent(this);
    _overlay->raise();
    _overlay->setOnRetry([this] { retry(); });
    setFocusProxy(_web);

    connect(_web, &ChatWebView::loadStarted, this, [this](const QUrl&) {
        if (_loadedOnFinish && _state != ChatLoadingState::error)
            setState(ChatLoadingState::loading);
    });
    connect(_web, &ChatWebView::loadFinished, this,
        [this](const QUrl&) { runDetached(pageFinished(), u"chatPageFinished"_s); });
    connect(_web, &ChatWebView::loadFailed, this, &ChatPanel::onLoadFailed);
    connect(_retry, &ChatRetryPolicy::retryDue, this, &ChatPanel::attempt);
}

ChatPanel::~ChatPanel()
{
    _retry->cancelPending();
}

void ChatPanel::start(const QUrl& url)
{
    _start = url;
    _web->setTrustedOrigin(url);
    attempt();
}

void ChatPanel::attempt()
{
    _error.clear();
    setState(ChatLoadingState::loading);
    _web->load(_start);
}

void ChatPanel::markLoaded()
{
    _retry->cancelPending();
    _error.clear();
    setState(ChatLoadingState::loaded);
    Q_EMIT loaded();
}

void ChatPanel::handleError(const QString& message)
{
    _error = message;
    _retry->failed();
    setState(ChatLoadingState::error);
}

void ChatPanel::retry()
{
    if (!_retry->userRetry())
        return;
    attempt();
}

void ChatPanel::setContentMaximumWidth(int width)
{
    _maximumWidth = width;
    placeContent();
}

void ChatPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

void ChatPanel::placeContent()
{
    const int width = _maximumWidth > 0 ? std::min(_maximumWidth, this->width()) : this->width();
    _content->setGeometry((this->width() - width) / 2, 0, width, height());
}

void ChatPanel::setLoadingText(const QString& text)
{
    _overlay->setLoadingText(text);
}

QCoro::Task<> ChatPanel::pageFinished()
{
    if (_state == ChatLoadingState::error)
        co_return;
    if (_loadedOnFinish) {
        markLoaded();
        co_return;
    }
    const QString check = initializedCheck();
    if (check.isEmpty())
        co_return;
    const auto alive = guard(this);
    try {
        auto checking = _web->evaluate(check);
        const QVariant initialized = co_await checking;
        if (!alive)
            co_return;
        // A later load of a page that is set up already: only the cover goes.
        if (initialized.typeId() == QMetaType::Bool && initialized.toBool()) {
            markLoaded();
            co_return;
        }
        // The user's data goes only into the chat's own page.
        if (!_web->isAtTrustedOrigin())
            co_return;
        auto settingUp = _web->evaluate(setupScript());
        co_await settingUp;
    } catch (const std::exception&) {
        // Not a service call: a script the page could not run becomes the chat's own error
        // overlay, counted against its retries, which the kit's runner does not know.
        const QString text = karvo::errorText(std::current_exception());
        if (alive)
            alive->handleError(l10n().chatLoadFailed(text));
    }
}

void ChatPanel::onLoadFailed(const ChatLoadError& error)
{
    handleError((l10n().*_loadErrorText)(error.type(), error.text));
}

void ChatPanel::setState(ChatLoadingState state)
{
    _state = state;
    switch (state) {
    case ChatLoadingState::initial:
    case ChatLoadingState::loading:
        _overlay->showLoading();
        break;
    case ChatLoadingState::loaded:
        _overlay->hide();
        break;
    case ChatLoadingState::error:
        _overlay->showError(_error, _retry->count() + 1, ChatRetryPolicy::limit, _retry->canUserRetry());
        break;
    }
    Q_EMIT stateChanged(state);
}

} // namespace karvo

#include "moc_chat_panel.cpp"
