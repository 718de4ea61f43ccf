#include "ui/pages/kit/load_state.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/icons.h"
#include "ui/theme/metrics.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"

namespace karvo {

LoadState loadStateOf(bool loading, const std::optional<QString>& error, bool empty)
{
    if (loading)
        return LoadState::loading;
    if (error)
        return LoadState::error;
    return empty ? LoadState::empty : LoadState::data;
}

namespace {

// A face whose content sits in the middle, no wider than a comfortable reading width.
QWidget* centredFace(QWidget* content)
{
    auto* face = new QWidget;
    auto* layout = new QVBoxLayout(face);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    // The content takes the face's width up to 440, centred. Centring it by alignment would
    // size it to its hint instead, and a wrapped text would be laid out for the wrong width
    // and cut off.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(content, 1000);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    content->setMaximumWidth(440);
    return face;
}

} // namespace

ErrorColumn makeErrorColumn(std::function<void()> onRetry)
{
    ErrorColumn parts;
    parts.icon = new IconView(Icons::errorOutline, 48);
    IconView* icon = parts.icon;
    icon->setColor(colorScheme().error);
    QObject::connect(&theme(), &Theme::changed, icon, [icon] { icon->setColor(colorScheme().error); });
    parts.title = new ThemedLabel(QString(), fontRole(&TextTheme::titleLarge), colorRole(&ColorScheme::onSurface));
    parts.title->setAlignment(Qt::AlignCenter);
    parts.title->setWordWrap(true);
    // The gap under the title goes with it when the title is hidden.
    parts.title->setContentsMargins(0, 0, 0, metrics::space8);
    parts.title->hide();
    parts.text = new ThemedLabel(QString(), fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::error));
    parts.text->setAlignment(Qt::AlignCenter);
    parts.text->setWordWrap(true);
    parts.text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    parts.retry = new BusyButton(QString(), QStringLiteral("filled"), std::move(onRetry), Icons::refresh);
    parts.column = new QWidget;
    auto* layout = new QVBoxLayout(parts.column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(parts.icon, 0, Qt::AlignHCenter);
    layout->addSpacing(metrics::space16);
    layout->addWidget(parts.title);
    layout->addWidget(parts.text);
    layout->addSpacing(metrics::space16);
    layout->addWidget(parts.retry, 0, Qt::AlignHCenter);
    return parts;
}

LoadStateView::LoadStateView(QWidget* data, QWidget* parent)
    : QWidget(parent)
    , _stack(new QStackedLayout(this))
{
    _stack->setContentsMargins(0, 0, 0, 0);

    auto* spinner = new CircularProgressIndicator(40, 4);
    _loadingText
        = new ThemedLabel(QString(), fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::onSurface, 0.7));
    _loadingText->setAlignment(Qt::AlignCenter);
    _loadingText->setWordWrap(true);
    _loadingText->setContentsMargins(0, metrics::space16, 0, 0);
    _loadingText->hide();
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    _loadingColumn = loadingColumn;
    loadingColumn->setContentsMargins(0, 0, 0, 0);
    loadingColumn->setSpacing(0);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingColumn->addWidget(_loadingText);
    _faceContents.append(loading);
    _loadingFace = centredFace(loading);
    _loadingFace->setObjectName(QStringLiteral("loadingFace"));

    const ErrorColumn error = makeErrorColumn([this] {
        if (_onRetry)
            _onRetry();
    });
    _errorIcon = error.icon;
    _errorColumnLayout = static_cast<QVBoxLayout*>(error.column->layout());
    _errorTitle = error.title;
    _errorTitle->setObjectName(QStringLiteral("errorTitle"));
    _errorTitle->show();
    _errorLabel = error.text;
    _retry = error.retry;
    _retry->setObjectName(QStringLiteral("retryButton"));
    _faceContents.append(error.column);
    _errorFace = centredFace(error.column);
    _errorFace->setObjectName(QStringLiteral("errorFace"));

