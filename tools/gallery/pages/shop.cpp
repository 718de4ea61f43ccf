// The shop pages (plans, plan detail, payment with its dialogs) over the in-process demo
// service, signed in as the demo user.

#include <QAbstractButton>
#include <QPushButton>

#include "common/task.h"
#include "demo_service.h"
#include "gallery_fakes.h"
#include "gallery_registry.h"
#include "l10n/app_localizations.h"
#include "platform/service_host.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/pages/invite/invite_code_page.h"
#include "ui/pages/orders/orders_fragment.h"
#include "ui/pages/plans/payment_dialogs.h"
#include "ui/pages/plans/payment_page.h"
#include "ui/pages/plans/plan_detail_page.h"
#include "ui/pages/plans/plans_fragment.h"
#include "ui/pages/tickets/ticket_pages.h"
#include "ui/pages/tickets/traffic_detail_page.h"
#include "ui/widgets/text_field.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

Plan demoPlan(int index)
{
    return Plan::fromJson(gallery::demoService().fixture(u"plans"_s).at(index));
}

// A fresh order of the demo user (the demo service answers at once on 127.0.0.1).
QString demoOrder()
{
    static int count = 0;
    auto& orders = gallery::demoService().fixture(u"orders"_s);
    nlohmann::ordered_json order = orders.at(0);
    const QString tradeNo = u"2024060100%1"_s.arg(1000 + ++count);
    order["trade_no"] = tradeNo.toStdString();
    order["status"] = 0;
    order["plan_id"] = 2;
    order["total_amount"] = 1799;
    order["discount_amount"] = 200;
    orders.insert(orders.begin(), order);
    return tradeNo;
}

// The payment page loads its order from the demo service.
bool paymentLoaded(QWidget* page)
{
    return !static_cast<PaymentPage*>(page)->isLoading();
}

template <typename T> T* findIn(QWidget* root, const QString& name)
{
    return root->findChild<T*>(name);
}

