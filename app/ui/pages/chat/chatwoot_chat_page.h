#pragma once

// The Chatwoot chat: an empty page into which the set-up script loads the SDK from the
// configured server, identifies the user, attaches the account's figures and opens the chat
// full size. The page replaces the chat with its own error face when the SDK cannot run.

#include <optional>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/account_records.h"
#include "ui/pages/chat/chat_panel.h"

namespace karvo {

class LoadStateView;

class ChatwootWebView : public ChatPanel
{
    Q_OBJECT

public:
    ChatwootWebView(const QString& baseUrl, const QString& websiteToken, std::optional<UserInfo> user,
        std::optional<SubscribeInfo> subscription, QWidget* parent = nullptr);
    ~ChatwootWebView() override;

Q_SIGNALS:
    // The page reported that the SDK cannot run ("onError").
    void chatError(const QString& text);

protected:
    QString initializedCheck() const override;
    // Built when injected: the expiry is judged against the time of the set-up.
    QString setupScript() const override;

private:
    QString _baseUrl;
    QString _websiteToken;
    std::optional<UserInfo> _user;
    std::optional<SubscribeInfo> _subscription;
};

class ChatwootCustomerServicePage : public QWidget
{
    Q_OBJECT

public:
    ChatwootCustomerServicePage(const QString& baseUrl, const QString& websiteToken,
        std::optional<UserInfo> user = std::nullopt, std::optional<SubscribeInfo> subscription = std::nullopt,
        QWidget* parent = nullptr);

    std::optional<QString> errorText() const { return _error; }
    ChatwootWebView* chatView() const { return _chat; }
    LoadStateView* stateView() const { return _state; }

private:
    void buildBody();

    QString _baseUrl;
    QString _websiteToken;
    std::optional<UserInfo> _user;
    std::optional<SubscribeInfo> _subscription;
    std::optional<QString> _error;
    LoadStateView* _state;
    QPointer<ChatwootWebView> _chat;
};

} // namespace karvo
