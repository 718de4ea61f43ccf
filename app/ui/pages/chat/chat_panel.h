#pragma once

// A chat coming up in its web view: the loading cover until it is up, the failure with the
// counted retry button when it is not, and the one retry policy for every vendor. Vendors
// that put a script into the page decide in `pageFinished` when the chat is up.

#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "l10n/app_localizations.h"

namespace karvo {

class ChatRetryPolicy;
class ChatStatusOverlay;
class ChatWebView;
struct ChatLoadError;

enum class ChatLoadingState
{
    initial,
    loading,
    loaded,
    error,
};

class ChatPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ChatPanel(const QString& userAgent = {}, QWidget* parent = nullptr);
    ~ChatPanel() override;

    ChatWebView* webView() const { return _web; }
    ChatRetryPolicy* retryPolicy() const { return _retry; }
    ChatStatusOverlay* overlay() const { return _overlay; }
    ChatLoadingState loadingState() const { return _state; }
    QString errorText() const { return _error; }

    // Loads `url`, trusting its origin (or "about:blank"), and watches the chat come up.
    void start(const QUrl& url);
    // The chat is up: the cover goes, a pending automatic retry is cancelled.
    void markLoaded();
    // A failure: the error face with `message`; the policy may schedule another attempt.
    void handleError(const QString& message);
    // The overlay's button.
    void retry();

    // The loading cover's line under the spinner.
    void setLoadingText(const QString& text);
    // The failure text of a load error, from its type and text ("Load error (type): text" by
    // default).
    using LoadErrorText = QString (AppLocalizations::*)(const QString& type, const QString& error) const;
    void setLoadErrorText(LoadErrorText text) { _loadErrorText = text; }
    // Keeps the chat no wider than `width`, centred.
    void setContentMaximumWidth(int width);
    // Whether every finished load means the chat is up (a page with nothing put into it).
    void setLoadedOnFinish(bool loadedOnFinish) { _loadedOnFinish = loadedOnFinish; }

Q_SIGNALS:
    void loaded();
    void stateChanged(ChatLoadingState state);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // For chats that set themselves up inside the page: a function body answering whether the
    // page is set up already, and the one that sets it up (it reports back through handlers).
    // Empty for none. The set-up goes only into a page at the trusted origin.
    virtual QString initializedCheck() const { return {}; }
    virtual QString setupScript() const { return {}; }

private:
    void setState(ChatLoadingState state);
    void placeContent();
    QCoro::Task<> pageFinished();
    void attempt();
    void onLoadFailed(const ChatLoadError& error);

    QWidget* _content;
    ChatWebView* _web;
    ChatStatusOverlay* _overlay;
    ChatRetryPolicy* _retry;
    QUrl _start;
    QString _error;
    LoadErrorText _loadErrorText = &AppLocalizations::chatLoadError;
    ChatLoadingState _state = ChatLoadingState::initial;
    bool _loadedOnFinish = false;
    int _maximumWidth = 0;
};

} // namespace karvo
