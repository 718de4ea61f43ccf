#pragma once

// The parts of ChatWebView the page and the engine talk to; not for use outside it.

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

namespace karvo {

class ChatWebView;

// The object the page reaches over the web channel: one call for every handler.
class ChatBridge : public QObject
{
    Q_OBJECT

public:
    explicit ChatBridge(ChatWebView* view);

public Q_SLOTS:
    QVariant invoke(const QString& name, const QVariantList& args);

private:
    QPointer<ChatWebView> _view;
};

// Refuses every request to an address the policy does not allow (file addresses among them).
class ChatRequestFilter : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

class ChatWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    ChatWebPage(QWebEngineProfile* profile, ChatWebView* view);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel level, const QString& message, int line, const QString& source) override;

private:
    ChatWebView* _chat;
};

} // namespace karvo
