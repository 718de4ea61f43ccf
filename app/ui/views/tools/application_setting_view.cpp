#include "ui/views/tools/application_setting_view.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/setting_row.h"

namespace karvo {

namespace {

struct SwitchItem
{
    bool AppSettingProps::*field;
    QString (AppLocalizations::*title)() const;
    QString (AppLocalizations::*description)() const;
    const char* name;
};

// Page order.
const SwitchItem switchItems[] {
    { &AppSettingProps::minimizeOnExit, &AppLocalizations::minimizeOnExit, &AppLocalizations::minimizeOnExitDesc,
        "minimizeOnExit" },
    { &AppSettingProps::autoLaunch, &AppLocalizations::autoLaunch, &AppLocalizations::autoLaunchDesc, "autoLaunch" },
    { &AppSettingProps::silentLaunch, &AppLocalizations::silentLaunch, &AppLocalizations::silentLaunchDesc,
        "silentLaunch" },
    { &AppSettingProps::autoRun, &AppLocalizations::autoRun, &AppLocalizations::autoRunDesc, "autoRun" },
    { &AppSettingProps::isAnimateToPage, &AppLocalizations::tabAnimation, &AppLocalizations::tabAnimationDesc,
        "isAnimateToPage" },
    { &AppSettingProps::closeConnections, &AppLocalizations::autoCloseConnections,
        &AppLocalizations::autoCloseConnectionsDesc, "closeConnections" },
    { &AppSettingProps::onlyStatisticsProxy, &AppLocalizations::onlyStatisticsProxy,
        &AppLocalizations::onlyStatisticsProxyDesc, "onlyStatisticsProxy" },
    { &AppSettingProps::autoCheckUpdate, &AppLocalizations::autoCheckUpdate, &AppLocalizations::autoCheckUpdateDesc,
        "autoCheckUpdate" },
};

} // namespace

QList<QWidget*> applicationSettingItems(ProviderContainer& container)
{
    QList<QWidget*> rows;
    for (const SwitchItem& item : switchItems) {
        RowTexts<bool> texts { [title = item.title] { return (l10n().*title)(); },
            [description = item.description](const bool&) { return (l10n().*description)(); } };
        ListItem* row = switchRow(container.settings().appSetting, lens(item.field), texts);
        row->setObjectName(QString::fromLatin1(item.name));
        rows << row;
    }
    return rows;
}

ApplicationSettingView::ApplicationSettingView(AppController& controller, QWidget* parent)
    : QWidget(parent)
{
    auto* scaffold = new BaseScaffold(
        l10n().application(), generateListView(separated(applicationSettingItems(controller.ref()))));
    onLocaleChanged(scaffold, [scaffold] { scaffold->setTitle(l10n().application()); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

} // namespace karvo

#include "moc_application_setting_view.cpp"
