#include "ui/views/tools/tools_view.h"
#include "ui/theme/icons.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "common/task.h"
#include "controller/app_controller.h"
#include "enum/enum_table.h"
#include "l10n/app_localization_delegate.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/extend.h"
#include "ui/navigation/navigation.h"
#include "ui/views/kit/settings_sections.h"
#include "ui/views/kit/view_destinations.h"
#include "ui/views/tools/about_view.h"
#include "ui/views/tools/application_setting_view.h"
#include "ui/views/tools/developer_view.h"
#include "ui/views/tools/theme_view.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/list_item.h"
#include "ui/widgets/setting_row.h"

namespace karvo {

namespace {

using Texts = RowTexts<std::optional<QString>>;

// The language row: none is "Default", the system's language.
QWidget* localeItem(Holder<AppSettingProps>& appSetting)
{
    QList<std::optional<QString>> options { std::nullopt };
    for (const Locale& locale : AppLocalizationDelegate::supportedLocales())
        options << locale.toString();
    const auto localeText
        = [](const std::optional<QString>& locale) { return locale ? l10n().byName(*locale) : l10n().defaultText(); };
    OptionsRowOptions<std::optional<QString>> rowDef;
    rowDef.texts = Texts { [] { return l10n().language(); }, localeText, Icons::languageSetting };
    rowDef.options = options;
    rowDef.textOf = localeText;
    return optionsRow(appSetting, lens(&AppSettingProps::locale), rowDef);
}

QWidget* navigationRow(const NavigationItem& item)
{
    OpenDelegate open;
    if (item.builder && *item.builder)
        open.widget = [builder = item.builder] { return (*builder)(nullptr); };
    open.maxWidth = 400;
    open.blur = false;
    auto* row = new ListItem(QString(), std::move(open));
    row->setLeadingIcon(Navigation::iconOf(item));
    onLocaleChanged(row, [row, item] {
        row->setTitleText(l10n().byName(enumText(item.label)));
        if (item.description)
            row->setSubtitleText(l10n().byName(*item.description));
    });
    return row;
}

} // namespace

ToolsView::ToolsView(QWidget* parent)
    : ToolsView(appController(), parent)
{ }

ToolsView::ToolsView(AppController& controller, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _container(controller.ref())
    , _more(new QWidget)
    , _other(new QWidget)
{
    auto* moreColumn = new QVBoxLayout(_more);
    moreColumn->setContentsMargins(0, 0, 0, 0);
    moreColumn->setSpacing(0);
    auto* otherColumn = new QVBoxLayout(_other);
    otherColumn->setContentsMargins(0, 0, 0, 0);
    otherColumn->setSpacing(0);

    AppController* c = &controller;
    SettingsProviders& settings = _container.settings();
    const QList<QWidget*> settingRows {
        localeItem(settings.appSetting),
        openPageRow({ [] { return l10n().theme(); }, [] { return l10n().themeDesc(); }, Icons::style,
            [c] { return static_cast<QWidget*>(new ThemeView(*c)); }, 350 }),
        openPageRow({ [] { return l10n().basicConfig(); }, [] { return l10n().basicConfigDesc(); }, Icons::edit,
            [c] { return destinations().open(nullptr, ConfigPageDestination { c }); }, 400 }),
        openPageRow({ [] { return l10n().advancedConfig(); }, [] { return l10n().advancedConfigDesc(); }, Icons::build,
            [c] { return destinations().open(nullptr, AdvancedConfigPageDestination { c }); }, 400 }),
        openPageRow({ [] { return l10n().application(); }, [] { return l10n().applicationDesc(); }, Icons::settings,
            [c] { return static_cast<QWidget*>(new ApplicationSettingView(*c)); }, 400 }),
    };

    QList<QWidget*> children { _more };
    children << titledSection(settingRows, [] { return l10n().settings(); });
    children << _other;
    QScrollArea* list = generateListView(children);
    list->setObjectName(QStringLiteral("tools"));
    // The hub ends 20 below its last row.
    listViewColumn(list)->setContentsMargins(0, 0, 0, 20);
    _scaffold = new CommonScaffold(l10n().tools(), list);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_scaffold);
    onLocaleChanged(this, [this] { _scaffold->setTitle(l10n().tools()); });

    _developerMode = settings.appSetting.value().developerMode;
    rebuildMore();
    rebuildOther();
    connect(&settings.appSetting, &HolderBase::changed, this, [this] {
        const bool developerMode = _container.settings().appSetting.value().developerMode;
        if (developerMode != _developerMode) {
            _developerMode = developerMode;
            rebuildOther();
        }
    });
    connect(&_container.derived().moreToolsSelectorState(), &HolderBase::changed, this, [this] { rebuildMore(); });
}

void ToolsView::rebuildMore()
{
    const QList<NavigationItem> items = _container.derived().moreToolsSelectorState().value().navigationItems;
    QList<QWidget*> rows;
    if (!items.isEmpty()) {
        auto* header = new ListHeader(l10n().more());
        onLocaleChanged(header, [header] { header->setTitle(l10n().more()); });
        rows << header;
        QList<QWidget*> entries;
        for (const NavigationItem& item : items)
            entries << navigationRow(item);
        rows << separated(entries);
    }
    replaceChildren(static_cast<QVBoxLayout*>(_more->layout()), rows);
    _more->setVisible(!rows.isEmpty());
}

void ToolsView::rebuildOther()
{
    AppController* c = &_controller;
    QList<QWidget*> rows;
    if (_developerMode) {
        rows << openPageRow({ [] { return l10n().developerMode(); }, {}, Icons::developerMode,
            [c] { return static_cast<QWidget*>(new DeveloperView(*c)); }, 400 });
    }
    rows << openPageRow({ [] { return l10n().about(); }, {}, Icons::infoAbout,
        [c] { return static_cast<QWidget*>(new AboutView(*c)); }, 350 });
    replaceChildren(static_cast<QVBoxLayout*>(_other->layout()), titledSection(rows, [] { return l10n().other(); }));
}

void openToolsHub(const QWidget* context)
{
    ExtendProps props;
    props.maxWidth = 350;
    auto task = showExtend(
        context, [](SheetType) { return static_cast<QWidget*>(new ToolsView); }, props);
    runDetached(std::move(task), QStringLiteral("tools hub"));
}

} // namespace karvo

#include "moc_tools_view.cpp"
