#include "ui/pages/kit/refresh_action.h"

#include <algorithm>

#include <QHBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/progress.h"

namespace karvo {

RefreshAction::RefreshAction(PageLoader* loader, std::function<void()> pressed, QWidget* parent)
    : QWidget(parent)
    , _loaders { loader }
    , _button(new IconButton(Icons::refresh, QString(), std::move(pressed)))
    , _spinner(new CircularProgressIndicator(20, 2))
    , _spinnerRole(&ColorScheme::onSurface)
{
    _spinner->setColor(colorScheme().*_spinnerRole);
    _spinner->hide();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_spinner);
    row->addWidget(_button);
    alsoFollow(loader);
    connect(&theme(), &Theme::changed, _spinner, [this] { _spinner->setColor(colorScheme().*_spinnerRole); });
    onLocaleChanged(_button, [this] { _button->setToolTip(l10n().refresh()); });
    follow();
}

void RefreshAction::setSpinnerRole(QColor ColorScheme::*role)
{
    _spinnerRole = role;
    _spinner->setColor(colorScheme().*_spinnerRole);
}

void RefreshAction::setFollowsLoading(bool follows)
{
    _followsLoading = follows;
    follow();
}

void RefreshAction::alsoFollow(PageLoader* loader)
{
    if (!_loaders.contains(loader))
        _loaders.append(loader);
    connect(loader, &PageLoader::refreshingChanged, this, &RefreshAction::follow);
    connect(loader, &PageLoader::changed, this, &RefreshAction::follow);
    follow();
}

void RefreshAction::setSpinnerShown(bool shown)
{
    _spinnerShown = shown;
    follow();
}

void RefreshAction::follow()
{
    const bool refreshing = std::any_of(_loaders.begin(), _loaders.end(), [this](const QPointer<PageLoader>& loader) {
        return loader && (loader->isRefreshing() || (_followsLoading && loader->isLoading()));
    });
    _button->setEnabled(!refreshing);
    _button->setVisible(!refreshing || !_spinnerShown);
    _spinner->setVisible(refreshing && _spinnerShown);
}

} // namespace karvo

#include "moc_refresh_action.cpp"
