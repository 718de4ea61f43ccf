// Empty states, text widgets, progress, the mask and the expand icon.

#include <QLabel>

#include "gallery_registry.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/emoji_text.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/switch.h"
#include "ui/widgets/tooltip_text.h"

using namespace karvo;

namespace {

const bool registeredEmpty = gallery::add(QStringLiteral("40-empty"), QStringLiteral("Empty states"), [] {
    // As many to a row as the width takes: three fixed columns ran off a narrow window.
    auto* grid = new QWidget;
    auto* layout = new FlowLayout(grid, 16, 16);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignHCenter);
    const AppLocalizations& t = l10n();
    const std::pair<EmptyIllustration, QString> all[] = {
        { EmptyIllustration::log, t.nullTip(t.logs()) },
        { EmptyIllustration::proxy, t.nullTip(t.proxies()) },
        { EmptyIllustration::data, t.noData() },
        { EmptyIllustration::script, t.nullTip(t.script()) },
        { EmptyIllustration::rule, t.nullTip(t.rule()) },
        { EmptyIllustration::connection, t.nullTip(t.connections()) },
    };
    for (const auto& [kind, label] : all) {
        auto* status = new NullStatus(label, new IllustrationView(kind));
        status->setFixedSize(260, 300);
        layout->addWidget(status);
    }
    return gallery::scrollPage({ grid });
});

const bool registeredSmall = gallery::add(QStringLiteral("41-small"), QStringLiteral("Small widgets"), [] {
    auto* tooltip = new TooltipText(QStringLiteral("A long proxy name that will not fit into the space it has"));
    tooltip->setFixedWidth(220);
    auto* emoji
        = new EmojiText(QStringLiteral("🇭🇰 Hong Kong 01 🚀 | 🇯🇵 東京 ⚡ | 👨‍👩‍👧 family"));
    emoji->setTextFont(textTheme().bodyLarge);
    auto* emojiCut = new EmojiText(QStringLiteral("🇺🇸 United States 05 — a name that runs on and on and on 🔥🔥"));
    emojiCut->setTextFont(textTheme().bodyLarge);
    emojiCut->setMaxLines(1);
    emojiCut->setEllipsis(true);
    emojiCut->setFixedWidth(260);

    auto* masked = new DisabledMask(new SettingTextCard(QStringLiteral("Masked card"), true, [] {}), true);
    auto* blocked = new ActivateBox(makeButton(QStringLiteral("Inactive"), QStringLiteral("filled"), [] {}), false);
    auto* expand = new CommonExpandIcon(false);
    // Switches on their own, without a row to name them.
    auto* sw = new Switch;
    sw->setChecked(true);
    sw->setAccessibleName(QStringLiteral("On"));
    auto* sw2 = new Switch;
    sw2->setAccessibleName(QStringLiteral("Off"));
    return gallery::scrollPage({
        gallery::section(QStringLiteral("Text"), gallery::column({ tooltip, emoji, emojiCut })),
        gallery::section(QStringLiteral("Progress"),
            gallery::row({ new CircularProgressIndicator(24), new CircularProgressIndicator(40, 4),
                new LinearProgressIndicator })),
        gallery::section(QStringLiteral("Buttons"),
            gallery::row({ makeButton(
                               l10n().confirm(), QStringLiteral("filled"), [] {}, Icons::check),
                makeButton(l10n().edit(), QStringLiteral("tonal"), [] {}),
                makeButton(l10n().cancel(), QStringLiteral("outlined"), [] {}),
                makeButton(l10n().reset(), QStringLiteral("text"), [] {}),
                new IconButton(Icons::refresh, l10n().refresh()), new IconButton(Icons::delete_, l10n().delete_()) })),
        gallery::section(QStringLiteral("Switches, expand"), gallery::row({ sw, sw2, expand })),
        gallery::section(QStringLiteral("Mask and blocker"), gallery::row({ masked, blocked })),
    });
});

} // namespace
