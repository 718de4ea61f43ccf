#pragma once

// The dialogs of a checkout: the payment dialog (a QR code to scan, or the wait after the
// payment address was opened) with "I have paid" and "Think again", and the orange warning
// confirmations (cancel the order, change the plan).

#include <functional>
#include <optional>

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace karvo {

class ActionRunner;
class BusyButton;
class QrCodeView;
class ThemedLabel;

class PaymentDialog : public QWidget
{
    Q_OBJECT

public:
    struct Callbacks
    {
        // The order's status, -1 when there is none (the check failed or was refused).
        std::function<QCoro::Task<int>(QString tradeNo)> onCheckStatus;
        std::function<void()> onPaymentSuccess;
        std::function<QCoro::Task<bool>()> onCancelOrder;
    };

    // `qrCodeData` set: the QR form; none: the confirmation form.
    PaymentDialog(QString tradeNo, std::optional<QString> qrCodeData, Callbacks callbacks, QWidget* parent = nullptr);

    QCoro::Task<> handleConfirmPayment();
    QCoro::Task<> handleCancelPressed();

    bool isQrCode() const { return _qrCodeData.has_value(); }
    // A status check of the dialog runs: both buttons are disabled meanwhile.
    bool isChecking() const;
    std::optional<QString> statusMessage() const { return _statusMessage; }
    QrCodeView* qrCode() const { return _qr; }
    QWidget* paidButton() const;
    QWidget* cancelButton() const;

private:
    QCoro::Task<int> checkStatus();
    void setChecking(bool checking);
    void refreshStatusArea();

    QString _tradeNo;
    std::optional<QString> _qrCodeData;
    Callbacks _callbacks;
    ActionRunner* _check;
    std::optional<QString> _statusMessage;
    QrCodeView* _qr = nullptr;
    QWidget* _statusArea;
    QWidget* _checkingLine;
    QWidget* _scanHint;
    QWidget* _warningBox;
    ThemedLabel* _warningText;
    BusyButton* _paid;
    BusyButton* _cancel;
};

enum class WarningDialogKind
{
    cancelOrder,
    changePlan,
};

// True only for the confirm button; the cancel button, a tap beside or Escape answer false.
QCoro::Task<bool> showWarningConfirm(const QWidget* context, WarningDialogKind kind, QString title, QString message,
    QString confirmLabel, QString cancelLabel);
QCoro::Task<bool> showCancelOrderConfirm(const QWidget* context);

} // namespace karvo
