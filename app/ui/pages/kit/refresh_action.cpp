#include "ui/pages/kit/refresh_action.h"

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
    , _loader(loader)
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
    connect(loader, &PageLoader::refreshingChanged, this, &RefreshAction::follow);
    connect(loader, &PageLoader::changed, this, &RefreshAction::follow);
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

void RefreshAction::follow()
{
    const bool refreshing = _loader && (_loader->isRefreshing() || (_followsLoading && _loader->isLoading()));
    _button->setEnabled(!refreshing);
    _button->setVisible(!refreshing);
    _spinner->setVisible(refreshing);
}

} // namespace karvo

#include "moc_refresh_action.cpp"
