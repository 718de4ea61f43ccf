#pragma once

// The invite page's balance card: the account balance and the commission balance, and under
// them the transfer and withdraw buttons. A button takes presses when there is commission and
// its action is not already running (then it shows its spinner).

#include <functional>

#include "service/account_records.h"
#include "ui/pages/invite/invite_look.h"

namespace karvo {

class BusyButton;
class ThemedLabel;

class InviteBalanceCard : public InviteCard
{
    Q_OBJECT

public:
    InviteBalanceCard(const UserInfo& user, std::function<void()> onTransfer, std::function<void()> onWithdraw,
        QWidget* parent = nullptr);

    // New balances from the account.
    void setUser(const UserInfo& user);
    // Whether a transfer or withdraw runs (from the press until its dialog has closed).
    void setBusy(bool transferring, bool withdrawing);

private:
    void refreshButtons();

    UserInfo _user;
    bool _transferring = false;
    bool _withdrawing = false;
    ThemedLabel* _balance;
    ThemedLabel* _commission;
    BusyButton* _transferButton;
    BusyButton* _withdrawButton;
};

} // namespace karvo
