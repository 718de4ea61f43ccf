#include "ui/views/config/dns_view.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/ordered_map.h"
#include "enum/enum_table.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/views/kit/settings_sections.h"
#include "ui/widgets/input_pages.h"
#include "ui/widgets/setting_row.h"

namespace karvo {

namespace {

using DnsLens = FieldLens<ClashConfig, Dns>;

DnsLens dnsLens()
{
    return lens(&ClashConfig::dns);
}

FieldLens<ClashConfig, FallbackFilter> filterLens()
{
    return dnsLens() / &Dns::fallbackFilter;
}

using Title = std::function<QString()>;

// The mode's name as declared, not the core's word for it.
QString dnsModeName(DnsMode mode)
{
    switch (mode) {
    case DnsMode::normal:
        return QStringLiteral("normal");
    case DnsMode::fakeIp:
        return QStringLiteral("fakeIp");
    case DnsMode::redirHost:
        return QStringLiteral("redirHost");
    case DnsMode::hosts:
        return QStringLiteral("hosts");
    }
    return QString();
}

ListItem* named(ListItem* row, const char* name)
{
    row->setObjectName(QString::fromLatin1(name));
    return row;
}

ListItem* dnsSwitch(
    Holder<ClashConfig>& patch, FieldLens<ClashConfig, bool> field, Title title, std::function<QString()> subtitle = {})
{
    RowTexts<bool> texts { std::move(title), {} };
    if (subtitle)
        texts.subtitle = [subtitle](const bool&) { return subtitle(); };
    return switchRow(patch, std::move(field), texts);
}

// Any non-empty text, taken as typed.
ListItem* dnsInput(Holder<ClashConfig>& patch, FieldLens<ClashConfig, QString> field, Title title)
{
    InputRowOptions<QString> rowDef;
    rowDef.texts = { title, [](const QString& v) { return v; } };
    rowDef.toText = [](const QString& v) { return v; };
    rowDef.parse = [](const QString& text) { return std::optional<QString>(text); };
    rowDef.validator = [title] {
        return Field::Validator([label = title()](const QString& text) -> std::optional<QString> {
            if (text.isEmpty())
                return l10n().emptyTip(label);
            return std::nullopt;
        });
    };
    return inputRow(patch, std::move(field), rowDef);
}

ListItem* dnsList(Holder<ClashConfig>& patch, FieldLens<ClashConfig, QStringList> field, Title title,
    std::function<QString()> subtitle, bool fullPage)
{
    OpenRowOptions<QStringList> rowDef;
    rowDef.texts = { title, {} };
    if (subtitle)
        rowDef.texts.subtitle = [subtitle](const QStringList&) { return subtitle(); };
    rowDef.build = [title](const QStringList& list) -> QWidget* { return new ListInputPage(title(), list); };
    rowDef.fromResult = [](const QVariant& v) -> std::optional<QStringList> {
        if (v.typeId() != QMetaType::QStringList)
            return std::nullopt;
        return v.toStringList();
    };
    rowDef.blur = false;
    rowDef.forceFull = fullPage;
    return openRow(patch, std::move(field), rowDef);
}

} // namespace

QList<QWidget*> dnsItems(ProviderContainer& container)
{
    SettingsProviders& settings = container.settings();
    Holder<ClashConfig>& patch = settings.patchClashConfig;
    const DnsLens dns = dnsLens();

    FieldLens<bool, bool> self { [](const bool& b) { return b; }, [](bool& b, bool v) { b = v; } };
    ListItem* override
        = named(switchRow(settings.overrideDns, self,
                    { [] { return l10n().overrideDns(); }, [](const bool&) { return l10n().overrideDnsDesc(); } }),
            "overrideDns");

    OptionsRowOptions<DnsMode> mode;
    mode.texts = { [] { return l10n().dnsMode(); }, [](const DnsMode& m) { return dnsModeName(m); } };
    mode.options = { DnsMode::normal, DnsMode::fakeIp, DnsMode::redirHost, DnsMode::hosts };
    mode.textOf = [](const DnsMode& m) { return dnsModeName(m); };

    OpenRowOptions<OrderedMap<QString>> policy;
    policy.texts = { [] { return l10n().nameserverPolicy(); },
        [](const OrderedMap<QString>&) { return l10n().nameserverPolicyDesc(); } };
    policy.build = [](const OrderedMap<QString>& map) -> QWidget* {
        return new MapInputPage(
            l10n().nameserverPolicy(), map,
            [](const MapInputEntry& e) { return static_cast<QWidget*>(tileTitle(e.first)); },
            [](const MapInputEntry& e) { return static_cast<QWidget*>(tileSubtitle(e.second)); });
    };
    policy.fromResult = [](const QVariant& v) -> std::optional<OrderedMap<QString>> {
        if (!v.canConvert<MapInputPage::Map>())
            return std::nullopt;
        return v.value<MapInputPage::Map>();
    };
    policy.blur = false;

    const QList<QWidget*> options {
        named(dnsSwitch(
                  patch, dns / &Dns::enable, [] { return l10n().status(); }, [] { return l10n().statusDesc(); }),
            "enable"),
        named(dnsInput(patch, dns / &Dns::listen, [] { return l10n().listen(); }), "listen"),
        named(dnsSwitch(patch, dns / &Dns::useHosts, [] { return l10n().useHosts(); }), "useHosts"),
        named(dnsSwitch(patch, dns / &Dns::useSystemHosts, [] { return l10n().useSystemHosts(); }), "useSystemHosts"),
        named(dnsSwitch(patch, dns / &Dns::ipv6, [] { return QStringLiteral("IPv6"); }), "ipv6"),
        named(dnsSwitch(
                  patch, dns / &Dns::respectRules, [] { return l10n().respectRules(); },
                  [] { return l10n().respectRulesDesc(); }),
            "respectRules"),
        named(dnsSwitch(
                  patch, dns / &Dns::preferH3, [] { return QStringLiteral("PreferH3"); },
                  [] { return l10n().preferH3Desc(); }),
            "preferH3"),
        named(optionsRow(patch, dns / &Dns::enhancedMode, mode), "enhancedMode"),
        named(dnsInput(patch, dns / &Dns::fakeIpRange, [] { return l10n().fakeipRange(); }), "fakeIpRange"),
        named(dnsList(
                  patch, dns / &Dns::fakeIpFilter, [] { return l10n().fakeipFilter(); }, {}, true),
            "fakeIpFilter"),
        named(dnsList(
                  patch, dns / &Dns::defaultNameserver, [] { return l10n().defaultNameserver(); },
                  [] { return l10n().defaultNameserverDesc(); }, false),
            "defaultNameserver"),
        named(openRow(patch, dns / &Dns::nameserverPolicy, policy), "nameserverPolicy"),
        named(dnsList(
                  patch, dns / &Dns::nameserver, [] { return l10n().nameserver(); },
                  [] { return l10n().nameserverDesc(); }, false),
            "nameserver"),
        named(dnsList(
                  patch, dns / &Dns::fallback, [] { return l10n().fallback(); }, [] { return l10n().fallbackDesc(); },
                  false),
            "fallback"),
        named(dnsList(
                  patch, dns / &Dns::proxyServerNameserver, [] { return l10n().proxyNameserver(); },
                  [] { return l10n().proxyNameserverDesc(); }, false),
            "proxyServerNameserver"),
    };
    const FieldLens<ClashConfig, FallbackFilter> filter = filterLens();
    const QList<QWidget*> fallbackFilter {
        named(dnsSwitch(patch, filter / &FallbackFilter::geoip, [] { return QStringLiteral("Geoip"); }), "geoip"),
        named(dnsInput(patch, filter / &FallbackFilter::geoipCode, [] { return l10n().geoipCode(); }), "geoipCode"),
        named(dnsList(
                  patch, filter / &FallbackFilter::geosite, [] { return QStringLiteral("Geosite"); }, {}, true),
            "geosite"),
        named(dnsList(
                  patch, filter / &FallbackFilter::ipcidr, [] { return l10n().ipcidr(); }, {}, false),
            "ipcidr"),
        named(dnsList(
                  patch, filter / &FallbackFilter::domain, [] { return l10n().domain(); }, {}, false),
            "domain"),
    };

    QList<QWidget*> items { override };
    items << titledSection(options, [] { return l10n().options(); });
    items << titledSection(fallbackFilter, [] { return l10n().fallbackFilter(); });
    return items;
}

DnsListView::DnsListView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(generateListView(dnsItems(container)));
}

} // namespace karvo

#include "moc_dns_view.cpp"
