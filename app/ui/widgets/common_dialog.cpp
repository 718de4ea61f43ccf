#include "ui/widgets/common_dialog.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/navigation/overlay.h"
#include "ui/navigation/window_metrics.h"
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/widgets/accessible_names.h"

namespace karvo {

QSize commonDialogContentLimits(QSize view, int maxWidth)
{
    const int width = std::clamp(view.width() - 40, 0, maxWidth);
    const int height = std::clamp(std::min(view.height() - 40, 500), 0, 500);
    return { width, height };
}

CommonDialog::CommonDialog(
    const QString& title, QWidget* child, QList<QWidget*> actions, std::optional<QMargins> padding, QWidget* parent)
    : QWidget(parent)
    , _title(new QLabel(title, this))
    , _scroll(new QScrollArea(this))
    , _child(child)
    , _actionsBox(new QWidget(this))
    , _actionsLayout(new QHBoxLayout(_actionsBox))
{
    setAttribute(Qt::WA_StyledBackground, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 20);
    layout->setSpacing(16);
    _title->setWordWrap(true);
    _title->setContentsMargins(24, 0, 24, 0);
    layout->addWidget(_title);

    const QMargins pad = padding.value_or(QMargins(24, 0, 24, 0));
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(pad);
    holderLayout->setSpacing(0);
    if (child)
        holderLayout->addWidget(child);
    _scroll->setWidget(holder);
    // The scroll area keeps a change of the content's height to itself; the dialog passes it on.
    holder->installEventFilter(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(_scroll, 1);

    _actionsLayout->setContentsMargins(24, 0, 24, 0);
    _actionsLayout->setSpacing(8);
    _actionsLayout->addStretch(1);
    layout->addWidget(_actionsBox);
    setActions(std::move(actions));

    connect(&theme(), &Theme::changed, this, &CommonDialog::restyle);
    connect(&windowMetrics(), &WindowMetrics::sizeChanged, this, &CommonDialog::applyLimits);
    restyle();
    applyLimits();
    nameViewsAfter(this, title);
}

void CommonDialog::setTitle(const QString& title)
{
    _title->setText(title);
    nameViewsAfter(this, title);
}

QString CommonDialog::title() const
{
    return _title->text();
}

void CommonDialog::setActions(QList<QWidget*> actions)
{
    while (_actionsLayout->count() > 1) {
        QLayoutItem* item = _actionsLayout->takeAt(1);
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (QWidget* action : actions)
        _actionsLayout->addWidget(action);
    _actionsBox->setVisible(!actions.isEmpty());
}

QSize CommonDialog::contentSize() const
{
    // The view is the window the dialog is shown in; before that, the application's.
    const QWidget* view = overlayWindow(parentWidget() ? this : nullptr);
    const QSize viewSize = view ? view->size() : windowMetrics().size();
    return commonDialogContentLimits(viewSize, _contentMaxWidth);
}

void CommonDialog::setContentMaxWidth(int width)
{
    _contentMaxWidth = width;
    applyLimits();
}

void CommonDialog::applyLimits()
{
    const QSize limits = contentSize();
    const QMargins pad = _scroll->widget()->layout()->contentsMargins();
    _scroll->setFixedWidth(limits.width() + pad.left() + pad.right());
    _scroll->setMaximumHeight(limits.height());
    updateGeometry();
}

QSize CommonDialog::sizeHint() const
{
    const QSize limits = contentSize();
    QWidget* inner = _scroll->widget();
    const int contentHeight
        = std::min(inner->heightForWidth(_scroll->width()) > 0 ? inner->heightForWidth(_scroll->width())
                                                               : inner->sizeHint().height(),
            limits.height());
    int height = 24 + _title->heightForWidth(_scroll->width()) + 16 + contentHeight + 20;
    if (_actionsBox->isVisibleTo(this))
        height += 16 + _actionsBox->sizeHint().height();
    return { _scroll->width(), height };
}

void CommonDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorScheme().surfaceContainerHigh);
    painter.drawRoundedRect(rect(), metrics::radiusExtraLarge, metrics::radiusExtraLarge);
}

bool CommonDialog::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        applyLimits();
    return QWidget::event(event);
}

bool CommonDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _scroll->widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void CommonDialog::restyle()
{
    const TextTheme& text = textTheme();
    _title->setFont(text.headlineSmall);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colorScheme().onSurface);
    _title->setPalette(palette);
    QPalette contentPalette = _scroll->palette();
    contentPalette.setColor(QPalette::WindowText, colorScheme().onSurfaceVariant);
    _scroll->widget()->setPalette(contentPalette);
    update();
}

} // namespace karvo

#include "moc_common_dialog.cpp"
