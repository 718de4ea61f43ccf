#include "ui/views/config/config_view.h"
#include "ui/theme/icons.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/ordered_map.h"
#include "common/string_ext.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/views/config/port_dialog.h"
#include "ui/views/config/strict_int.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/input_pages.h"
#include "ui/widgets/setting_row.h"

namespace karvo {

namespace {

using L = AppLocalizations;

// A switch row of the patch from a table line.
struct PatchSwitch
{
    const char* name;
    char32_t icon;
    std::function<QString()> title;
    QString (L::*description)() const;
    FieldLens<ClashConfig, bool> field;
};

QWidget* keepAliveItem(Holder<ClashConfig>& patch)
{
    InputRowOptions<int> rowDef;
    rowDef.texts = { [] { return l10n().keepAliveIntervalDesc(); },
        [](const int& v) { return l10n().keepAliveSeconds(v); }, Icons::timerKeepAlive };
    rowDef.toText = [](const int& v) { return QString::number(v); };
    rowDef.parse = [](const QString& text) { return strictInt(text); };
    rowDef.suffix = [] { return std::optional<QString>(l10n().seconds()); };
    rowDef.resetValue = QStringLiteral("30");
    rowDef.validator = [] {
        return Field::Validator([](const QString& text) -> std::optional<QString> {
            const StrictInt parsed = parseStrictInt(text);
            if (parsed.status == StrictInt::Status::empty && text.isEmpty())
                return l10n().emptyTip(l10n().interval());
            if (!parsed.ok())
                return l10n().numberTip(l10n().interval());
            return std::nullopt;
        });
    };
    return inputRow(patch, lens(&ClashConfig::keepAliveInterval), rowDef);
}

QWidget* testUrlItem(Holder<AppSettingProps>& appSetting)
{
    InputRowOptions<QString> rowDef;
    rowDef.texts = { [] { return l10n().testUrl(); }, [](const QString& v) { return v; }, Icons::timer };
    rowDef.toText = [](const QString& v) { return v; };
    rowDef.parse = [](const QString& text) { return std::optional<QString>(text); };
    rowDef.resetValue = AppSettingProps {}.testUrl;
    rowDef.validator = [] {
        return Field::Validator([](const QString& text) -> std::optional<QString> {
            if (text.isEmpty())
                return l10n().emptyTip(l10n().testUrl());
            if (!isUrl(text))
                return l10n().urlTip(l10n().testUrl());
            return std::nullopt;
        });
    };
    return inputRow(appSetting, lens(&AppSettingProps::testUrl), rowDef);
}

QWidget* uaItem(Holder<ClashConfig>& patch)
{
    OptionsRowOptions<std::optional<QString>> rowDef;
    rowDef.texts = { [] { return QStringLiteral("UA"); },
        [](const std::optional<QString>& ua) { return ua ? *ua : l10n().defaultText(); }, Icons::badge };
    rowDef.options = { std::nullopt };
    rowDef.textOf = [](const std::optional<QString>& ua) { return ua ? *ua : l10n().defaultText(); };
    return optionsRow(patch, lens(&ClashConfig::globalUa), rowDef);
}

QWidget* hostsItem(Holder<ClashConfig>& patch)
{
    OpenRowOptions<OrderedMap<QString>> rowDef;
    rowDef.texts = { [] { return QStringLiteral("Hosts"); },
        [](const OrderedMap<QString>&) { return l10n().hostsDesc(); }, Icons::lanHosts };
    rowDef.build = [](const OrderedMap<QString>& hosts) -> QWidget* {
        return new MapInputPage(
            QStringLiteral("Hosts"), hosts,
            [](const MapInputEntry& e) { return static_cast<QWidget*>(tileTitle(e.first)); },
            [](const MapInputEntry& e) { return static_cast<QWidget*>(tileSubtitle(e.second)); });
    };
    rowDef.fromResult = [](const QVariant& v) -> std::optional<OrderedMap<QString>> {
        if (!v.canConvert<MapInputPage::Map>())
            return std::nullopt;
        return v.value<MapInputPage::Map>();
    };
    return openRow(patch, lens(&ClashConfig::hosts), rowDef);
}

} // namespace

QList<QWidget*> generalItems(AppController& controller)
{
    SettingsProviders& settings = controller.ref().settings();
    Holder<ClashConfig>& patch = settings.patchClashConfig;
    AppController* c = &controller;

    const auto enumSwitch = [](auto member, auto onValue, auto offValue) {
        using E = decltype(onValue);
        return mapped<ClashConfig, E, bool>(
            lens(member), [onValue](const E& v) { return v == onValue; },
            [onValue, offValue](const bool& on) { return on ? onValue : offValue; });
    };
    const QList<PatchSwitch> switches {
        { "ipv6", Icons::looks6, [] { return QStringLiteral("IPv6"); }, &L::ipv6Desc, lens(&ClashConfig::ipv6) },
        { "allowLan", Icons::devicesLocal, [] { return l10n().allowLan(); }, &L::allowLanDesc,
            lens(&ClashConfig::allowLan) },
        { "unifiedDelay", Icons::speed, [] { return l10n().unifiedDelay(); }, &L::unifiedDelayDesc,
            lens(&ClashConfig::unifiedDelay) },
    };
    const QList<PatchSwitch> laterSwitches {
        { "findProcessMode", Icons::manageSearch, [] { return l10n().findProcessMode(); }, &L::findProcessModeDesc,
            enumSwitch(&ClashConfig::findProcessMode, FindProcessMode::always, FindProcessMode::off) },
        { "tcpConcurrent", Icons::callSplit, [] { return l10n().tcpConcurrent(); }, &L::tcpConcurrentDesc,
            lens(&ClashConfig::tcpConcurrent) },
        { "geodataLoader", Icons::memory, [] { return l10n().geodataLoader(); }, &L::geodataLoaderDesc,
            enumSwitch(&ClashConfig::geodataLoader, GeodataLoader::memconservative, GeodataLoader::standard) },
        { "externalController", Icons::api, [] { return l10n().externalController(); }, &L::externalControllerDesc,
            enumSwitch(
                &ClashConfig::externalController, ExternalControllerStatus::open, ExternalControllerStatus::close) },
    };
    const auto switchRows = [&patch](const QList<PatchSwitch>& table) {
        QList<QWidget*> rows;
        for (const PatchSwitch& s : table) {
            ListItem* row = switchRow(
                patch, s.field, { s.title, [d = s.description](const bool&) { return (l10n().*d)(); }, s.icon });
            row->setObjectName(QString::fromLatin1(s.name));
            rows << row;
        }
        return rows;
    };

    QWidget* ua = uaItem(patch);
    ua->setObjectName(QStringLiteral("globalUa"));
    QWidget* keepAlive = keepAliveItem(patch);
    keepAlive->setObjectName(QStringLiteral("keepAliveInterval"));
    QWidget* testUrl = testUrlItem(settings.appSetting);
    testUrl->setObjectName(QStringLiteral("testUrl"));
    ListItem* port = plainRow(patch, lens(&ClashConfig::mixedPort),
        { [] { return l10n().port(); }, [](const int& v) { return QString::number(v); },
            Icons::settingsInputComponent },
        {});
    // The dialog writes the ports itself.
    port->setOnTap([port, c] { runDetached(showPortDialog(port, *c), QStringLiteral("port dialog")); });
    port->setObjectName(QStringLiteral("port"));
    QWidget* hosts = hostsItem(patch);
    hosts->setObjectName(QStringLiteral("hosts"));
    ListItem* appendSystemDns = switchRow(settings.networkSetting, lens(&NetworkProps::appendSystemDns),
        { [] { return l10n().appendSystemDns(); }, [](const bool&) { return l10n().appendSystemDnsTip(); },
            Icons::dnsSystem });
    appendSystemDns->setObjectName(QStringLiteral("appendSystemDns"));

    QList<QWidget*> rows { ua, keepAlive, testUrl, port, hosts };
    rows << switchRows(switches);
    rows << appendSystemDns;
    rows << switchRows(laterSwitches);
    return rows;
}

ConfigView::ConfigView(AppController& controller, QWidget* parent)
    : QWidget(parent)
{
    auto* scaffold = new BaseScaffold(l10n().basicConfig(), generateListView(separated(generalItems(controller))));
    onLocaleChanged(scaffold, [scaffold] { scaffold->setTitle(l10n().basicConfig()); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

} // namespace karvo

#include "moc_config_view.cpp"
