#pragma once

// What lies over a chat's web view until the chat is up: a cover with a spinner (and an
// optional line under it) while loading, or the failure with the counted retry button.

#include <functional>

#include <QWidget>

namespace karvo {

class BusyButton;
class CircularProgressIndicator;
class IconView;
class SurfaceBox;
class ThemedLabel;

class ChatStatusOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit ChatStatusOverlay(QWidget* parent = nullptr);

    void setLoadingText(const QString& text);
    void setOnRetry(std::function<void()> onRetry);

    void showLoading();
    // The failure text (the "Loading failed" text when empty) and, when `attempt` is set, a
    // button labelled "Retry (attempt/limit)".
    void showError(const QString& text, int attempt, int limit, bool retryShown);

    bool isLoadingShown() const;
    bool isErrorShown() const;
    QString errorText() const;
    BusyButton* retryButton() const { return _retry; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns();
    QWidget* _loadingColumn;
    QWidget* _errorColumn;
    QWidget* _loadingFace;
    QWidget* _errorFace;
    ThemedLabel* _loadingLabel;
    IconView* _errorIcon;
    ThemedLabel* _errorLabel;
    BusyButton* _retry;
    std::function<void()> _onRetry;
    QString _error;
    int _attempt = 1;
    int _limit = 3;
};

} // namespace karvo
