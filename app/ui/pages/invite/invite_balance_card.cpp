#include "ui/pages/invite/invite_balance_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/pages/invite/invite_look.h"
#include "ui/pages/kit/page_format.h"
#include "ui/theme/icons.h"
#include "ui/widgets/page_widgets.h"

using namespace Qt::StringLiterals;

namespace karvo {

InviteBalanceCard::InviteBalanceCard(
    const UserInfo& user, std::function<void()> onTransfer, std::function<void()> onWithdraw, QWidget* parent)
    : InviteCard(parent)
    , _user(user)
{
    const AppLocalizations& l = l10n();
    setObjectName(u"balanceCard"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(inviteCardHeader(Icons::accountBalance, l.accountInfo(), 16));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    tiles->addWidget(inviteTile(Icons::accountBalanceWallet, l.balance(), formatMoney(_user.balance),
                         &ColorScheme::primary, u"balance"_s),
        1);
    tiles->addWidget(inviteTile(Icons::monetizationOn, l.commissionBalance(), formatMoney(_user.commissionBalance),
                         &ColorScheme::secondary, u"commissionBalance"_s),
        1);
    column->addLayout(tiles);
    _balance = findChild<ThemedLabel*>(u"balance"_s);
    _commission = findChild<ThemedLabel*>(u"commissionBalance"_s);
    _transferButton = new BusyButton(l.transfer(), u"outlined"_s, std::move(onTransfer), Icons::swapHoriz);
    _transferButton->setObjectName(u"transferButton"_s);
    _withdrawButton = new BusyButton(l.withdraw(), u"filled"_s, std::move(onWithdraw), Icons::accountBalanceWallet);
    _withdrawButton->setObjectName(u"withdrawButton"_s);
    for (BusyButton* button : { _transferButton, _withdrawButton }) {
        button->setSpinnerSize(14);
        button->setMinimumHeight(40);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(_transferButton, 1);
    buttons->addWidget(_withdrawButton, 1);
    column->addLayout(buttons);
    refreshButtons();
}

void InviteBalanceCard::setUser(const UserInfo& user)
{
    _user = user;
    _balance->setText(formatMoney(_user.balance));
    _commission->setText(formatMoney(_user.commissionBalance));
    refreshButtons();
}

void InviteBalanceCard::setBusy(bool transferring, bool withdrawing)
{
    _transferring = transferring;
    _withdrawing = withdrawing;
    refreshButtons();
}

void InviteBalanceCard::refreshButtons()
{
    const bool hasCommission = _user.commissionBalance != 0;
    _transferButton->setBusy(_transferring);
    if (!_transferring)
        _transferButton->setEnabled(hasCommission);
    _withdrawButton->setBusy(_withdrawing);
    if (!_withdrawing)
        _withdrawButton->setEnabled(hasCommission);
}

} // namespace karvo

#include "moc_invite_balance_card.cpp"