    _emptyIconBox = new SurfaceBox(colorRole(&ColorScheme::surfaceContainer, 0.5), 20);
    _emptyIcon = new IconView(0, 48);
    _emptyIcon->setColor(ColorExtension::opacity60(colorScheme().onSurfaceVariant));
    connect(&theme(), &Theme::changed, _emptyIcon, [this] {
        _emptyIcon->setColor(_emptyLook ? _emptyLook->iconColor(colorScheme())
                                        : ColorExtension::opacity60(colorScheme().onSurfaceVariant));
    });
    auto* iconLayout = new QVBoxLayout(_emptyIconBox);
    iconLayout->setContentsMargins(20, 20, 20, 20);
    iconLayout->addWidget(_emptyIcon);
    _emptyTitle = new ThemedLabel(
        QString(), fontRole(&TextTheme::titleMedium, QFont::DemiBold), colorRole(&ColorScheme::onSurfaceVariant));
    _emptyTitle->setAlignment(Qt::AlignCenter);
    _emptyTitle->setWordWrap(true);
    _emptyDetail
        = new ThemedLabel(QString(), fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::onSurfaceVariant, 0.7));
    _emptyDetail->setAlignment(Qt::AlignCenter);
    _emptyDetail->setWordWrap(true);
    _emptyDetail->hide();
    _emptyIconBox->hide();
    auto* emptyColumn = new QWidget;
    auto* emptyLayout = new QVBoxLayout(emptyColumn);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->setSpacing(0);
    emptyLayout->addWidget(_emptyIconBox, 0, Qt::AlignHCenter);
    _emptyIconGap = new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Fixed);
    emptyLayout->addItem(_emptyIconGap);
    emptyLayout->addWidget(_emptyTitle);
    emptyLayout->addSpacing(8);
    emptyLayout->addWidget(_emptyDetail);
    _faceContents.append(emptyColumn);
    _emptyFace = centredFace(emptyColumn);
    _emptyFace->setObjectName(QStringLiteral("emptyFace"));

    _dataHolder = new QWidget;
    auto* holderLayout = new QVBoxLayout(_dataHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);

    _stack->addWidget(_loadingFace);
    _stack->addWidget(_errorFace);
    _stack->addWidget(_emptyFace);
    _stack->addWidget(_dataHolder);
    setDataWidget(data);
    _retry->hide();
    onLocaleChanged(this, [this] {
        _errorTitle->setText(l10n().loadingFailed());
        _retry->setLabel(_retryLabel ? _retryLabel() : l10n().retry());
    });
    show(LoadState::loading);
}

void LoadStateView::setDataWidget(QWidget* data)
{
    if (_data == data)
        return;
    delete _data;
    _data = data;
    if (_data)
        _dataHolder->layout()->addWidget(_data);
}

void LoadStateView::setEmpty(const QString& title, char32_t icon, const QString& detail)
{
    _emptyTitle->setText(title);
    _emptyIcon->setCodePoint(icon);
    _emptyIconBox->setVisible(icon != 0);
    _emptyDetail->setText(detail);
    _emptyDetail->setVisible(!detail.isEmpty());
}

void LoadStateView::setEmptyLook(const EmptyLook& look)
{
    _emptyLook = look;
    _emptyIconBox->setFill(fixedColor(Qt::transparent));
    _emptyIconBox->layout()->setContentsMargins(0, 0, 0, 0);
    _emptyIcon->setIconSize(look.iconSize);
    _emptyIcon->setColor(look.iconColor(colorScheme()));
    _emptyIconGap->changeSize(0, 16, QSizePolicy::Minimum, QSizePolicy::Fixed);
    _emptyTitle->setFontRole(look.titleFont);
    _emptyTitle->setColorRole(look.titleColor);
    _emptyDetail->setColorRole(look.detailColor);
    _emptyFace->updateGeometry();
}

