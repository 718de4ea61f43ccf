#include "ui/pages/chat/chat_overlay.h"

#include <algorithm>

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/pages/kit/load_state.h"
#include "ui/theme/icons.h"
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"

namespace karvo {

namespace {

constexpr int readingWidth = 420;

// A column centred in its face; its width is set with the overlay's (see resizeEvent), so
// wrapped text gets the height it needs.
QWidget* centred(QWidget* content, QWidget* parent)
{
    auto* face = new QWidget(parent);
    auto* layout = new QVBoxLayout(face);
    layout->setContentsMargins(metrics::space24, metrics::space24, metrics::space24, metrics::space24);
    layout->addStretch(1);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return face;
}

} // namespace

ChatStatusOverlay::ChatStatusOverlay(QWidget* parent)
    : QWidget(parent)
{
    auto* spinner = new CircularProgressIndicator(40, 4);
    _loadingLabel = new ThemedLabel(QString(), fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::onSurfaceVariant));
    _loadingLabel->setAlignment(Qt::AlignCenter);
    _loadingLabel->hide();
    auto* loadingColumn = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loadingColumn);
    loadingLayout->setContentsMargins(0, 0, 0, 0);
    loadingLayout->setSpacing(metrics::space16);
    loadingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingLayout->addWidget(_loadingLabel, 0, Qt::AlignHCenter);
    _loadingColumn = loadingColumn;
    _loadingFace = centred(loadingColumn, this);
    _loadingFace->setObjectName(QStringLiteral("chatLoading"));

    const ErrorColumn error = makeErrorColumn([this] {
        if (_onRetry)
            _onRetry();
    });
    _errorIcon = error.icon;
    _errorLabel = error.text;
    _errorLabel->setObjectName(QStringLiteral("chatErrorText"));
    _retry = error.retry;
    _retry->setObjectName(QStringLiteral("chatRetry"));
    _errorColumn = error.column;
    _errorFace = centred(_errorColumn, this);
    _errorFace->setObjectName(QStringLiteral("chatError"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_loadingFace);
    layout->addWidget(_errorFace);
    _errorFace->hide();

    onLocaleChanged(this, [this] {
        _retry->setLabel(l10n().retryWithCount(_attempt, _limit));
        _errorLabel->setText(_error.isEmpty() ? l10n().loadingFailed() : _error);
        fitColumns();
    });
}

void ChatStatusOverlay::setLoadingText(const QString& text)
{
    _loadingLabel->setText(text);
    _loadingLabel->setVisible(!text.isEmpty());
    fitColumns();
}

void ChatStatusOverlay::setOnRetry(std::function<void()> onRetry)
{
    _onRetry = std::move(onRetry);
}

void ChatStatusOverlay::showLoading()
{
    _errorFace->hide();
    _loadingFace->show();
    show();
    raise();
}

void ChatStatusOverlay::showError(const QString& text, int attempt, int limit, bool retryShown)
{
    _error = text;
    _attempt = attempt;
    _limit = limit;
    _errorLabel->setText(text.isEmpty() ? l10n().loadingFailed() : text);
    _retry->setLabel(l10n().retryWithCount(attempt, limit));
    _retry->setVisible(retryShown);
    fitColumns();
    _loadingFace->hide();
    _errorFace->show();
    show();
    raise();
}

bool ChatStatusOverlay::isLoadingShown() const
{
    return isVisibleTo(parentWidget()) && !_loadingFace->isHidden();
}

bool ChatStatusOverlay::isErrorShown() const
{
    return isVisibleTo(parentWidget()) && !_errorFace->isHidden();
}

QString ChatStatusOverlay::errorText() const
{
    return _errorLabel->text();
}

void ChatStatusOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

void ChatStatusOverlay::fitColumns()
{
    const int width = std::max(0, std::min(readingWidth, this->width() - 2 * metrics::space24));
    for (QWidget* column : { _loadingColumn, _errorColumn }) {
        column->setFixedWidth(width);
        // A centred item is given its size hint's height, which is that of the text on one line:
        // wrapped text would push the retry button out of the column.
        const int height = column->heightForWidth(width);
        column->setFixedHeight(height >= 0 ? height : column->sizeHint().height());
    }
}

void ChatStatusOverlay::paintEvent(QPaintEvent*)
{
    // Opaque: nothing of a half-loaded or failed page shows through.
    QPainter painter(this);
    painter.fillRect(rect(), colorScheme().surface);
}

} // namespace karvo

#include "moc_chat_overlay.cpp"
