#pragma once

// Invitations and commission: the balances with transfer and withdraw, the invitation
// statistics, the invite codes (create, copy, show and save as a QR code) and the
// commission records.

#include <optional>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/account_records.h"
#include "service/invite_records.h"
#include "ui/pages/kit/page_format.h"

class QStackedWidget;
class QVBoxLayout;

namespace karvo {

class BusyButton;
class CircularProgressIndicator;
class CommissionListModel;
class IconButton;
class LoadStateView;
class ActionRunner;
class PageLoader;
class Picker;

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
    const std::optional<UserInfo>& userInfo() const { return _userInfo; }
    bool isLoadingRecords() const;
    const std::optional<CommissionRecordsResponse>& commissionData() const { return _commissionData; }
    bool withdrawBusy() const;
    bool transferBusy() const;
    IconButton* refreshButton() const { return _refresh; }
    LoadStateView* stateView() const { return _state; }

private:
    struct InviteAndUser
    {
        InviteCodeResponse invite;
        UserInfo user;
    };
    // The codes with their statistics, then the balances; `created` (when given) is set once a
    // new code was made first.
    static QCoro::Task<InviteAndUser> fetchInviteAndUser(bool createFirst, bool* created);
    void applyInviteAndUser(InviteAndUser both);
    void rebuildContent();
    void refreshRecords();
    void refreshBalanceButtons();
    QWidget* buildBalanceCard();
    QWidget* buildStatisticsCard();
    QWidget* buildTabCard();
    QWidget* buildCodeTab();
    QWidget* buildRecordsTab();
    // Saves the QR picture of `frame` through the file picker, then closes `dialog` and says how
    // it went.
    QCoro::Task<> saveQrPicture(QPointer<QWidget> frame, QPointer<QWidget> dialog, QString code);
    QCoro::Task<> showWithdrawDialog();
    QCoro::Task<> showTransferDialog();

    Picker* _picker;
    PageLoader* _loader;
    std::optional<InviteCodeResponse> _inviteData;
    std::optional<UserInfo> _userInfo;
    PressThrottle _createThrottle { std::chrono::milliseconds(3000) };
    PageLoader* _recordsLoader;
    // Each action has its own: the withdraw settings load, the withdraw and the transfer may run
    // at the same time, and none holds back another's dialog.
    ActionRunner* _withdrawConfig;
    ActionRunner* _withdraw;
    ActionRunner* _transfer;
    // Busy from a balance button's press until its dialog closes (the button's busy form).
    ActionRunner* _withdrawing;
    ActionRunner* _transferring;
    ActionRunner* _saveQr;
    bool _recordsRequested = false;
    std::optional<CommissionRecordsResponse> _commissionData;
    PressThrottle _withdrawThrottle { std::chrono::milliseconds(2000) };
    PressThrottle _transferThrottle { std::chrono::milliseconds(2000) };
    int _currentTab = 0;

    LoadStateView* _state;
    QVBoxLayout* _contentColumn;
    IconButton* _refresh;
    BusyButton* _transferButton = nullptr;
    BusyButton* _withdrawButton = nullptr;
    QStackedWidget* _tabs = nullptr;
    LoadStateView* _recordsState = nullptr;
    CommissionListModel* _recordsModel;
};

} // namespace karvo
