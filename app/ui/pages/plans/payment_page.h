#pragma once

// Settles one order: its amounts, the payment methods, and the checkout (paid at once, a QR
// code to scan, or a payment address opened in the browser), with the status checked only
// when the user asks. Leaving while the order waits offers to cancel it.

#include <optional>

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/order_detail.h"
#include "ui/pages/kit/page_format.h"

class QVBoxLayout;

namespace karvo {

class ActionRunner;
class BusyButton;
class LoadStateView;
class PageLoader;
class PaymentDialog;

class PaymentPage : public QWidget
{
    Q_OBJECT

public:
    PaymentPage(QString tradeNo, std::optional<QString> couponCode, qint64 originalPrice, qint64 discountedPrice,
        QWidget* parent = nullptr);

    QCoro::Task<> fetchOrderDetail();
    QCoro::Task<> fetchPaymentMethods();
    QCoro::Task<> submitPayment();
    QCoro::Task<> refreshData();
    // The dialogs' callbacks.
    QCoro::Task<int> checkOrderStatus(QString tradeNo);
    QCoro::Task<bool> onCancelOrder();
    void onPaymentSuccess();
    // The back handling of the loaded view: true when the page may close.
    QCoro::Task<bool> handleBackPressed();

    // For tests and screenshots.
    void selectPaymentMethod(qint64 id);
    const QList<PaymentMethod>& paymentMethods() const { return _paymentMethods; }
    const std::optional<OrderDetail>& orderDetail() const { return _orderDetail; }
    std::optional<QString> errorMessage() const;
    bool isLoading() const;
    // A checkout runs (from the plan-change question on, when there is one).
    bool isSubmitting() const;
    qint64 finalAmount() const;
    BusyButton* payButton() const { return _payButton; }
    LoadStateView* stateView() const { return _state; }
    QString tradeNo() const { return _tradeNo; }
    const std::optional<QString>& couponCode() const { return _couponCode; }
    qint64 originalPrice() const { return _originalPrice; }
    qint64 discountedPrice() const { return _discountedPrice; }

private:
    void rebuildLoaded();
    QWidget* buildOrderInfo();
    QWidget* buildPaymentMethods();
    QWidget* buildInstructions();
    void showSuccessMessage();
    void handleDirectPaymentSuccess();
    void showPaymentDialog(std::optional<QString> qrCodeData);
    QCoro::Task<> handleExternalPayment(QString address);
    QCoro::Task<bool> cancelOrderSilently();
    void returnToFirstRoute();

    QString _tradeNo;
    std::optional<QString> _couponCode;
    qint64 _originalPrice;
    qint64 _discountedPrice;

    QList<PaymentMethod> _paymentMethods;
    std::optional<OrderDetail> _orderDetail;
    std::optional<PaymentMethod> _selectedPaymentMethod;
    PressThrottle _refreshThrottle { std::chrono::milliseconds(1500) };

    PageLoader* _methods;
    PageLoader* _detail;
    // The checkout, question included; the calls that replace the page with the spinner (pay,
    // check, cancel from a dialog); the cancellation on leaving, which leaves the page as it is.
    ActionRunner* _submit;
    ActionRunner* _checkout;
    ActionRunner* _leave;

    LoadStateView* _state;
    QVBoxLayout* _loadedColumn;
    BusyButton* _payButton = nullptr;
};

} // namespace karvo
