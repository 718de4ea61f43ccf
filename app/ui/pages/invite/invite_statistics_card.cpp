#include "ui/pages/invite/invite_statistics_card.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/pages/invite/invite_logic.h"
#include "ui/pages/kit/page_format.h"
#include "ui/theme/icons.h"

using namespace Qt::StringLiterals;

namespace karvo {

InviteStatisticsCard::InviteStatisticsCard(const QList<qint64>& stat, QWidget* parent)
    : InviteCard(parent)
{
    const AppLocalizations& l = l10n();
    // A short list shows a dash where a figure is missing, never a figure from elsewhere.
    const auto money = [&stat](int position) {
        const auto value = statAt(stat, position);
        return value ? formatMoney(*value) : u"—"_s;
    };
    const auto count = statAt(stat, 0);
    const auto rate = statAt(stat, 3);
    setObjectName(u"statisticsCard"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(inviteCardHeader(Icons::analytics, l.inviteStatistics(), 15));
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    grid->addWidget(inviteTile(Icons::group, l.inviteCount(), count ? QString::number(*count) : u"—"_s,
                        &ColorScheme::primary, u"inviteCount"_s, 10),
        0, 0);
    grid->addWidget(inviteTile(Icons::percent, l.commissionRate(), rate ? QString::number(*rate) + u"%"_s : u"—"_s,
                        &ColorScheme::secondary, u"commissionRate"_s, 10),
        0, 1);
    grid->addWidget(inviteTile(Icons::accountBalance, l.totalCommission(), money(1), &ColorScheme::tertiary,
                        u"totalCommission"_s, 10),
        1, 0);
    grid->addWidget(
        inviteTile(Icons::pending, l.pendingCommission(), money(2), &ColorScheme::error, u"pendingCommission"_s, 10), 1,
        1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
}

} // namespace karvo

#include "moc_invite_statistics_card.cpp"