void LoadStateView::setEmptyWidget(QWidget* widget)
{
    if (_customEmpty) {
        _stack->removeWidget(_customEmpty);
        delete _customEmpty;
    }
    _customEmpty = widget;
    if (_customEmpty)
        _stack->addWidget(_customEmpty);
    show(_state, errorText());
}

void LoadStateView::setOnRetry(std::function<void()> onRetry)
{
    _onRetry = std::move(onRetry);
    _retry->setVisible(bool(_onRetry));
}

void LoadStateView::setErrorTextColor(ColorRole color)
{
    _errorLabel->setColorRole(std::move(color));
}

void LoadStateView::setErrorIcon(char32_t icon)
{
    _errorIcon->setCodePoint(icon);
    _errorIcon->setVisible(icon != 0);
    // The gap under the mark goes with it.
    if (QSpacerItem* gap = _errorColumnLayout->itemAt(1)->spacerItem()) {
        gap->changeSize(0, icon ? metrics::space16 : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        _errorColumnLayout->invalidate();
    }
}

bool LoadStateView::showsErrorMark() const
{
    return !_errorIcon->isHidden();
}

bool LoadStateView::showsErrorTitle() const
{
    return !_errorTitle->isHidden();
}

bool LoadStateView::showsEmptyIcon() const
{
    return !_emptyIconBox->isHidden();
}

void LoadStateView::setRetryIcon(char32_t icon)
{
    _retry->setGlyph(icon);
}

void LoadStateView::setRetryGap(int gap)
{
    if (QSpacerItem* spacer = _errorColumnLayout->itemAt(4)->spacerItem()) {
        spacer->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
        _errorColumnLayout->invalidate();
    }
}

void LoadStateView::setErrorLook(int iconSize, const FontRole& textFont)
{
    _errorIcon->setIconSize(iconSize);
    _errorLabel->setFontRole(textFont);
}

void LoadStateView::setErrorTitleShown(bool shown)
{
    _errorTitle->setVisible(shown);
}

void LoadStateView::setLoadingText(const QString& text)
{
    _loadingText->setText(text);
    _loadingText->setVisible(!text.isEmpty());
}

void LoadStateView::setLoadingTextColor(ColorRole color)
{
    _loadingText->setColorRole(std::move(color));
}

void LoadStateView::setLoadingTextWraps(bool wraps)
{
    _loadingText->setWordWrap(wraps);
    _loadingColumn->setAlignment(_loadingText, wraps ? Qt::Alignment() : Qt::AlignHCenter);
}

void LoadStateView::setReadingWidth(int width)
{
    for (QWidget* content : _faceContents)
        content->setMaximumWidth(width);
}

void LoadStateView::setRetryLabel(std::function<QString()> label)
{
    _retryLabel = std::move(label);
    _retry->setLabel(_retryLabel ? _retryLabel() : l10n().retry());
}

QString LoadStateView::loadingText() const
{
    return _loadingText->isVisibleTo(_loadingFace) ? _loadingText->text() : QString();
}

void LoadStateView::show(LoadState state, const QString& error)
{
    _state = state;
    if (state == LoadState::error)
        _errorLabel->setText(error);
    switch (state) {
    case LoadState::loading:
        _stack->setCurrentWidget(_loadingFace);
        break;
    case LoadState::error:
        _stack->setCurrentWidget(_errorFace);
        break;
    case LoadState::empty:
        _stack->setCurrentWidget(_customEmpty ? _customEmpty : _emptyFace);
        break;
    case LoadState::data:
        _stack->setCurrentWidget(_dataHolder);
        break;
    }
}

void LoadStateView::select(bool loading, const std::optional<QString>& error, bool empty)
{
    show(loadStateOf(loading, error, empty), error.value_or(QString()));
}

QString LoadStateView::errorText() const
{
    return _state == LoadState::error ? _errorLabel->text() : QString();
}

QString LoadStateView::emptyTitle() const
{
    return _emptyTitle->text();
}

} // namespace karvo

#include "moc_load_state.cpp"
