#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "page_test_rig.h"
#include "service/account_state.h"
#include "test_main.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/plans/payment_dialogs.h"
#include "ui/pages/plans/payment_page.h"
#include "ui/pages/plans/plan_card.h"
#include "ui/pages/plans/plan_detail_page.h"
#include "ui/pages/plans/plans_fragment.h"
#include "ui/widgets/page_widgets.h"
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
        QTRY_VERIFY(rig.snackText().startsWith(u"Failed to get plan info:"_qs));
        QVERIFY(!plans->isLoadingPlan(2));
        QCOMPARE(rig.navigator->currentPage(), static_cast<QWidget*>(plans));
    }

    void planRefreshIsThrottledAndHonest()
    {
        PageRig& rig = *_rig;
        Plan plan = awaitTask(apiService().fetchPlanDetail(1));
        auto* scaffold = rig.show(new PlanDetailScaffold(plan));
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

private:
    std::unique_ptr<PageRig> _rig;
};

KARVO_TEST_GUI_MAIN(TestPlansFlow)
#include "tst_plans_flow.moc"
