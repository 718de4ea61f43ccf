#pragma once

// The Crisp chat: the page finds the site id in the remote configuration; the chat widget
// loads the vendor's embed page, puts the set-up script into it and answers "UploadInfo".

#include <optional>

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/account_records.h"
#include "service/chat_scripts.h"
#include "ui/pages/chat/chat_panel.h"

namespace karvo {

class ActionRunner;
class LoadStateView;

// Where the vendor's embed page and loader script live; tests point them at a local server.
struct CrispEndpoints
{
    QUrl embed;
    QUrl loader;
};
CrispEndpoints crispEndpoints();
void setCrispEndpoints(std::optional<CrispEndpoints> endpoints);

class ChatWidget : public ChatPanel
{
    Q_OBJECT

public:
    ChatWidget(const QString& name, const QString& email, const QString& websiteId, const chat::ChatAttributes& sessionData,
        QWidget* parent = nullptr);
    ~ChatWidget() override;

Q_SIGNALS:
    void agentMessage(const QString& text);

protected:
    QString initializedCheck() const override;
    QString setupScript() const override;

private:
    QString _name;
    QString _email;
    QString _websiteId;
    chat::ChatAttributes _sessionData;
};

class CustomerServicePage : public QWidget
{
    Q_OBJECT

public:
    explicit CustomerServicePage(std::optional<UserInfo> user = std::nullopt,
        std::optional<SubscribeInfo> subscription = std::nullopt, QWidget* parent = nullptr);

    std::optional<QString> websiteId() const { return _websiteId; }
    std::optional<QString> errorText() const { return _error; }
    ChatWidget* chatWidget() const { return _chat; }
    LoadStateView* stateView() const { return _state; }

    // Finds the site id: the configuration held, else a fresh one.
    QCoro::Task<> initCrisp();

private:
    void buildBody();

    std::optional<UserInfo> _user;
    std::optional<SubscribeInfo> _subscription;
    std::optional<QString> _error;
    std::optional<QString> _websiteId;
    LoadStateView* _state;
    ActionRunner* _fetch;
    QPointer<ChatWidget> _chat;
};

} // namespace karvo