const bool shopRegistered = [] {
    gallery::add(u"70-plans"_s, u"Plans"_s, [] {
        gallery::demoService();
        return new PlansFragment;
    });
    gallery::add(
        u"71-plans-periodic"_s, u"Plans (periodic tab)"_s,
        [] {
            gallery::demoService();
            return new PlansFragment;
        },
        [](QWidget* page) {
            gallery::after(150, page, [page] { static_cast<PlansFragment*>(page)->setCurrentIndex(1); });
        });
    gallery::add(
        u"72-plan-detail"_s, u"Plan detail"_s,
        [] {
            SubscribeInfo sub;
            sub.plan.id = 2;
            sub.transferEnable = 100;
            sub.u = 50;
            sub.d = 40;
            sub.expiredAt = 4'000'000'000;
            accountState().setSubscribeInfo(sub);
            return new PlanDetailScaffold(demoPlan(1));
        },
        [](QWidget* page) {
            auto* detail = static_cast<PlanDetailScaffold*>(page)->page();
            detail->couponField()->setText(u"WELCOME10"_s);
            gallery::after(50, detail, [detail] { runDetached(detail->checkCoupon(), u"coupon"_s); });
        });
    gallery::add(u"73-plan-detail-reset"_s, u"Plan detail (reset package)"_s, [] {
        accountState().clearSubscribeInfo();
        return new PlanDetailScaffold(demoPlan(0), true);
    });
    gallery::add(
        u"74-payment"_s, u"Payment"_s,
        [] {
            gallery::demoService();
            return new PaymentPage(demoOrder(), u"WELCOME10"_s, 1999, 1799);
        },
        [](QWidget* page) {
            gallery::after(200, page, [page] { static_cast<PaymentPage*>(page)->selectPaymentMethod(1); });
        },
        paymentLoaded);
    gallery::add(
        u"75-payment-qr"_s, u"Payment QR dialog"_s,
        [] {
            gallery::demoService();
            return new PaymentPage(demoOrder(), std::nullopt, 1799, 1799);
        },
        [](QWidget* page) {
            gallery::after(150, page, [page] {
                auto* payment = static_cast<PaymentPage*>(page);
                payment->selectPaymentMethod(2);
                runDetached(payment->submitPayment(), u"checkout"_s);
            });
        },
        paymentLoaded);
    gallery::add(
        u"76-payment-cancel"_s, u"Cancel-order confirmation"_s,
        [] {
            gallery::demoService();
            return new PaymentPage(demoOrder(), std::nullopt, 1799, 1799);
        },
        [](QWidget* page) { runDetached(showCancelOrderConfirm(page), u"confirm"_s); }, paymentLoaded);
    gallery::add(
        u"75-payment-confirm"_s, u"Payment confirmation dialog"_s,
        [] {
            gallery::demoService();
            return new PaymentPage(demoOrder(), std::nullopt, 1799, 1799);
        },
        [](QWidget* page) {
            auto* dialog = new PaymentDialog(static_cast<PaymentPage*>(page)->tradeNo(), std::nullopt, {});
            runDetached(showDialog(page, dialog, ModalRoute::Options { .dismissible = false }), u"confirm"_s);
        },
        paymentLoaded);
    gallery::add(
        u"76-payment-change-plan"_s, u"Change-plan confirmation"_s,
        [] {
            gallery::demoService();
            return new PaymentPage(demoOrder(), std::nullopt, 1799, 1799);
        },
        [](QWidget* page) {
            const AppLocalizations& l = l10n();
            runDetached(showWarningConfirm(page, WarningDialogKind::changePlan, l.changePlanConfirmTitle(),
                            l.changePlanConfirm(), l.confirmChangePlan(), l.cancel()),
                u"confirm"_s);
        },
        paymentLoaded);
    gallery::add(u"77-orders"_s, u"Orders"_s, [] {
        demoOrder();
        return makeOrdersPage();
    });
    gallery::add(u"78-invite"_s, u"Invite"_s, [] {
        gallery::demoService();
        return new InviteCodePage;
    });
    gallery::add(
        u"79-invite-records"_s, u"Invite (commission records)"_s,
        [] {
            gallery::demoService();
            return new InviteCodePage;
        },
        [](QWidget* page) {
            gallery::after(150, page, [page] { static_cast<InviteCodePage*>(page)->setCurrentTab(1); });
        });
    gallery::add(
        u"80-invite-qr"_s, u"Invite QR dialog"_s,
        [] {
            gallery::demoService();
            return new InviteCodePage;
        },
        [](QWidget* page) {
            gallery::after(150, page,
                [page] { runDetached(static_cast<InviteCodePage*>(page)->showQrCodeDialog(u"KRV8X2"_s), u"qr"_s); });
        });
    for (const bool withdraw : { true, false }) {
        gallery::add(
            withdraw ? u"80-invite-withdraw"_s : u"80-invite-transfer"_s,
            withdraw ? u"Invite: withdraw dialog"_s : u"Invite: transfer dialog"_s,
            [] {
                gallery::demoService();
                return new InviteCodePage;
            },
            [withdraw](QWidget* page) {
                gallery::after(150, page, [page, withdraw] {
                    auto* invite = static_cast<InviteCodePage*>(page);
                    runDetached(withdraw ? invite->handleWithdrawButtonClick() : invite->handleTransferButtonClick(),
                        u"balance dialog"_s);
                });
            });
    }
    gallery::add(
        u"81-ticket-new"_s, u"Tickets: new ticket dialog"_s,
        [] {
            gallery::demoService();
            return new TicketListPage;
        },
        [](QWidget* page) {
            gallery::after(150, page,
                [page] { runDetached(static_cast<TicketListPage*>(page)->createTicket(), u"new ticket"_s); });
        });
    gallery::add(u"81-tickets"_s, u"Tickets"_s, [] {
        gallery::demoService();
        return new TicketListPage;
    });
    gallery::add(u"82-ticket-detail"_s, u"Ticket detail"_s, [] {
        gallery::demoService();
        return new TicketDetailPage(42);
    });
    gallery::add(u"83-traffic"_s, u"Traffic detail"_s, [] {
        gallery::demoService();
        return new TrafficDetailPage;
    });
    return true;
}();

} // namespace
