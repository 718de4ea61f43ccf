#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTextFrame>
#include <QWheelEvent>

#include "common/error.h"
#include "common/future_ext.h"
#include "page_test_rig.h"
#include "service/account_state.h"
#include "test_main.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/notice_html_view.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/pages/plans/payment_dialogs.h"
#include "ui/pages/plans/payment_page.h"
#include "ui/pages/plans/plan_card.h"
#include "ui/pages/plans/plan_detail_page.h"
#include "ui/pages/plans/plan_logic.h"
#include "ui/pages/plans/plan_tab_bar.h"
#include "ui/pages/plans/plans_fragment.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/emoji_text.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/qr_code.h"
#include "ui/widgets/text_field.h"

using namespace karvo;
using namespace karvo::test;

namespace {

PlanCard* cardOf(PlansFragment* plans, qint64 id)
{
    for (PlanCard* card : plans->visibleCards()) {
        if (card->plan().id == id)
            return card;
    }
    return nullptr;
}

template <typename T> T* currentPage(const PageRig& rig)
{
    return qobject_cast<T*>(rig.navigator->currentPage());
}

void typeInto(TextField* field, const QString& text)
{
    field->setText(text);
}

// The detail of the demo's plan 1 in its scaffold, shown.
PlanDetailScaffold* showPlanDetail(PageRig& rig)
{
    return rig.show(new PlanDetailScaffold(awaitTask(apiService().fetchPlanDetail(1))));
}

// The pull of the tab page on screen, if it has one.
PullToRefresh* shownPull(QWidget* root)
{
    for (PullToRefresh* pull : root->findChildren<PullToRefresh*>()) {
        if (pull->parentWidget()->isVisible())
            return pull;
    }
    return nullptr;
}

// Three notches of the wheel upwards on the content, already at its top.
void wheelUp(QAbstractScrollArea* area)
{
    QWidget* target = area->viewport();
    const QPointF at(40, 40);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 3 * 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// A press on `widget`, a drag straight down by `distance`, and the release.
void dragDown(QWidget* widget, int distance)
{
    const QPoint from(widget->width() / 2, 10);
    auto send = [widget](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int dy = 10; dy <= distance; dy += 10)
        send(QEvent::MouseMove, from + QPoint(0, dy), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(0, distance), Qt::NoButton);
}

} // namespace

class TestPlansFlow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Every test starts from the fixtures.
        _rig = std::make_unique<PageRig>();
    }

    void cleanup() { _rig.reset(); }

    // Cards sit 8 + 8 inside a narrow page's sides, 6 apart, and cast a shadow.
    void narrowCardsInsetAndRaised()
    {
        PageRig& rig = *_rig;
        auto* plans = rig.show(new PlansFragment, QSize(600, 900));
        QTRY_VERIFY(!plans->isLoading());
        QTRY_VERIFY(plans->visibleCards().size() >= 2);
        PlanCard* first = plans->visibleCards().at(0);
        PlanCard* second = plans->visibleCards().at(1);
        QTRY_VERIFY(first->isVisible() && second->isVisible());
        const QMargins room = PlanCard::shadowRoom();
        const QRect a = first->geometry().marginsRemoved(room);
        const QRect b = second->geometry().marginsRemoved(room);
        const int pageWidth = first->parentWidget()->width();
        QCOMPARE(a.left(), 16);
        QCOMPARE(pageWidth - 1 - a.right(), 16);
        QCOMPARE(b.top() - a.bottom() - 1, 6);
        const QImage shot = first->grab().toImage();
        const QColor below = shot.pixelColor(shot.width() / 2, shot.height() - 2);
        QVERIFY2(below != first->palette().window().color(), "no shadow under the card");
    }

    // The tab bar casts a shadow below itself, and the selected segment's highlight runs its
    // whole width, 3 inside the bar's top and bottom.
    void tabBarShadowAndHighlight()
    {
        PlanTabBar bar;
        bar.resize(600, bar.sizeHint().height());
        const QRect first = bar.segmentRect(0);
        const QImage shot = bar.grab().toImage();
        const int x = bar.segmentRect(1).center().x();
        QVERIFY(first.bottom() + 3 < shot.height());
        QVERIFY(shot.pixelColor(x, first.bottom() + 3) != shot.pixelColor(x, 0));
        QCOMPARE(shot.pixelColor(first.left() + 2, first.center().y()), colorScheme().primaryContainer);
        QCOMPARE(shot.pixelColor(first.right() - 2, first.center().y()), colorScheme().primaryContainer);
        QVERIFY(shot.pixelColor(first.center().x(), first.top() + 1) != colorScheme().primaryContainer);
    }

    void purchaseWithCouponAndQrCode()
    {
        PageRig& rig = *_rig;
        auto* plans = rig.show(new PlansFragment);
        QTRY_VERIFY(!plans->isLoading());
        QCOMPARE(plans->plans().size(), 3);
        QCOMPARE(plans->stateView()->state(), LoadState::data);
        plans->setCurrentIndex(2);
        QCOMPARE(plans->visibleCards().size(), 1); // only the traffic pack is one-time
        plans->setCurrentIndex(0);

        PlanCard* card = cardOf(plans, 1);
        QVERIFY(card);
        QTest::mouseClick(card->buyButton(), Qt::LeftButton);
        QTRY_VERIFY(currentPage<PlanDetailScaffold>(rig));
        PlanDetailPage* detail = currentPage<PlanDetailScaffold>(rig)->page();
        QTRY_VERIFY(detail->selectedOption());
        QCOMPARE(detail->selectedOption()->type, u"month_price"_qs);
        // The summary's labels are plain; its values carry the weight.
        const auto bold = [detail](const QString& name) {
            auto* label = detail->findChild<QLabel*>(name);
            return label ? std::optional(label->font().bold()) : std::nullopt;
        };
        QCOMPARE(bold(u"summaryPeriod"_qs), std::optional(true));
        QCOMPARE(bold(u"summaryPeriodLabel"_qs), std::optional(false));
        QCOMPARE(bold(u"summaryOriginal"_qs), std::optional(true));
        QCOMPARE(bold(u"summaryOriginalLabel"_qs), std::optional(false));

        // An empty code is refused without a request.
        QTest::mouseClick(detail->checkButton(), Qt::LeftButton);
        QCOMPARE(detail->couponError(), std::optional(u"Please input the coupon code"_qs));
        QVERIFY(rig.demo.requestsTo(u"/api/v1/user/coupon/check"_qs).isEmpty());

        typeInto(detail->couponField(), u"  WELCOME10 "_qs);
        QTest::mouseClick(detail->checkButton(), Qt::LeftButton);
        QTRY_VERIFY(detail->appliedCoupon());
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/coupon/check"_qs).first().formValue(u"code"_qs), u"WELCOME10"_qs);
        const qint64 price = detail->selectedOption()->price;
        const qint64 discounted = detail->discountedPrice(price);
        QVERIFY(discounted < price);
        QCOMPARE(bold(u"summaryOriginal"_qs), std::optional(false));
        QCOMPARE(bold(u"summarySale"_qs), std::optional(true));
        QCOMPARE(bold(u"summarySaleLabel"_qs), std::optional(false));
        QCOMPARE(bold(u"summarySaleBackLabel"_qs), std::optional(false));

        // Editing the field afterwards does not change the coupon that goes with the order.
        typeInto(detail->couponField(), u"SAVE5"_qs);
        QTest::mouseClick(detail->buyButton(), Qt::LeftButton);
        QTest::mouseClick(detail->buyButton(), Qt::LeftButton); // disabled while the order is created
        QTRY_VERIFY(currentPage<PaymentPage>(rig));
        const auto saves = rig.demo.requestsTo(u"/api/v1/user/order/save"_qs);
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves.first().formValue(u"coupon_code"_qs), u"WELCOME10"_qs);
        QCOMPARE(saves.first().formValue(u"period"_qs), u"month_price"_qs);

        PaymentPage* payment = currentPage<PaymentPage>(rig);
        QTRY_VERIFY(!payment->isLoading() && payment->orderDetail());
        QCOMPARE(payment->paymentMethods().size(), 3);
        QVERIFY(!payment->payButton()->isEnabled());
        payment->selectPaymentMethod(2); // the QR-code method, fixed fee 100
        QCOMPARE(payment->finalAmount(), payment->orderDetail()->totalAmount + 100);
        QVERIFY(payment->payButton()->isEnabled());

        QSignalSpy pulses(&accountState(), &AccountState::paymentSucceeded);
        // The first status check still finds the order waiting.
        rig.answer("GET", u"/api/v1/user/order/check"_qs, 200, R"({"status":"success","data":0})");
        QTest::mouseClick(payment->payButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.openDialog<PaymentDialog>());
        PaymentDialog* dialog = rig.openDialog<PaymentDialog>();
        QVERIFY(dialog->isQrCode());
        QVERIFY(dialog->qrCode()->isValid());
        QVERIFY(dialog->qrCode()->text().startsWith(u"karvo-demo-pay:"_qs));
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/order/checkout"_qs).size(), 1);

        QTest::mouseClick(dialog->paidButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.snackText(), u"Order to be paid"_qs);
        QVERIFY(rig.openDialog<PaymentDialog>());
        QCOMPARE(pulses.size(), 0);

        // The service has marked the order paid meanwhile (the demo settles on checkout).
        QTest::mouseClick(dialog->paidButton(), Qt::LeftButton);
        QTRY_COMPARE(pulses.size(), 1);
        QTRY_VERIFY(!rig.openDialog<PaymentDialog>());
        QTRY_COMPARE(rig.navigator->currentPage(), static_cast<QWidget*>(plans)); // back to the first route
        QCOMPARE(pulses.size(), 1);
    }

    void externalPaymentOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << QByteArray("https://pay.example/checkout?x=1") << true;
        QTest::newRow("javascript") << QByteArray("javascript:alert(1)") << false;
        QTest::newRow("file") << QByteArray("file:///etc/passwd") << false;
        QTest::newRow("app scheme") << QByteArray("alipays://platformapi/startapp") << false;
    }

    void externalPaymentOpensOnlyWebAddresses()
    {
        QFETCH(QByteArray, address);
        QFETCH(bool, opens);
        PageRig& rig = *_rig;
        const QString tradeNo = awaitTask(apiService().createOrder(1, u"month_price"_qs));
        auto* payment = rig.show(new PaymentPage(tradeNo, std::nullopt, 999, 999));
        QTRY_VERIFY(!payment->isLoading());
        payment->selectPaymentMethod(3);
        rig.answer("POST", u"/api/v1/user/order/checkout"_qs, 200,
            R"({"status":"success","type":1,"data":")" + address + R"("})");
        QTest::mouseClick(payment->payButton(), Qt::LeftButton);
        if (opens) {
            QTRY_VERIFY(rig.openDialog<PaymentDialog>());
            QVERIFY(!rig.openDialog<PaymentDialog>()->isQrCode());
            QCOMPARE(rig.launcher->launched, QList<QUrl> { QUrl(QString::fromUtf8(address)) });
        } else {
            // The failure waits behind "Redirecting..." for that message's whole duration.
            QTRY_COMPARE(rig.snackTexts().value(1), u"Failed to open payment page: "_qs + QString::fromUtf8(address));
            QVERIFY(rig.launcher->launched.isEmpty());
            QVERIFY(!rig.openDialog<PaymentDialog>());
        }
    }

    // The page shows once the payment methods are in, the order detail still on its way; a
    // method chosen then asks for the detail again, and the checkout is not held back.
    void paymentShowsBeforeTheOrderDetail()
    {
        PageRig& rig = *_rig;
        const QString detailPath = u"/api/v1/user/order/detail"_qs;
        rig.hold("GET", detailPath, 2);
        const QString tradeNo = awaitTask(apiService().createOrder(1, u"month_price"_qs));
        auto* payment = rig.show(new PaymentPage(tradeNo, std::nullopt, 999, 999));
        QTRY_COMPARE(payment->paymentMethods().size(), 3);
        QVERIFY(!payment->isLoading());
        QCOMPARE(payment->stateView()->state(), LoadState::data);
        QVERIFY(!payment->orderDetail());
        QCOMPARE(rig.demo.requestsTo(detailPath).size(), 1);

        auto* method = payment->findChild<QAbstractButton*>(u"method_2"_qs);
        QVERIFY(method);
        QTest::mouseClick(method, Qt::LeftButton);
        QTRY_COMPARE(rig.demo.requestsTo(detailPath).size(), 2);
        QVERIFY(payment->payButton()->isEnabled());
        QTest::mouseClick(payment->payButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.openDialog<PaymentDialog>());
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/order/checkout"_qs).size(), 1);
    }

    // Each failing call, and what the user sees: the first loads fail into the error view, the
    // actions into a snack bar over the loaded page, which keeps the chosen method. The text is
    // the page's wording, then the service's (which may carry the service's own wording first),
    // without "Exception: ".
    // Both first loads fail: the failure that comes last is the one the error view shows.
    void paymentShowsTheLastFailure()
    {
        PageRig& rig = *_rig;
        const QString tradeNo = awaitTask(apiService().createOrder(1, u"month_price"_qs));
        const QByteArray fails = R"({"status":"fail","message":"维护中"})";
        rig.answer("GET", u"/api/v1/user/order/getPaymentMethod"_qs, 200, fails);
        // The detail's failure arrives once the methods' has been shown.
        rig.hold("GET", u"/api/v1/user/order/detail"_qs);
        auto* payment = rig.show(new PaymentPage(tradeNo, std::nullopt, 999, 999));
        QTRY_VERIFY(payment->errorMessage());
        QVERIFY(payment->errorMessage()->startsWith(u"Failed to get payment method: "_qs));
        rig.answer("GET", u"/api/v1/user/order/detail"_qs, 200, fails);
        awaitTask(payment->fetchOrderDetail());
        QVERIFY(payment->errorMessage()->startsWith(u"Failed to get order info: "_qs));
        QCOMPARE(payment->stateView()->state(), LoadState::error);
    }

    void paymentFailures_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<LoadState>("state");
        const QByteArray fails = R"({"status":"fail","message":"Exception: 维护中"})";
        QTest::newRow("methods load") << u"open"_qs << QByteArray("GET") << u"order/getPaymentMethod"_qs << fails
                                      << u"Failed to get payment method: "_qs << LoadState::error;
        QTest::newRow("detail load") << u"open"_qs << QByteArray("GET") << u"order/detail"_qs << fails
                                     << u"Failed to get order info: "_qs << LoadState::error;
        QTest::newRow("checkout") << u"pay"_qs << QByteArray("POST") << u"order/checkout"_qs << fails
                                  << u"Payment failed: "_qs << LoadState::data;
        QTest::newRow("status check") << u"check"_qs << QByteArray("GET") << u"order/check"_qs << fails
                                      << u"Failed to check order status: "_qs << LoadState::data;
        QTest::newRow("cancel fails") << u"cancel"_qs << QByteArray("POST") << u"order/cancel"_qs << fails
                                      << u"Failed to cancel order: "_qs << LoadState::data;
        QTest::newRow("cancel refused") << u"cancel"_qs << QByteArray("POST") << u"order/cancel"_qs
                                        << QByteArray(R"({"status":"success","data":false})")
                                        << u"Order cancel failed, please try again later"_qs << LoadState::data;
        QTest::newRow("leaving cancel fails") << u"back"_qs << QByteArray("POST") << u"order/cancel"_qs << fails
                                              << u"Failed to cancel order: "_qs << LoadState::data;
    }

    void paymentFailures()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        QFETCH(QString, shown);
        QFETCH(LoadState, state);
        PageRig& rig = *_rig;
        // The refusal is said as it is; a failure ends with the service's message.
        const auto says = [&shown](const QString& text) {
            if (!shown.endsWith(u' '))
                return text == shown;
            return text.startsWith(shown) && text.endsWith(u"维护中"_qs) && !text.contains(u"Exception: "_qs);
        };
        const QString tradeNo = awaitTask(apiService().createOrder(1, u"month_price"_qs));
        if (action == u"open"_qs)
            rig.answer(method, u"/api/v1/user/"_qs + path, 200, answer);
        auto* payment = rig.show(new PaymentPage(tradeNo, std::nullopt, 999, 999));
        if (action == u"open"_qs) {
            QTRY_VERIFY(!payment->isLoading() && payment->errorMessage());
            QVERIFY2(says(*payment->errorMessage()), qPrintable(*payment->errorMessage()));
            QCOMPARE(payment->stateView()->state(), state);
            QCOMPARE(payment->stateView()->errorText(), *payment->errorMessage());
            // The message and a plain Retry only.
            QVERIFY(!payment->stateView()->showsErrorMark() && !payment->stateView()->showsErrorTitle());
            QVERIFY(payment->stateView()->retryButton()->icon().isNull());
            // Retry shows the spinner again and loads both.
            QTest::mouseClick(payment->stateView()->retryButton(), Qt::LeftButton);
            QVERIFY(payment->isLoading());
            QTRY_VERIFY(!payment->isLoading() && payment->orderDetail());
            QCOMPARE(payment->stateView()->state(), LoadState::data);
            return;
        }
        QTRY_VERIFY(!payment->isLoading() && payment->orderDetail());
        payment->selectPaymentMethod(2);
        rig.answer(method, u"/api/v1/user/"_qs + path, 200, answer);
        if (action == u"pay"_qs) {
            QTest::mouseClick(payment->payButton(), Qt::LeftButton);
            QTRY_VERIFY2(says(rig.snackText()), qPrintable(rig.snackText()));
            QVERIFY(!rig.openDialog<PaymentDialog>());
        } else if (action == u"check"_qs) {
            QCOMPARE(awaitTask(payment->checkOrderStatus(tradeNo)), -1);
            QVERIFY2(says(rig.snackText()), qPrintable(rig.snackText()));
        } else if (action == u"cancel"_qs) {
            QVERIFY(!awaitTask(payment->onCancelOrder()));
            QVERIFY2(says(rig.snackText()), qPrintable(rig.snackText()));
        } else {
            std::optional<bool> leaves;
            runDetached(
                [](PaymentPage* page, std::optional<bool>* out) -> QCoro::Task<> {
                    auto back = page->handleBackPressed();
                    *out = co_await std::move(back);
                }(payment, &leaves),
                u"back"_qs);
            QTRY_VERIFY(rig.inDialog(u"warningConfirm"_qs));
            QTest::mouseClick(rig.inDialog(u"warningConfirm"_qs), Qt::LeftButton);
            QTRY_COMPARE(leaves, std::optional(false));
            QVERIFY2(says(rig.snackText()), qPrintable(rig.snackText()));
        }
        QCOMPARE(payment->stateView()->state(), state);
        QVERIFY(!payment->isLoading());
        QCOMPARE(rig.navigator->currentPage(), static_cast<QWidget*>(payment));
        QCOMPARE(payment->finalAmount(), payment->orderDetail()->totalAmount + 100); // method 2 still chosen
    }

    // A refresh after a failed load keeps the page on screen: the error goes at once and only
    // the app bar's small indicator says that the loads run.
    void paymentRefreshAfterAFailureIsQuiet()
    {
        PageRig& rig = *_rig;
        const QString methodsPath = u"/api/v1/user/order/getPaymentMethod"_qs;
        rig.answer("GET", methodsPath, 200, R"({"status":"fail","message":"维护中"})");
        const QString tradeNo = awaitTask(apiService().createOrder(1, u"month_price"_qs));
        auto* payment = rig.show(new PaymentPage(tradeNo, std::nullopt, 999, 999));
        QTRY_COMPARE(payment->stateView()->state(), LoadState::error);
        auto* refresh = payment->findChild<QWidget*>(u"paymentRefresh"_qs);
        QVERIFY(refresh && refresh->isVisible());
        rig.hold("GET", methodsPath);
        runDetached(payment->refreshData(), u"refresh"_qs);
        QVERIFY(!payment->isLoading());
        QVERIFY(!payment->errorMessage());
        QCOMPARE(payment->stateView()->state(), LoadState::data);
        QVERIFY(!refresh->isVisible());
        QTRY_COMPARE(rig.demo.requestsTo(methodsPath).size(), 2);
    }

    // A plan change asks first, and the checkout runs from the question on: a second press, a
    // status check and a refresh meanwhile start nothing, and the page stays on screen under
    // the question. "Cancel" ends it without a checkout; confirming checks out once.
    void planChangeAsksBeforeTheCheckout()
    {
        PageRig& rig = *_rig;
        const QString tradeNo = awaitTask(apiService().createOrder(1, u"month_price"_qs));
        rig.answer("GET", u"/api/v1/user/order/detail"_qs, 200,
            R"({"status":"success","data":{"trade_no":")" + tradeNo.toUtf8()
                + R"(","type":3,"status":0,"total_amount":999,"surplus_amount":100}})");
        auto* payment = rig.show(new PaymentPage(tradeNo, std::nullopt, 999, 999));
        QTRY_VERIFY(!payment->isLoading() && payment->orderDetail());
        QCOMPARE(payment->orderDetail()->type, 3);
        payment->selectPaymentMethod(2);
        const QString checkout = u"/api/v1/user/order/checkout"_qs;
        const QString methods = u"/api/v1/user/order/getPaymentMethod"_qs;

        QTest::mouseClick(payment->payButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.inDialog(u"warningConfirm"_qs));
        QVERIFY(payment->isSubmitting());
        QCOMPARE(payment->stateView()->state(), LoadState::data);
        awaitTask(payment->submitPayment());
        QCOMPARE(awaitTask(payment->checkOrderStatus(tradeNo)), -1);
        awaitTask(payment->refreshData());
        QCOMPARE(openRoutes(rig.window.get()).size(), 1);
        QCOMPARE(rig.demo.requestsTo(methods).size(), 1);
        QVERIFY(rig.demo.requestsTo(u"/api/v1/user/order/check"_qs).isEmpty());

        QTest::mouseClick(rig.inDialog(u"warningCancel"_qs), Qt::LeftButton);
        QTRY_VERIFY(!payment->isSubmitting());
        QVERIFY(rig.demo.requestsTo(checkout).isEmpty());
        QVERIFY(payment->payButton()->isEnabled());

        QTest::mouseClick(payment->payButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.inDialog(u"warningConfirm"_qs));
        QTest::mouseClick(rig.inDialog(u"warningConfirm"_qs), Qt::LeftButton);
        QTRY_VERIFY(rig.openDialog<PaymentDialog>());
        QCOMPARE(rig.demo.requestsTo(checkout).size(), 1);
        QVERIFY(!payment->isSubmitting());
    }

    // A status check of the dialog disables both buttons and shows the checking line; "Think
    // again" meanwhile does nothing. What escapes the page's check shows as it came after "I
    // have paid", and counts as no status after "Think again", which then asks to cancel.
    void paymentDialogChecksOneAtATime()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new QWidget);
        int checks = 0;
        std::function<QCoro::Task<int>()> check;
        PaymentDialog::Callbacks callbacks;
        callbacks.onCheckStatus = [&checks, &check](QString) {
            ++checks;
            return check();
        };
        auto* dialog = new PaymentDialog(u"T1"_qs, u"karvo-demo-pay:T1"_qs, callbacks);
        runDetached(showDialog(page, dialog, ModalRoute::Options { .dismissible = false }), u"dialog"_qs);
        QTRY_VERIFY(rig.openDialog<PaymentDialog>());
        auto* checking = dialog->findChild<QWidget*>(u"checkingLine"_qs);
        QVERIFY(checking);

        Completer<int> answer;
        check = [&answer]() -> QCoro::Task<int> { co_return co_await answer.future(); };
        QTest::mouseClick(dialog->paidButton(), Qt::LeftButton);
        QVERIFY(dialog->isChecking());
        QVERIFY(!dialog->paidButton()->isEnabled() && !dialog->cancelButton()->isEnabled());
        QVERIFY(checking->isVisible());
        awaitTask(dialog->handleCancelPressed());
        QCOMPARE(checks, 1);
        answer.complete(4);
        QTRY_COMPARE(rig.snackText(), u"Order deduction"_qs);
        QVERIFY(!dialog->isChecking());
        QVERIFY(dialog->paidButton()->isEnabled() && dialog->cancelButton()->isEnabled());
        QVERIFY(!checking->isVisible());
        clearSnackBars(rig.window.get());

        check = []() -> QCoro::Task<int> { throw KarvoError(u"Exception: down"_qs); };
        awaitTask(dialog->handleConfirmPayment());
        QCOMPARE(rig.snackText(), u"Failed to check order status: Exception: down"_qs);
        QVERIFY(!dialog->isChecking() && dialog->paidButton()->isEnabled());
        QVERIFY(rig.openDialog<PaymentDialog>());

        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.inDialog(u"warningCancel"_qs));
        QVERIFY(!dialog->paidButton()->isEnabled());
        QTest::mouseClick(rig.inDialog(u"warningCancel"_qs), Qt::LeftButton);
        QTRY_VERIFY(dialog->paidButton()->isEnabled());
        QVERIFY(rig.openDialog<PaymentDialog>());
        QCOMPARE(checks, 3);
    }

    void launcherFailureIsReported()
    {
        PageRig& rig = *_rig;
        rig.launcher->answer = false;
        const QString tradeNo = awaitTask(apiService().createOrder(1, u"month_price"_qs));
        auto* payment = rig.show(new PaymentPage(tradeNo, std::nullopt, 999, 999));
        QTRY_VERIFY(!payment->isLoading());
        payment->selectPaymentMethod(3);
        QTest::mouseClick(payment->payButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.snackTexts().value(1).startsWith(u"Failed to open payment page: http"_qs));
        QVERIFY(!rig.openDialog<PaymentDialog>()); // no "I have paid" for a page that never opened
    }

    void refreshReportsFailedLoads()
    {
        PageRig& rig = *_rig;
        const QString tradeNo = awaitTask(apiService().createOrder(1, u"month_price"_qs));
        auto* payment = rig.show(new PaymentPage(tradeNo, std::nullopt, 999, 999));
        QTRY_VERIFY(!payment->isLoading());
        rig.answer("GET", u"/api/v1/user/order/getPaymentMethod"_qs, 200, R"({"status":"fail","message":"维护中"})");
        awaitTask(payment->refreshData());
        QVERIFY(payment->errorMessage());
        QCOMPARE(payment->stateView()->state(), LoadState::error);
        QVERIFY(rig.snackText().startsWith(u"Refresh failed: "_qs));
        QVERIFY(rig.snackText().contains(u"维护中"_qs));
        QCOMPARE(currentSnackBarBackground(rig.window.get()), std::optional<QColor>(snackBarColors::red700));
    }

    void overlappingLoadsKeepTheNewest()
    {
        PageRig& rig = *_rig;
        // The first load is slow and fails; the second answers at once.
        rig.answer("GET", u"/api/v1/user/plan/fetch"_qs, 500, R"({"message":"old"})", 1, 600);
        auto* plans = rig.show(new PlansFragment);
        awaitTask(plans->fetchPlans());
        QCOMPARE(plans->plans().size(), 3);
        QTest::qWait(800); // the slow answer arrives and is dropped
        QVERIFY(!plans->errorMessage());
        QCOMPARE(plans->stateView()->state(), LoadState::data);
    }

    void failedDetailShowsSnackBar()
    {
        PageRig& rig = *_rig;
        auto* plans = rig.show(new PlansFragment);
        QTRY_VERIFY(!plans->isLoading());
        rig.answer("GET", u"/api/v1/user/plan/fetch"_qs, 404, R"({"message":"gone"})");
        QTest::mouseClick(cardOf(plans, 2)->buyButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.snackText(), u"Failed to get plan info:gone"_qs);
        QCOMPARE(currentSnackBarBackground(rig.window.get()), std::optional<QColor>(colorScheme().error));
        // A fixed bar: along the window's bottom edge, as wide as the window.
        const QWidget* bar = rig.window->findChild<QWidget*>(u"karvoSnackBar"_qs);
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->geometry().left(), 0);
        QCOMPARE(bar->width(), rig.window->width());
        QCOMPARE(bar->geometry().bottom(), rig.window->height() - 1);
        QVERIFY(!plans->isLoadingPlan(2));
        QCOMPARE(rig.navigator->currentPage(), static_cast<QWidget*>(plans));
    }

    // A failed list load shows only the failure text and Retry: the page's own text directly
    // followed by the service's, "Exception: " kept. Retry loads again.
    void failedPlanListShowsTheErrorView()
    {
        PageRig& rig = *_rig;
        rig.answer("GET", u"/api/v1/user/plan/fetch"_qs, 500, R"({"message":"Exception: 套餐维护"})");
        auto* plans = rig.show(new PlansFragment);
        QTRY_VERIFY(!plans->isLoading());
        QCOMPARE(plans->stateView()->state(), LoadState::error);
        const QString shown = plans->stateView()->errorText();
        QCOMPARE(shown, u"Failed to get plan detailException: 套餐维护"_qs);
        // Besides Retry: no mark, no title, the text alone.
        const LoadStateView* view = plans->stateView();
        auto outsideRetry
            = [view](const QWidget* w) { return w->isVisibleTo(view) && !view->retryButton()->isAncestorOf(w); };
        QStringList texts;
        for (QLabel* label : view->findChildren<QLabel*>()) {
            if (outsideRetry(label) && !label->text().isEmpty())
                texts << label->text();
        }
        QCOMPARE(texts, QStringList { shown });
        for (IconView* icon : view->findChildren<IconView*>())
            QVERIFY(!outsideRetry(icon));
        // A button labelled Retry, nothing more.
        QVERIFY(view->retryButton()->icon().isNull());
        QTest::mouseClick(plans->stateView()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(plans->stateView()->state(), LoadState::data);
        QCOMPARE(plans->plans().size(), 3);
    }

    // The coupon check fails under its field, whatever the service said; the order creation
    // fails in a red snack bar with the service's text as it came (ending with the service's
    // message, "Exception: " kept), keeping the choice and the coupon.
    void planDetailFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("coupon refused") << u"coupon/check"_qs << QByteArray(R"({"status":"fail","message":"券已过期"})")
                                        << u"Failed to check coupon"_qs;
        QTest::newRow("coupon unreadable")
            << u"coupon/check"_qs << QByteArray(R"({"status":"success","data":"garbage"})")
            << u"Failed to check coupon"_qs;
        QTest::newRow("order refused") << u"order/save"_qs
                                       << QByteArray(R"({"status":"fail","message":"Exception: 已售罄"})")
                                       << u"Exception: 已售罄"_qs;
    }

    void planDetailFailures()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        QFETCH(QString, shown);
        PageRig& rig = *_rig;
        auto* scaffold = showPlanDetail(rig);
        PlanDetailPage* page = scaffold->page();
        QTRY_VERIFY(page->selectedOption());
        const QString period = page->selectedOption()->type;
        const bool coupon = path == u"coupon/check"_qs;
        if (!coupon) {
            typeInto(page->couponField(), u"WELCOME10"_qs);
            QTest::mouseClick(page->checkButton(), Qt::LeftButton);
            QTRY_VERIFY(page->appliedCoupon());
        }
        rig.answer("POST", u"/api/v1/user/"_qs + path, 200, answer);
        if (coupon) {
            typeInto(page->couponField(), u"WELCOME10"_qs);
            QTest::mouseClick(page->checkButton(), Qt::LeftButton);
            QTRY_COMPARE(page->couponError(), std::optional(shown));
            QVERIFY(!page->appliedCoupon());
            QVERIFY(page->checkButton()->isEnabled());
            QVERIFY(rig.snackText().isEmpty());
            return;
        }
        QTest::mouseClick(page->buyButton(), Qt::LeftButton);
        QTRY_VERIFY2(rig.snackText().endsWith(shown), qPrintable(rig.snackText()));
        QCOMPARE(currentSnackBarBackground(rig.window.get()), std::optional<QColor>(snackBarColors::red700));
        QVERIFY(!page->isSubmitting());
        QVERIFY(page->buyButton()->isEnabled());
        QVERIFY(page->appliedCoupon());
        QCOMPARE(page->selectedOption()->type, period);
        QCOMPARE(rig.navigator->currentPage(), static_cast<QWidget*>(scaffold));
    }

    void planRefreshIsThrottledAndHonest()
    {
        PageRig& rig = *_rig;
        auto* scaffold = showPlanDetail(rig);
        PlanDetailPage* page = scaffold->page();
        QTRY_VERIFY(accountState().subscribeInfo());
        rig.answer("GET", u"/api/v1/user/getSubscribe"_qs, 500, R"({"message":"down"})");
        awaitTask(page->refreshData());
        QVERIFY(rig.snackText().startsWith(u"Refresh failed: "_qs));
        QCOMPARE(currentSnackBarBackground(rig.window.get()), std::optional<QColor>(snackBarColors::red700));
        clearSnackBars(rig.window.get());
        awaitTask(page->refreshData());
        QCOMPARE(rig.snackText(), u"Refresh successful"_qs);
        QCOMPARE(currentSnackBarBackground(rig.window.get()), std::optional<QColor>(snackBarColors::green700));
        clearSnackBars(rig.window.get());
        awaitTask(page->refreshData());
        QVERIFY(rig.snackText().startsWith(u"Please wait "_qs));
        QCOMPARE(currentSnackBarBackground(rig.window.get()), std::nullopt); // a plain note
    }

    // A refresh pressed as soon as a slow one has succeeded meets the page's own wait: the
    // action was free again 1.5 s after the first press, the page counts from the success.
    void planDetailRefreshRightAfterASlowOneWaits()
    {
        PageRig& rig = *_rig;
        auto* scaffold = showPlanDetail(rig);
        QTRY_VERIFY(accountState().subscribeInfo());
        const QString path = u"/api/v1/user/getSubscribe"_qs;
        standin::Rule slow;
        slow.method = "GET";
        slow.path = path;
        slow.delayMs = 2500;
        slow.times = 1;
        rig.demo.addRule(slow);
        IconButton* refresh = scaffold->refreshAction()->button();
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.snackText(), u"Refresh successful"_qs, 15000);
        QVERIFY(refresh->isVisible() && refresh->isEnabled());
        const qsizetype reloads = rig.demo.requestsTo(path).size();
        clearSnackBars(rig.window.get());
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTRY_VERIFY(rig.snackText().startsWith(u"Please wait "_qs));
        QVERIFY2(rig.snackText().endsWith(u" before refreshing"_qs), qPrintable(rig.snackText()));
        QCOMPARE(rig.demo.requestsTo(path).size(), reloads);
    }

    // The detail's refresh action rests 1.5 s after every press, whatever the refresh does;
    // presses meanwhile reach nothing.
    void planDetailRefreshHoldsTheAction()
    {
        PageRig& rig = *_rig;
        auto* scaffold = showPlanDetail(rig);
        QTRY_VERIFY(accountState().subscribeInfo());
        const QString path = u"/api/v1/user/getSubscribe"_qs;
        const qsizetype before = rig.demo.requestsTo(path).size();
        rig.hold("GET", path); // the reload never ends
        IconButton* refresh = scaffold->refreshAction()->button();
        QTest::mouseClick(refresh, Qt::LeftButton);
        QVERIFY(scaffold->isRefreshing());
        QVERIFY(!refresh->isVisible());
        QTest::mouseClick(refresh, Qt::LeftButton);
        scaffold->handleRefresh();
        QTRY_COMPARE(rig.demo.requestsTo(path).size(), before + 1);
        QTRY_VERIFY(!scaffold->isRefreshing());
        QVERIFY(refresh->isVisible() && refresh->isEnabled());
        QVERIFY(scaffold->page()->isRefreshing());
        QCOMPARE(rig.demo.requestsTo(path).size(), before + 1);
    }

    // A subscription reload that fails after a newer load of the account answered leaves that
    // answer: the older failure does not clear the plan the newer load brought.
    void anOlderFailingReloadKeepsTheNewerSubscription()
    {
        PageRig& rig = *_rig;
        awaitTask(accountState().refresh(apiService()));
        QVERIFY(accountState().subscribeInfo());
        rig.answer("GET", u"/api/v1/user/getSubscribe"_qs, 500, R"({"message":"down"})", 1, 1500);
        auto older = reloadSubscribeInfo();
        awaitTask(accountState().refresh(apiService()), 15000);
        QVERIFY_THROWS_EXCEPTION(KarvoError, awaitTask(std::move(older), 15000));
        QVERIFY(accountState().subscribeInfo());
    }

    // The list (narrow) and the two columns (wide) pull to reload, through the loading face,
    // with the mouse and with the wheel; a tab without plans has nothing to pull.
    void tabPagesPullToReload_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wheel");
        QTest::newRow("list, mouse") << 600 << false;
        QTest::newRow("two columns, wheel") << 1280 << true;
    }

    void tabPagesPullToReload()
    {
        QFETCH(int, width);
        QFETCH(bool, wheel);
        PageRig& rig = *_rig;
        auto* plans = rig.show(new PlansFragment, QSize(width, 900));
        QTRY_VERIFY(!plans->isLoading());
        int filled = 0;
        for (int tab = 0; tab < 3; ++tab)
            filled += filterPlans(plans->plans(), PlanTab(tab)).isEmpty() ? 0 : 1;
        QCOMPARE(plans->findChildren<PullToRefresh*>().size(), filled);

        const QString path = u"/api/v1/user/plan/fetch"_qs;
        const qsizetype before = rig.demo.requestsTo(path).size();
        PullToRefresh* pull = shownPull(plans);
        QVERIFY(pull);
        if (wheel)
            wheelUp(qobject_cast<QAbstractScrollArea*>(pull->parentWidget()));
        else
            dragDown(plans->visibleCards().at(0), 150);
        QVERIFY(plans->isLoading());
        QCOMPARE(plans->stateView()->state(), LoadState::loading);
        QTRY_VERIFY(!plans->isLoading());
        QCOMPARE(rig.demo.requestsTo(path).size(), before + 1);
        QCOMPARE(plans->stateView()->state(), LoadState::data);
    }

    // The chosen segment's colours and weight change along the highlight's 200 ms; a label
    // too long for its segment keeps its size and is cut.
    void tabBarFadesAndCutsLongLabels()
    {
        const double dilation = AnimationController::timeDilation();
        AnimationController::setTimeDilation(1);
        const auto restore = qScopeGuard([dilation] { AnimationController::setTimeDilation(dilation); });
        PlanTabBar bar;
        bar.setNarrow(true);
        bar.resize(300, bar.sizeHint().height());
        const ColorScheme& scheme = colorScheme();
        const QColor unselected = withOpacity(scheme.onSurface, 0.8);
        const QColor selected = scheme.onPrimaryContainer;
        QCOMPARE(bar.labelColor(0), selected);
        QCOMPARE(bar.labelColor(1), unselected);

        bar.setCurrentIndex(1);
        bar.fade().controller().setElapsed(0);
        QCOMPARE(bar.labelColor(0), selected);
        QCOMPARE(bar.labelColor(1), unselected);
        QCOMPARE(bar.labelFont(1).weight(), QFont::Medium);
        bar.fade().controller().setElapsed(100);
        // Half the time is well past half the way on the ease-out curve.
        const double t = easeOutCubic(0.5);
        QCOMPARE(bar.labelColor(1), lerpColor(unselected, selected, t));
        QCOMPARE(bar.iconColor(1), lerpColor(withOpacity(scheme.onSurfaceVariant, 0.7), selected, t));
        QCOMPARE(bar.labelFont(1).weight(), QFont::DemiBold);
        QCOMPARE(bar.labelFont(0).weight(), QFont::Medium);
        bar.fade().controller().finish();
        QCOMPARE(bar.labelColor(1), selected);
        QCOMPARE(bar.labelColor(0), unselected);
        // Letter spacing is kept in steps of 1/64 px.
        QVERIFY(qAbs(bar.labelFont(1).letterSpacing() - 0.2) < 1.0 / 64);
        QCOMPARE(bar.labelFont(0).letterSpacing(), 0.0);

        const QFont font = bar.labelFont(2);
        QCOMPARE(font.pixelSize(), qRound(13 * theme().textScale()));
        bar.setLabels({ u"All"_qs, u"Periodic"_qs, u"One-time purchases of every kind"_qs });
        QCOMPARE(bar.labelFont(2).pixelSize(), font.pixelSize());
        QVERIFY(bar.shownLabel(2).endsWith(u"…"_qs));
        QVERIFY(QFontMetrics(font).horizontalAdvance(bar.shownLabel(2)) <= bar.segmentRect(2).width() - 16 - 6 - 12);
    }

    // A feature line runs to three lines at most, 1.2 times its size apart, the last cut with
    // an ellipsis; its mark sits 1 below the row's top. An HTML description starts at its box's
    // own inset, with no spacing of its own.
    void planDescriptionsKeepTheirShape()
    {
        Plan plan;
        plan.id = 9;
        plan.name = u"Long"_qs;
        const QString longFeature = QString(u"Fast lines everywhere "_qs).repeated(30);
        plan.content
            = u"[{\"feature\":\"%1\",\"support\":true},{\"feature\":\"Short\",\"support\":false}]"_qs.arg(longFeature);
        PlanCard card(plan, true, [](qint64) {});
        card.resize(360, card.layout()->totalHeightForWidth(360));
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto* text = card.findChild<EmojiText*>(u"featureSupported"_qs);
        QVERIFY(text);
        const int size = QFontInfo(scaledFont(textTheme().bodySmall, 13)).pixelSize();
        QCOMPARE(text->height(), int(std::ceil(3 * 1.2 * size)));
        auto* shortText = card.findChild<EmojiText*>(u"featureUnsupported"_qs);
        QCOMPARE(shortText->height(), int(std::ceil(1.2 * size)));
        const QList<IconView*> marks = card.findChildren<IconView*>(u"featureMark"_qs);
        QCOMPARE(marks.size(), 2);
        QCOMPARE(marks.at(0)->mapTo(&card, QPoint(0, 0)).y() - text->mapTo(&card, QPoint(0, 0)).y(), 1);
        QCOMPARE(marks.at(1)->mapTo(&card, QPoint(0, 0)).y() - shortText->mapTo(&card, QPoint(0, 0)).y(), 1);

        plan.content = u"<p>Plain words</p>"_qs;
        PlanCard html(plan, true, [](qint64) {});
        auto* view = html.findChild<NoticeHtmlView*>(u"planHtml"_qs);
        QVERIFY(view);
        const QTextFrameFormat frame = view->document()->rootFrame()->frameFormat();
        QCOMPARE(
            QMarginsF(frame.leftMargin(), frame.topMargin(), frame.rightMargin(), frame.bottomMargin()), QMarginsF());
    }

    // HTML description lines are 1.2 × the font size high, whichever font draws them: a CJK
    // fallback's own line spacing is much taller.
    void htmlDescriptionLineHeight_data()
    {
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<QString>("content");
        QTest::newRow("narrow, Chinese and Latin") << true << u"中文说明 Latin words<br>第二行 second line"_qs;
        QTest::newRow("wide, Chinese and Latin")
            << false << u"<p style=\"margin:0\">高速线路 fast<br>无限 unlimited</p>"_qs;
        QTest::newRow("wide, Latin") << false << u"Fast lines<br>No limits"_qs;
    }
    void htmlDescriptionLineHeight()
    {
        QFETCH(bool, narrow);
        QFETCH(QString, content);
        Plan plan;
        plan.id = 3;
        plan.name = u"Html"_qs;
        plan.content = content;
        PlanCard card(plan, narrow, [](qint64) {});
        card.resize(400, card.layout()->totalHeightForWidth(400));
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto* view = card.findChild<NoticeHtmlView*>(u"planHtml"_qs);
        QVERIFY(view);
        QTextDocument* document = view->document();
        document->setTextWidth(1000);
        const int size = qRound((narrow ? 13 : 14) * theme().textScale());
        const double height = document->documentLayout()->documentSize().height();
        QVERIFY2(std::abs(height - 2 * std::round(1.2 * size)) <= 1, qPrintable(QString::number(height)));
    }

    // The buy bar wears the page's own background, "Buy now" is 16 px bold, and the bar has no
    // border line of its own over the content.
    void detailBuyBar()
    {
        PageRig& rig = *_rig;
        auto* scaffold = showPlanDetail(rig);
        PlanDetailPage* page = scaffold->page();
        QTRY_VERIFY(page->selectedOption());
        QWidget* bar = page->findChild<QWidget*>(u"buyBar"_qs);
        QVERIFY(bar);
        page->buyButton()->ensurePolished();
        QCOMPARE(QFontInfo(page->buyButton()->font()).pixelSize(), qRound(16 * theme().textScale()));
        QCOMPARE(page->buyButton()->font().bold(), true);
        const QImage shot = bar->grab().toImage();
        const int faceTop = page->buyButton()->y() - 8;
        for (int y : { faceTop, faceTop + 2, shot.height() - 4 })
            QCOMPARE(shot.pixelColor(4, y), colorScheme().surface);
    }

    // The price cards and the summary card are raised: a shadow shows just under each card's
    // face, where the page's background would be.
    void detailCardsCastShadows()
    {
        PageRig& rig = *_rig;
        auto* scaffold = showPlanDetail(rig);
        PlanDetailPage* page = scaffold->page();
        QTRY_VERIFY(page->selectedOption());
        QWidget* summary = page->findChild<QWidget*>(u"summaryCard"_qs);
        QVERIFY(summary);
        QList<QWidget*> cards { summary };
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
            if (button->objectName().startsWith(u"priceCard_"_qs))
                cards.append(button);
        QVERIFY(cards.size() > 1);
        const QImage shot = page->grab().toImage();
        const QColor background = colorScheme().surface;
        for (QWidget* card : cards) {
            QVERIFY(card->isVisible());
            const QColor face = shot.pixelColor(card->mapTo(page, QPoint(card->width() / 2, card->height() / 2)));
            // Under the face and beside it, the shadow: neither the card's fill nor the page.
            for (const QPoint at : { QPoint(card->width() / 2, card->height() - 2), QPoint(1, card->height() / 2) }) {
                const QColor shaded = shot.pixelColor(card->mapTo(page, at));
                QVERIFY2(shaded != face && shaded != background && shaded.lightness() <= background.lightness(),
                    qPrintable(card->objectName() + u' ' + shaded.name() + u' ' + face.name()));
            }
        }
    }

    // The plans' refresh action: the spinner stands in for the button from the press until
    // 500 ms after the load, and presses meanwhile load nothing.
    void plansRefreshLoadsOnce()
    {
        PageRig& rig = *_rig;
        auto* plans = rig.show(new PlansFragment);
        QTRY_VERIFY(!plans->isLoading());
        const QString path = u"/api/v1/user/plan/fetch"_qs;
        QCOMPARE(rig.demo.requestsTo(path).size(), 1);
        IconButton* refresh = plans->refreshButton();
        QTest::mouseClick(refresh, Qt::LeftButton);
        QVERIFY(plans->isRefreshing());
        QVERIFY(!refresh->isVisible() && !refresh->isEnabled());
        awaitTask(plans->handleRefresh());
        QTRY_VERIFY(!plans->isRefreshing());
        QVERIFY(refresh->isVisible() && refresh->isEnabled());
        QCOMPARE(rig.demo.requestsTo(path).size(), 2);
        QCOMPARE(plans->stateView()->state(), LoadState::data);
    }

    void backOnWaitingOrderAsksToCancel()
    {
        PageRig& rig = *_rig;
        auto* plans = rig.show(new PlansFragment);
        const QString tradeNo = awaitTask(apiService().createOrder(1, u"month_price"_qs));
        auto* payment = new PaymentPage(tradeNo, std::nullopt, 999, 999);
        runDetached(rig.navigator->push(payment), u"push"_qs);
        QTRY_VERIFY(!payment->isLoading() && payment->orderDetail());
        // Answering "Return" keeps the page.
        runDetached(rig.navigator->maybePop(), u"back"_qs);
        QTRY_VERIFY(rig.inDialog(u"warningCancel"_qs));
        QTest::mouseClick(rig.inDialog(u"warningCancel"_qs), Qt::LeftButton);
        QTRY_VERIFY(openRoutes(rig.window.get()).isEmpty());
        QCOMPARE(rig.navigator->currentPage(), static_cast<QWidget*>(payment));
        // Confirming cancels the order and leaves.
        runDetached(rig.navigator->maybePop(), u"back"_qs);
        QTRY_VERIFY(rig.inDialog(u"warningConfirm"_qs));
        QTest::mouseClick(rig.inDialog(u"warningConfirm"_qs), Qt::LeftButton);
        QTRY_COMPARE(rig.navigator->currentPage(), static_cast<QWidget*>(plans));
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/order/cancel"_qs).size(), 1);
    }

    void paymentDialogsShowTheirWholeText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("dialog");
        for (const QString& locale : { u"en"_qs, u"ru"_qs, u"zh_CN"_qs }) {
            for (const int width : { 1280, 600 }) {
                for (const int dialog : { 0, 1, 2 }) {
                    const QByteArray name = u"%1/%2/%3"_qs.arg(locale).arg(width).arg(dialog).toUtf8();
                    QTest::newRow(name.constData()) << locale << width << dialog;
                }
            }
        }
    }

    // A wrapped message gets the height it needs at the width the dialog is shown at, so
    // nothing is cut off at its top or bottom.
    void paymentDialogsShowTheirWholeText()
    {
        QFETCH(QString, locale);
        QFETCH(int, width);
        QFETCH(int, dialog);
        PageRig& rig = *_rig;
        AppLocalizations::load(Locale::fromTag(locale));
        const auto english = qScopeGuard([] { AppLocalizations::load(Locale::fromTag(u"en"_qs)); });
        auto* page = rig.show(new QWidget, QSize(width, 800));
        const AppLocalizations& l = l10n();
        if (dialog == 0) {
            runDetached(showCancelOrderConfirm(page), u"confirm"_qs);
        } else if (dialog == 1) {
            runDetached(showWarningConfirm(page, WarningDialogKind::changePlan, l.changePlanConfirmTitle(),
                            l.changePlanConfirm(), l.confirmChangePlan(), l.cancel()),
                u"confirm"_qs);
        } else {
            runDetached(showDialog(page, new PaymentDialog(u"T1"_qs, std::nullopt, {})), u"confirm"_qs);
        }
        QTRY_COMPARE(openRoutes(rig.window.get()).size(), 1);
        QWidget* card = openRoutes(rig.window.get()).constFirst()->content();
        QTRY_VERIFY(card->isVisible() && card->width() > 0);
        const QList<QLabel*> labels = card->findChildren<QLabel*>();
        QVERIFY(!labels.isEmpty());
        for (QLabel* label : labels) {
            if (!label->isVisibleTo(card) || !label->wordWrap() || label->text().isEmpty())
                continue;
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(label->text()));
            QVERIFY2(
                card->rect().contains(QRect(label->mapTo(card, QPoint()), label->size())), qPrintable(label->text()));
        }
    }

private:
    std::unique_ptr<PageRig> _rig;
};

KARVO_TEST_GUI_MAIN(TestPlansFlow)
#include "tst_plans_flow.moc"
