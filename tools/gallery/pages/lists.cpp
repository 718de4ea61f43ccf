// List rows with every delegate, section headers and the rows of selectable lists.

#include <memory>

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "gallery_registry.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/icons.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/input_dialogs.h"
#include "ui/widgets/list_item.h"

using namespace karvo;

namespace {

QWidget* settingsRows()
{
    const AppLocalizations& t = l10n();
    auto* allowLan = new ListItem(t.allowLan(), SwitchDelegate { true, [](bool) {} });
    allowLan->setSubtitleText(t.allowLanDesc());
    allowLan->setLeadingIcon(Icons::devicesLocal);

    auto* tun = new ListItem(t.tun(), SwitchDelegate { false, [](bool) {} });
    tun->setSubtitleText(t.tunDesc());
    tun->setLeadingIcon(Icons::vpnKey);

    auto* port = new ListItem(t.port());
    port->setDelegate(InputDelegate { t.port(), QStringLiteral("7892"), std::nullopt, QStringLiteral("7892"), {},
        [port](const std::optional<QString>& value) {
            if (value)
                port->setSubtitleText(*value);
        } });
    port->setSubtitleText(QStringLiteral("7892"));
    port->setLeadingIcon(Icons::settingsInputComponent);

    auto* level = new ListItem(t.logLevel());
    const QStringList levels { QStringLiteral("debug"), QStringLiteral("info"), QStringLiteral("warning"),
        QStringLiteral("error"), QStringLiteral("silent") };
    level->setDelegate(OptionsDelegate::of<QString>(
        t.logLevel(), levels, QStringLiteral("error"), [](const QString& s) { return s; },
        [level](const QString& chosen) { level->setSubtitleText(chosen); }));
    level->setSubtitleText(QStringLiteral("error"));
    level->setLeadingIcon(Icons::info);

    OpenDelegate open;
    open.widget = [] {
        auto* label = new QLabel(QStringLiteral("Karvo"));
        label->setAlignment(Qt::AlignCenter);
        return static_cast<QWidget*>(new BaseScaffold(l10n().about(), label));
    };
    open.maxWidth = 400;
    auto* about = new ListItem(t.about(), open);
    about->setLeadingIcon(Icons::infoAbout);

    auto* radioA = new ListItem(t.rule(), RadioDelegate { true, [] {} });
    auto* radioB = new ListItem(t.global(), RadioDelegate { false, [] {} });

    QList<QWidget*> rows;
    rows << generateSection({ allowLan, tun }, t.settings(), true);
    rows << generateSection({ port, level, about }, t.tools());
    rows << generateSection({ radioA, radioB }, t.mode());
    rows << generateSectionV2(
        { new ListItem(t.logs()), new ListItem(t.connections()), new ListItem(t.resources()) }, t.more());
    auto* area = generateListView(rows);
    // In the application a page's title names its list; here the gallery does.
    area->setAccessibleName(t.settings());
    return area;
}

QWidget* selectableRows()
{
    QList<QWidget*> rows;
    rows << new CommonSelectedListItem(
        true, tileTitle(QStringLiteral("DOMAIN-SUFFIX,google.com,Proxy")), [] {}, [] {});
    rows << new CommonSelectedListItem(
        false, tileTitle(QStringLiteral("GEOIP,CN,DIRECT")), [] {}, [] {});
    const QStringList values { QStringLiteral("192.168.0.0/16"), QStringLiteral("10.0.0.0/8"),
        QStringLiteral("localhost") };
    for (int i = 0; i < int(values.size()); ++i) {
        CommonSelectedInputListItem::Props p;
        p.isFirst = i == 0;
        p.isLast = i == int(values.size()) - 1;
        p.isSelected = i == 1;
        p.title = tileTitle(values[i]);
        p.onSelected = [] {};
        p.onPressed = [] {};
        rows << new CommonSelectedInputListItem(p);
    }
    auto* box = gallery::column(rows, 0);
    box->layout()->setContentsMargins(0, 0, 0, 16);
    return box;
}

const bool listsRegistered = gallery::add(QStringLiteral("20-lists"), QStringLiteral("List rows"), [] {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(settingsRows(), 1);
    auto* right = new QScrollArea;
    right->setAccessibleName(QStringLiteral("Selectable rows"));
    right->setWidgetResizable(true);
    right->setFrameShape(QFrame::NoFrame);
    right->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    right->setWidget(selectableRows());
    layout->addWidget(right, 1);
    return page;
});

} // namespace
