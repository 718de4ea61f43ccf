#include "ui/views/config/network_view.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "enum/enum_table.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/views/kit/settings_sections.h"
#include "ui/widgets/input_pages.h"
#include "ui/widgets/setting_row.h"

namespace karvo {

ListItem* systemProxyItem(ProviderContainer& container)
{
    ListItem* row = switchRow(container.settings().networkSetting, lens(&NetworkProps::systemProxy),
        { [] { return l10n().systemProxy(); }, [](const bool&) { return l10n().systemProxyDesc(); } });
    row->setObjectName(QStringLiteral("systemProxy"));
    return row;
}

ListItem* bypassDomainItem(ProviderContainer& container)
{
    OpenRowOptions<QStringList> rowDef;
    rowDef.texts
        = { [] { return l10n().bypassDomain(); }, [](const QStringList&) { return l10n().bypassDomainDesc(); } };
    rowDef.build = [](const QStringList& list) -> QWidget* { return new ListInputPage(l10n().bypassDomain(), list); };
    rowDef.fromResult = [](const QVariant& v) -> std::optional<QStringList> {
        if (v.typeId() != QMetaType::QStringList)
            return std::nullopt;
        return v.toStringList();
    };
    ListItem* row = openRow(container.settings().networkSetting, lens(&NetworkProps::bypassDomain), rowDef);
    row->setObjectName(QStringLiteral("bypassDomain"));
    return row;
}

ListItem* tunItem(ProviderContainer& container)
{
    ListItem* row = switchRow(container.settings().patchClashConfig, lens(&ClashConfig::tun) / &Tun::enable,
        { [] { return l10n().tun(); }, [](const bool&) { return l10n().tunDesc(); } });
    row->setObjectName(QStringLiteral("tun"));
    return row;
}

ListItem* autoSetSystemDnsItem(ProviderContainer& container)
{
    ListItem* row = switchRow(container.settings().networkSetting, lens(&NetworkProps::autoSetSystemDns),
        { [] { return l10n().autoSetSystemDns(); } });
    row->setObjectName(QStringLiteral("autoSetSystemDns"));
    return row;
}

ListItem* tunStackItem(ProviderContainer& container)
{
    OptionsRowOptions<TunStack> rowDef;
    rowDef.texts = { [] { return l10n().stackMode(); }, [](const TunStack& s) { return enumText(s); } };
    for (const auto& entry : EnumTable<TunStack>::entries)
        rowDef.options << entry.value;
    rowDef.textOf = [](const TunStack& s) { return enumText(s); };
    ListItem* row = optionsRow(container.settings().patchClashConfig, lens(&ClashConfig::tun) / &Tun::stack, rowDef);
    row->setObjectName(QStringLiteral("tunStack"));
    return row;
}

ListItem* vpnItem(ProviderContainer& container)
{
    ListItem* row = switchRow(container.settings().vpnSetting, lens(&VpnProps::enable),
        { [] { return QStringLiteral("VPN"); }, [](const bool&) { return l10n().vpnEnableDesc(); } });
    row->setObjectName(QStringLiteral("vpn"));
    return row;
}

ListItem* vpnSystemProxyItem(ProviderContainer& container)
{
    ListItem* row = switchRow(container.settings().vpnSetting, lens(&VpnProps::systemProxy),
        { [] { return l10n().systemProxy(); }, [](const bool&) { return l10n().systemProxyDesc(); } });
    row->setObjectName(QStringLiteral("vpnSystemProxy"));
    return row;
}

QList<QWidget*> networkItems(ProviderContainer& container)
{
    QList<QWidget*> items;
    items << titledSection(
        { systemProxyItem(container), bypassDomainItem(container) }, [] { return l10n().system(); }, true);
    items << titledSection({ tunItem(container), autoSetSystemDnsItem(container), tunStackItem(container) },
        [] { return l10n().options(); });
    return items;
}

NetworkListView::NetworkListView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(generateListView(networkItems(container)));
}

} // namespace karvo

#include "moc_network_view.cpp"
