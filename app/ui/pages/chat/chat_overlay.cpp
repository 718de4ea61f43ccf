#include "ui/pages/chat/chat_overlay.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/pages/kit/load_state.h"
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr int readingWidth = 420;

} // namespace

ChatStatusOverlay::ChatStatusOverlay(QWidget* parent)
    : QWidget(parent)
    , _state(new LoadStateView)
{
    _state->setErrorTitleShown(false);
    _state->setReadingWidth(readingWidth);
    _state->setLoadingTextColor(colorRole(&ColorScheme::onSurfaceVariant));
    _state->setLoadingTextWraps(false);
    _state->setOnRetry([this] {
        if (_onRetry)
            _onRetry();
    });
    _state->setRetryLabel([this] { return l10n().retryWithCount(_attempt, _limit); });
    _state->retryButton()->setObjectName(u"chatRetry"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_state);
    onLocaleChanged(this, [this] {
        if (_state->state() == LoadState::error)
            _state->showError(shownError());
    });
}

QString ChatStatusOverlay::shownError() const
{
    return _error.isEmpty() ? l10n().loadingFailed() : _error;
}

void ChatStatusOverlay::setLoadingText(const QString& text)
{
    _state->setLoadingText(text);
}

void ChatStatusOverlay::setOnRetry(std::function<void()> onRetry)
{
    _onRetry = std::move(onRetry);
}

BusyButton* ChatStatusOverlay::retryButton() const
{
    return _state->retryButton();
}

void ChatStatusOverlay::showLoading()
{
    _state->showLoading();
    show();
    raise();
}

void ChatStatusOverlay::showError(const QString& text, int attempt, int limit, bool retryShown)
{
    _error = text;
    _attempt = attempt;
    _limit = limit;
    _state->setRetryLabel([this] { return l10n().retryWithCount(_attempt, _limit); });
    _state->retryButton()->setVisible(retryShown);
    _state->showError(shownError());
    show();
    raise();
}

bool ChatStatusOverlay::isLoadingShown() const
{
    return isVisibleTo(parentWidget()) && _state->state() == LoadState::loading;
}

bool ChatStatusOverlay::isErrorShown() const
{
    return isVisibleTo(parentWidget()) && _state->state() == LoadState::error;
}

QString ChatStatusOverlay::errorText() const
{
    return _state->errorText();
}

void ChatStatusOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The faces centre their column between two stretches, which give an odd spare pixel to
    // the left; the cover keeps its column where centring puts it, the spare pixel on the right.
    const int spare = width() - 2 * metrics::space24 - readingWidth;
    layout()->setContentsMargins(0, 0, spare > 0 && spare % 2 != 0 ? 1 : 0, 0);
}

void ChatStatusOverlay::paintEvent(QPaintEvent*)
{
    // Opaque: nothing of a half-loaded or failed page shows through.
    QPainter painter(this);
    painter.fillRect(rect(), colorScheme().surface);
}

} // namespace karvo

#include "moc_chat_overlay.cpp"
