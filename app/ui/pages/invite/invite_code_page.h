#pragma once

// Invitations and commission: the balances with transfer and withdraw, the invitation
// statistics, the invite codes (create, copy, show and save as a QR code) and the
// commission records. The page loads the codes and the account's balances; the records, the
// balance actions and the QR dialog are parts of their own.

#include <optional>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/account_records.h"
#include "service/invite_records.h"
#include "ui/pages/kit/page_format.h"

class QVBoxLayout;

namespace karvo {

class ActionRunner;
class BalanceActions;
class CommissionRecords;
class IconButton;
class InviteBalanceCard;
class InviteCodesTab;
class InviteTabCard;
class LoadStateView;
class PageLoader;
class Picker;
class RefreshAction;

class InviteCodePage : public QWidget
{
    Q_OBJECT

public:
    // `filePicker` saves QR pictures (tests pass one with a fake dialog).
    explicit InviteCodePage(Picker* filePicker = nullptr, QWidget* parent = nullptr);

    QCoro::Task<> fetchData();
    QCoro::Task<> fetchCommissionRecords();
    QCoro::Task<> createInviteCode();
    void copyInviteCode(const QString& code);
    QCoro::Task<> showQrCodeDialog(QString code);
    QCoro::Task<> handleWithdrawButtonClick();
    QCoro::Task<> handleTransferButtonClick();
    void setCurrentTab(int index);

    // For tests and screenshots.
    bool isLoading() const;
    std::optional<QString> error() const;
    const std::optional<InviteCodeResponse>& inviteData() const { return _inviteData; }
    // The balances: the signed-in account's.
    const std::optional<UserInfo>& userInfo() const;
    bool isLoadingRecords() const;
    const std::optional<CommissionRecordsResponse>& commissionData() const;
    bool withdrawBusy() const;
    bool transferBusy() const;
    IconButton* refreshButton() const;
    LoadStateView* stateView() const { return _state; }

private:
    // The codes with their statistics, then the balances (into the account); `created` (when
    // given) is set once a new code was made first.
    static QCoro::Task<InviteCodeResponse> fetchInvites(bool createFirst, bool* created);
    // The page's pull: the page, then the records when there are any.
    QCoro::Task<> pullToRefresh();
    void rebuildContent();
    void showUser();
    void refreshBalanceButtons();

    Picker* _picker;
    PageLoader* _loader;
    std::optional<InviteCodeResponse> _inviteData;
    PressThrottle _createThrottle { std::chrono::milliseconds(3000) };
    CommissionRecords* _records;
    BalanceActions* _balanceActions;
    ActionRunner* _saveQr;
    int _currentTab = 0;

    LoadStateView* _state;
    QVBoxLayout* _contentColumn;
    RefreshAction* _refresh;
    QPointer<InviteBalanceCard> _balanceCard;
    QPointer<InviteCodesTab> _codesTab;
    QPointer<InviteTabCard> _tabCard;
};

} // namespace karvo
