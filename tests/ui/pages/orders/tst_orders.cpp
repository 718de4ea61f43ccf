#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "page_test_rig.h"
#include "stepped_spinners.h"
#include "test_main.h"
#include "ui/navigation/route.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/orders/order_list.h"
#include "ui/pages/orders/orders_fragment.h"
#include "ui/pages/plans/payment_page.h"
#include "ui/pages/plans/plans_pages.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/sheets.h"

using namespace karvo;
using namespace karvo::test;
using Hit = OrderCardDelegate::Hit;

class TestOrders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { _rig = std::make_unique<PageRig>(); }
    void cleanup() { _rig.reset(); }

    void texts()
    {
        AppLocalizations::load(Locale { QStringLiteral("en"), std::nullopt, std::nullopt });
        QCOMPARE(orderStatusText(0), u"Waiting payment"_qs);
        QCOMPARE(orderStatusText(3), u"Completed"_qs);
        QCOMPARE(orderStatusText(-1), u"Unknown"_qs);
        QCOMPARE(orderStatusText(9), u"Unknown"_qs);
        QCOMPARE(orderPeriodText(u"half_year_price"_qs), u"Half-yearly"_qs);
        QCOMPARE(orderPeriodText(u"reset_price"_qs), u"Reset-traffic"_qs);
        QCOMPARE(orderPeriodText(QString()), u"Unknown period"_qs);
        QCOMPARE(orderPeriodText(u"weekly"_qs), u"Unknown period"_qs);
    }

    void listCancelAndCopy()
    {
        PageRig& rig = *_rig;
        const QString waiting = awaitTask(apiService().createOrder(2, u"month_price"_qs));
        auto* orders = rig.show(new OrdersFragment, QSize(600, 800));
        QTRY_VERIFY(!orders->isLoading());
        QCOMPARE(orders->stateView()->state(), LoadState::data);
        QCOMPARE(orders->orders().first().tradeNo, waiting); // the service's order, newest first
        OrderListView* list = orders->listView();

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->partCenter(0, Hit::tradeNo));
        QCOMPARE(QGuiApplication::clipboard()->text(), waiting);
        QCOMPARE(rig.snackText(), u"Order number copied to clipboard"_qs);

        clearSnackBars(rig.window.get());
        // Two presses, one request; Pay stays open while the cancel runs.
        registerPlansPages();
        rig.answer("POST", u"/api/v1/user/order/cancel"_qs, 200, R"({"status":"success","data":true})", 1, 300);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->partCenter(0, Hit::cancel));
        QVERIFY(orders->isCancelling(waiting));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->partCenter(0, Hit::cancel));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->partCenter(0, Hit::pay));
        QVERIFY(orders->isCancelling(waiting));
        QTRY_VERIFY(qobject_cast<PaymentPage*>(rig.navigator->currentPage()));
        QCOMPARE(qobject_cast<PaymentPage*>(rig.navigator->currentPage())->tradeNo(), waiting);
        QTRY_COMPARE(rig.snackText(), u"Order canceled successfully"_qs);
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/order/cancel"_qs).size(), 1);
        QTRY_VERIFY(!orders->isLoading());
        QVERIFY(!orders->isCancelling(waiting));
    }

    // The Cancel button of an order being cancelled shows a turning spinner; its ticker runs only
    // while that spinner is on screen, and each of its ticks repaints the list.
    void cancelSpinnerTurnsOnlyWhileShown()
    {
        Order order;
        order.tradeNo = u"T1"_qs;
        OrderListModel model;
        model.setOrders({ order });
        OrderListView list;
        list.setModel(&model);
        list.resize(600, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto* ticker = list.viewport()->findChild<SpinnerTicker*>();
        QVERIFY(ticker);
        test::SteppedSpinners frames(ticker);
        QVERIFY(!frames.frame());

        model.setCancelling({ order.tradeNo });
        QTRY_VERIFY(ticker->isActive());
        double phase = frames.phase();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(frames.frame());
            QVERIFY(frames.phase() != phase);
            phase = frames.phase();
        }
        list.hide();
        QVERIFY(!frames.frame());
        QVERIFY(!ticker->isActive());
        list.show();
        QTRY_VERIFY(ticker->isActive());
        QVERIFY(frames.frame());
        model.setCancelling({});
        // The tick after the last painted spinner is the last.
        frames.frame();
        QVERIFY(!frames.frame());
        QVERIFY(!ticker->isActive());
    }

    // A refused or failed cancel says so and leaves the list as it was.
    void failedCancelKeepsTheList_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << QByteArray(R"({"status":"success","data":false})")
                                 << u"Order cancel failed, please try again later"_qs;
        QTest::newRow("failed") << QByteArray(R"({"status":"fail","message":"Exception: 已支付"})")
                                << u"Order cancel failed, please try again later: "_qs;
    }

    void failedCancelKeepsTheList()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, shown);
        PageRig& rig = *_rig;
        awaitTask(apiService().createOrder(2, u"month_price"_qs));
        auto* orders = rig.show(new OrdersFragment);
        QTRY_VERIFY(!orders->isLoading());
        rig.answer("POST", u"/api/v1/user/order/cancel"_qs, 200, answer);
        const int fetches = rig.demo.requestsTo(u"/api/v1/user/order/fetch"_qs).size();
        const Order first = orders->orders().first();
        awaitTask(orders->cancelOrder(first));
        const QString said = rig.snackText();
        if (answer.contains("已支付"))
            QVERIFY2(said.startsWith(shown) && said.endsWith(u"已支付"_qs) && !said.contains(u"Exception: "_qs),
                qPrintable(said));
        else
            QCOMPARE(said, shown);
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/order/fetch"_qs).size(), fetches);
        QVERIFY(!orders->isCancelling(first.tradeNo));
        QCOMPARE(orders->stateView()->state(), LoadState::data);
    }

    void payOpensThePaymentPage()
    {
        // The plans feature builds the payment page the orders open.
        registerPlansPages();
        PageRig& rig = *_rig;
        const QString waiting = awaitTask(apiService().createOrder(1, u"year_price"_qs, u"SAVE5"_qs));
        auto* orders = rig.show(new OrdersFragment);
        QTRY_VERIFY(!orders->isLoading());
        const Order order = orders->orders().first();
        QTest::mouseClick(
            orders->listView()->viewport(), Qt::LeftButton, {}, orders->listView()->partCenter(0, Hit::pay));
        QTRY_VERIFY(qobject_cast<PaymentPage*>(rig.navigator->currentPage()));
        auto* payment = qobject_cast<PaymentPage*>(rig.navigator->currentPage());
        QCOMPARE(payment->tradeNo(), waiting);
        // The coupon's discount is part of the price before it; the order's total is the price
        // to pay; the list hands over no coupon code.
        QCOMPARE(order.tradeNo, waiting);
        QVERIFY(order.discountAmount && *order.discountAmount > 0);
        QCOMPARE(payment->originalPrice(), order.totalAmount + *order.discountAmount);
        QCOMPARE(payment->discountedPrice(), order.totalAmount);
        QCOMPARE(payment->couponCode(), std::nullopt);
    }

    void payFromTheSideSheetShowsAboveIt()
    {
        // The account page opens the orders in a side sheet; Pay there must show the payment
        // page over the sheet, back leads to the orders again, and a payment that succeeds
        // closes both.
        registerPlansPages();
        PageRig& rig = *_rig;
        awaitTask(apiService().createOrder(1, u"year_price"_qs));
        rig.show(new QWidget);
        auto* orders = new OrdersFragment;
        runDetached(showModalSideSheet(rig.window.get(), orders, 600, false), u"orders sheet"_qs);
        QTRY_VERIFY(!orders->isLoading());
        QTest::mouseClick(
            orders->listView()->viewport(), Qt::LeftButton, {}, orders->listView()->partCenter(0, Hit::pay));
        PaymentPage* payment = nullptr;
        QTRY_VERIFY((payment = rig.window->findChild<PaymentPage*>()));
        QVERIFY(payment->isVisible());
        // What the user sees and clicks in the sheet's place is the payment page.
        const QPoint inSheet = orders->mapTo(rig.window.get(), orders->rect().center());
        QWidget* hit = rig.window->childAt(inSheet);
        QVERIFY(hit && (hit == payment || payment->isAncestorOf(hit)));
        QCOMPARE(rig.navigator->depth(), 1);

        QTRY_VERIFY(!payment->isLoading());
        QPointer<PaymentPage> shown(payment);
        popRoute(payment);
        QTRY_VERIFY(!shown);
        QCOMPARE(openRoutes(rig.window.get()).size(), 1);
        QVERIFY(orders->isVisible());

        QTest::mouseClick(
            orders->listView()->viewport(), Qt::LeftButton, {}, orders->listView()->partCenter(0, Hit::pay));
        QTRY_VERIFY((payment = rig.window->findChild<PaymentPage*>()));
        payment->onPaymentSuccess();
        QTRY_VERIFY(openRoutes(rig.window.get()).isEmpty());
    }

    void failedLoadShowsTheError()
    {
        PageRig& rig = *_rig;
        rig.answer("GET", u"/api/v1/user/order/fetch"_qs, 200, R"({"status":"fail","message":"Exception: 维护中"})");
        auto* orders = rig.show(new OrdersFragment);
        QTRY_VERIFY(!orders->isLoading());
        QCOMPARE(orders->stateView()->state(), LoadState::error);
        QVERIFY(orders->errorMessage()->startsWith(u"Failed to get order info: "_qs));
        QVERIFY(orders->errorMessage()->contains(u"维护中"_qs));
        QVERIFY(!orders->errorMessage()->contains(u"Exception: "_qs));
        QVERIFY(!orders->errorMessage()->contains(u": :"_qs));
        // The failure text and Retry only, Retry without a glyph.
        QVERIFY(!orders->stateView()->showsErrorMark());
        QVERIFY(!orders->stateView()->showsErrorTitle());
        QVERIFY(orders->stateView()->retryButton()->icon().isNull());
        awaitTask(orders->fetchOrders());
        QCOMPARE(orders->stateView()->state(), LoadState::data);
    }

    void emptyList()
    {
        PageRig& rig = *_rig;
        rig.answer("GET", u"/api/v1/user/order/fetch"_qs, 200, R"({"status":"success","data":[]})");
        auto* orders = rig.show(new OrdersFragment);
        QTRY_VERIFY(!orders->isLoading());
        QCOMPARE(orders->stateView()->state(), LoadState::empty);
        QCOMPARE(orders->stateView()->emptyTitle(), u"No order record"_qs);
        QVERIFY(!orders->stateView()->showsEmptyIcon());
    }

private:
    std::unique_ptr<PageRig> _rig;
};

KARVO_TEST_GUI_MAIN(TestOrders)
#include "tst_orders.moc"
