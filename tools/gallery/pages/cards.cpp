// Cards, the header line, the selection badge, chips and the text card.

#include <QLabel>
#include <QVBoxLayout>

#include "gallery_registry.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/common_card.h"

using namespace karvo;

namespace {

CommonCard* card(CommonCardType type, bool selected, const QString& label, char32_t icon, bool pressable = true)
{
    auto* text = new QLabel(QStringLiteral("128 MB/s"));
    text->setContentsMargins(16, 8, 16, 16);
    text->setFont(textTheme().headlineSmall);
    auto* c = new CommonCard(text);
    c->setType(type);
    c->setInfo(Info { label, icon });
    c->setSelected(selected);
    if (pressable)
        c->setOnPressed([c] { c->setSelected(!c->isSelected()); });
    auto* badge = new QWidget;
    auto* corner = new QVBoxLayout(badge);
    corner->setContentsMargins(0, 8, 8, 0);
    corner->addWidget(new SelectIcon, 0, Qt::AlignRight | Qt::AlignTop);
    corner->addStretch(1);
    c->setSelectWidget(badge);
    c->setMinimumSize(220, 110);
    return c;
}

const bool cardsRegistered = gallery::add(QStringLiteral("10-cards"), QStringLiteral("Cards and chips"), [] {
    QList<QWidget*> chips;
    chips << new CommonChip(QStringLiteral("example.com"), ChipType::delete_, [] {});
    chips << new CommonChip(QStringLiteral("香港 01"), ChipType::delete_, [] {});
    chips << new CommonChip(
        QStringLiteral("Edit"), ChipType::action, [] {}, Icons::edit);
    chips << new CommonChip(
        QStringLiteral("Sync"), ChipType::action, [] {}, Icons::sync);
    return gallery::scrollPage({
        gallery::section(QStringLiteral("Plain (outlined)"),
            gallery::row({ card(CommonCardType::plain, false, QStringLiteral("Network speed"), Icons::arrowDownward),
                card(CommonCardType::plain, true, QStringLiteral("Selected"), Icons::check),
                card(CommonCardType::plain, false, QStringLiteral("Inert card"), Icons::altRoute, false) })),
        gallery::section(QStringLiteral("Filled"),
            gallery::row({ card(CommonCardType::filled, false, QStringLiteral("Traffic usage"), Icons::dataUsage),
                card(CommonCardType::filled, true, QStringLiteral("Selected"), Icons::check) })),
        gallery::section(QStringLiteral("Chips"), gallery::row(chips, 8)),
        gallery::section(QStringLiteral("Text cards"),
            gallery::row({ new SettingTextCard(QStringLiteral("Tonal spot"), true, [] {}),
                new SettingTextCard(QStringLiteral("Vibrant"), false, [] {}),
                new SettingTextCard(QStringLiteral("Expressive"), false, [] {}) })),
    });
});

} // namespace
