#pragma once

// What lies over a chat's web view until the chat is up: the load-state view's loading face
// (a spinner, and an optional line under it) or its failure face with the counted retry
// button, on an opaque cover.

#include <functional>

#include <QWidget>

namespace karvo {

class BusyButton;
class LoadStateView;

class ChatStatusOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit ChatStatusOverlay(QWidget* parent = nullptr);

    void setLoadingText(const QString& text);
    void setOnRetry(std::function<void()> onRetry);

    void showLoading();
    // The failure text (the "Loading failed" text when empty) and, when `retryShown`, a
    // button labelled "Retry (attempt/limit)".
    void showError(const QString& text, int attempt, int limit, bool retryShown);

    bool isLoadingShown() const;
    bool isErrorShown() const;
    QString errorText() const;
    BusyButton* retryButton() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString shownError() const;

    LoadStateView* _state;
    std::function<void()> _onRetry;
    QString _error;
    int _attempt = 1;
    int _limit = 3;
};

} // namespace karvo
