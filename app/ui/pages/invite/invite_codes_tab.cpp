#include "ui/pages/invite/invite_codes_tab.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/task.h"
#include "l10n/app_localizations.h"
#include "ui/pages/invite/invite_look.h"
#include "ui/pages/kit/page_format.h"
#include "ui/theme/icons.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/pull_to_refresh.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

// One code: its text and date, the QR and copy buttons; a tap elsewhere copies too.
QWidget* codeItem(const InviteCode& code, const InviteCodesTab::Actions& actions)
{
    const AppLocalizations& l = l10n();
    auto* item = new SurfaceBox(colorRole(&ColorScheme::surfaceContainerLow), 10);
    item->setBorder(colorRole(&ColorScheme::outlineVariant, 0.6));
    item->setObjectName(u"code_"_s + code.code);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(10, 8, 8, 8);
    row->setSpacing(8);
    row->addWidget(inviteBadge(Icons::link, 14, colorRole(&ColorScheme::primary)));
    auto* codeText = new ThemedLabel(
        code.code,
        [](const TextTheme&) {
            QFont font = theme().codeFont(13);
            font.setWeight(QFont::DemiBold);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
            return font;
        },
        colorRole(&ColorScheme::onSurface));
    auto* date = new ThemedLabel(formatDateTime(code.createdAt), fontRole(&TextTheme::bodySmall, std::nullopt, 9),
        colorRole(&ColorScheme::onSurfaceVariant));
    auto* clock = new IconView(Icons::schedule, 9);
    clock->setColor(colorScheme().onSurfaceVariant);
    row->addWidget(columnOf({ codeText, rowOf({ clock, date }, 3) }, 2), 1);
    const QString value = code.code;
    row->addWidget(inviteRoundAction(
        Icons::qrCode, l.qrcode(), &ColorScheme::secondary, [show = actions.showQrCode, value] { show(value); }));
    const auto copy = [copy = actions.copy, value] { copy(value); };
    row->addWidget(inviteRoundAction(Icons::contentCopy, l.copy(), &ColorScheme::primary, copy));
    // The whole item copies, as its copy button does: the code is what one takes from here.
    onInviteItemTap(item, copy);
    item->setToolTip(l.copy());
    return item;
}

} // namespace

InviteCodesTab::InviteCodesTab(const QList<InviteCode>& codes, Actions actions, QWidget* parent)
    : QWidget(parent)
{
    const AppLocalizations& l = l10n();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    header->addWidget(inviteBadge(Icons::link, 12, colorRole(&ColorScheme::primary)));
    header->addWidget(new ThemedLabel(l.inviteCodeList() + u" ("_s + QString::number(codes.size()) + u")"_s,
        fontRole(&TextTheme::bodyMedium, QFont::DemiBold, 13), colorRole(&ColorScheme::onSurface)));
    header->addStretch(1);
    if (codes.size() < 10) {
        _create = makeButton(l.createInviteCode(), u"filled"_s, actions.create, Icons::add);
        _create->setObjectName(u"createInviteCode"_s);
        _create->setProperty("compact", true);
        header->addWidget(_create);
    }
    column->addLayout(header);
    if (codes.isEmpty()) {
        // A round badge with the glyph and the text, centred.
        auto* text = new ThemedLabel(
            l.noInviteCode(), fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::onSurfaceVariant));
        text->setAlignment(Qt::AlignCenter);
        text->setObjectName(u"noInviteCode"_s);
        auto* empty = new QWidget;
        auto* emptyColumn = new QVBoxLayout(empty);
        emptyColumn->addStretch(1);
        emptyColumn->addWidget(
            inviteBadge(Icons::confirmationNumberNone, 36, colorRole(&ColorScheme::onSurfaceVariant)), 0,
            Qt::AlignHCenter);
        emptyColumn->addSpacing(8);
        emptyColumn->addWidget(text);
        emptyColumn->addStretch(1);
        column->addWidget(empty, 1);
        return;
    }
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    for (const InviteCode& code : codes)
        rows->addWidget(codeItem(code, actions));
    rows->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"inviteCodeListArea"_s);
    scroll->setAccessibleName(l.inviteCodeList());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    attachPullToRefresh(scroll, std::move(actions.refresh));
    column->addWidget(scroll, 1);
}

void InviteCodesTab::setLoading(bool loading)
{
    if (_create)
        _create->setEnabled(!loading);
}

} // namespace karvo

#include "moc_invite_codes_tab.cpp"
