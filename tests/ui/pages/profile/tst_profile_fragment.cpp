#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

#include "await_task.h"
#include "common/clock.h"
#include "common/future_ext.h"
#include "controller/shell.h"
#include "demo_service.h"
#include "l10n/app_localizations.h"
#include "platform/preferences.h"
#include "platform/service_host.h"
#include "recording_launcher.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "test_main.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/extend.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/kit/account_destinations.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/open_plan_detail.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/pages/profile/profile_fragment.h"
#include "ui/pages/profile/profile_pages.h"
#include "ui/pages/profile/support_card.h"
#include "ui/pages/profile/user_card.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/text_field.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using DemoRule = standin::Rule;
using karvo::test::awaitTask;
using karvo::test::RecordingLauncher;

namespace {

// 2026-03-01 12:00 UTC: the demo subscription runs until 2027-01-01.
constexpr qint64 startMs = 1772366400000;

RemoteConfig demoConfig(qint64 exchange)
{
    RemoteConfig config;
    config.hostSource = u"https://example.com/karvo"_s;
    config.customer = u"https://t.me/karvo_demo"_s;
    config.exchange = exchange;
    config.trafficDetails = 1;
    config.onlineTicket = 1;
    config.knowledgeCenter = 1;
    return config;
}

} // namespace

class TestProfileFragment : public QObject
{
    Q_OBJECT

    std::unique_ptr<standin::DemoService> _demo;
    ManualClock _clock { startMs };
    std::optional<RemoteConfig> _config;

    ProfileEnvironment environment()
    {
        ProfileEnvironment env;
        env.clock = &_clock;
        env.zone = QTimeZone::utc();
        env.remoteConfig = [this] { return _config; };
        env.isMobile = [] { return false; };
        return env;
    }

    // A shown page in a window of its own, so dialogs and snack bars have somewhere to go.
    std::unique_ptr<ProfileFragment> openPage()
    {
        auto page = std::make_unique<ProfileFragment>(environment());
        page->resize(900, 1100);
        page->show();
        return page;
    }

    void waitShown(ProfileFragment& page)
    {
        QTRY_COMPARE_WITH_TIMEOUT(page.pageState(), ProfileFragment::PageState::shown, 15000);
    }

    // The refresh action of a sheet opened from the page (the page has one of its own).
    static RefreshAction* sheetRefreshAction(const ProfileFragment& page)
    {
        for (RefreshAction* action : page.findChildren<RefreshAction*>()) {
            if (action != page.refreshAction())
                return action;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        _demo = std::make_unique<standin::DemoService>(QStringLiteral(KARVO_DEMO_FIXTURES));
        _demo->listen();
        setSelectedServiceBaseUrl(_demo->apiBaseUrl());
        apiService().updateBaseUrl();
    }

    void init()
    {
        _demo->reset();
        accountState().clear();
        accountState().setSubscriptionStatus(SubscriptionStatus::initial());
        _config = demoConfig(1);
        awaitTask(apiService().login(_demo->demoEmail(), _demo->demoPassword()), 15000);
        _demo->clearRequests();
    }

    void cleanup() { clearSnackBars(nullptr); }

    void showsTheAccountFromTheService()
    {
        auto page = openPage();
        waitShown(*page);
        UserCard* card = page->userCard();
        QCOMPARE(card->emailLabel()->toolTip(), u"demo@karvo.test"_s);
        // 3 GB up and 18 GB down of 100 GB, one of three devices online.
        QCOMPARE(card->trafficLabel()->text(), u"21.00 GB / 100.00 GB"_s);
        QCOMPARE(card->devicesLabel()->text(), u"1 / 3"_s);
        QVERIFY(card->resetRow()->isVisibleTo(card));
        QCOMPARE(card->resetLabel()->text(), u"Traffic will reset in 12 days"_s);
        QCOMPARE(card->expiryPill()->text(), u"2027-01-01"_s);
        QCOMPARE(card->actionButton()->text(), u"Renew Plan"_s);

        // Published for the rest of the application.
        QCOMPARE(accountState().userInfo()->email, u"demo@karvo.test"_s);
        QCOMPARE(accountState().subscribeInfo()->plan.id, 2);
        QCOMPARE(accountState().subscriptionStatus(), SubscriptionStatus::validStatus());
        QCOMPARE(_demo->requestsTo(u"/api/v1/user/info"_s).size(), 1);

        // The eye masks the address and shows it again.
        QTest::mouseClick(card->findChild<IconButton*>(), Qt::LeftButton);
        QCOMPARE(card->emailLabel()->toolTip(), u"d****o.test"_s);
        QTest::mouseClick(card->findChild<IconButton*>(), Qt::LeftButton);
        QCOMPARE(card->emailLabel()->toolTip(), u"demo@karvo.test"_s);

        // The invite entry carries the commission balance.
        QCOMPARE(page->supportCard()->row(SupportEntry::invite)->trailingText(), u"Commission balance: ¥128.50"_s);
    }

    // The card's spacing: 6 above its content, 5 before the traffic box, the reset row and the
    // button; the bar's track is the highest surface at 40 % (light), the eye glyph 13 high.
    void userCardSpacing()
    {
        auto page = openPage();
        waitShown(*page);
        UserCard* card = page->userCard();
        QWidget* box = card->trafficBox();
        int headerTop = card->height();
        int headerBottom = 0;
        for (QWidget* w : card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w == box || w == card->actionButton() || !w->isVisible())
                continue;
            headerTop = std::min(headerTop, w->y());
            headerBottom = std::max(headerBottom, w->geometry().bottom() + 1);
        }
        // The card is drawn 2 inside the widget's top (room for its shadow).
        QCOMPARE(headerTop, 2 + 6);
        QCOMPARE(box->y() - headerBottom, 5);
        // The button's face is drawn 1 inside its top.
        QCOMPARE(card->actionButton()->y() + 1 - (box->geometry().bottom() + 1), 5);
        QVERIFY(card->resetRow()->isVisible());
        int resetTop = card->resetRow()->height();
        for (QWidget* w : card->resetRow()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            resetTop = std::min(resetTop, w->y());
        QCOMPARE(card->resetRow()->y() + resetTop - (card->devicesRow()->geometry().bottom() + 1), 5);
        if (!theme().isDark()) {
            QCOMPARE(card->usageBar()->trackColor(), withOpacity(colorScheme().surfaceContainerHighest, 0.4));
        }
        auto* eye = card->findChild<IconButton*>();
        QVERIFY(eye);
        QCOMPARE(eye->glyphSize(), 13);
    }

    // The cards fill the list's width, however wide the window.
    void cardsFillTheWidth()
    {
        auto page = openPage();
        page->resize(1280, 900);
        waitShown(*page);
        QTRY_VERIFY2(page->userCard()->width() > page->width() - 2 * 16 - 40,
            qPrintable(QString::number(page->userCard()->width())));
        QCOMPARE(page->supportCard()->width(), page->userCard()->width());
    }

    void heldAccountShowsWithoutARequest()
    {
        UserInfo user { u"held@karvo.test"_s, 0, 0 };
        SubscribeInfo subscription;
        subscription.plan = { 0, u"None"_s, std::nullopt };
        accountState().setUserInfo(user);
        accountState().setSubscribeInfo(subscription);
        auto page = openPage();
        QCOMPARE(page->pageState(), ProfileFragment::PageState::shown);
        QCOMPARE(page->userCard()->actionButton()->text(), u"Buy a plan"_s);
        QTRY_COMPARE(accountState().subscriptionStatus().message,
            u"You currently do not have a valid subscription package, please purchase after use"_s);
        QVERIFY(_demo->requestsTo(u"/api/v1/user/info"_s).isEmpty());
    }

    void failedLoadKeepsTheHeldSubscriptionAndRetries()
    {
        auto page = openPage();
        waitShown(*page);
        const SubscribeInfo held = *accountState().subscribeInfo();

        _demo->addRule(DemoRule { "GET", u"/api/v1/user/info"_s, 500, R"({"message":"服务器维护中"})"_ba,
            "application/json", 0, false, false, 1 });
        awaitTask(page->refresh(), 15000);
        QCOMPARE(page->pageState(), ProfileFragment::PageState::error);
        QCOMPARE(page->stateView()->errorText(), u"服务器维护中"_s);
        QVERIFY(page->stateView()->retryButton()->isVisibleTo(page.get()));
        QCOMPARE(accountState().subscribeInfo(), held);
        QCOMPARE(page->subscribeInfo(), held);

        // Retry shows the loading state at once, then the account.
        QList<ProfileFragment::PageState> states;
        connect(page.get(), &ProfileFragment::pageStateChanged, this,
            [&states](ProfileFragment::PageState state) { states.append(state); });
        page->stateView()->retryButton()->click();
        QCOMPARE(states.value(0), ProfileFragment::PageState::loading);
        waitShown(*page);
    }

    void anOlderSlowerLoadNeverWins()
    {
        auto page = openPage();
        waitShown(*page);
        _demo->addRule(DemoRule { "GET", u"/api/v1/user/info"_s, 200,
            R"({"status":"success","data":{"email":"stale@karvo.test"}})"_ba, "application/json", 1500, false, false,
            1 });
        auto older = page->refresh();
        auto newer = page->refresh();
        awaitTask(std::move(newer), 15000);
        QCOMPARE(page->userInfo()->email, u"demo@karvo.test"_s);
        awaitTask(std::move(older), 15000);
        QCOMPARE(page->userInfo()->email, u"demo@karvo.test"_s);
        QCOMPARE(accountState().userInfo()->email, u"demo@karvo.test"_s);
        QCOMPARE(page->pageState(), ProfileFragment::PageState::shown);
    }

    // Pulling the cards down at their top reloads the account as the refresh action does: the
    // loading state first, then the new answer. With the mouse and with the wheel.
    void pullingTheCardsReloads_data()
    {
        QTest::addColumn<bool>("wheel");
        QTest::newRow("mouse") << false;
        QTest::newRow("wheel") << true;
    }

    void pullingTheCardsReloads()
    {
        QFETCH(bool, wheel);
        auto page = openPage();
        waitShown(*page);
        QVERIFY(page->pullToRefresh());
        QList<ProfileFragment::PageState> states;
        connect(page.get(), &ProfileFragment::pageStateChanged, this,
            [&states](ProfileFragment::PageState state) { states.append(state); });
        if (wheel) {
            QWidget* viewport = page->list()->viewport();
            const QPointF at(40, 40);
            QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 3 * 120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        } else {
            // On the traffic box, which takes no click of its own.
            QWidget* box = page->userCard()->trafficBox();
            const QPoint from(box->width() / 2, 4);
            auto send = [box](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
                QMouseEvent event(type, at, box->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
                QApplication::sendEvent(box, &event);
            };
            send(QEvent::MouseButtonPress, from, Qt::LeftButton);
            for (int dy = 10; dy <= 150; dy += 10)
                send(QEvent::MouseMove, from + QPoint(0, dy), Qt::LeftButton);
            send(QEvent::MouseButtonRelease, from + QPoint(0, 150), Qt::NoButton);
        }
        QCOMPARE(states.value(0), ProfileFragment::PageState::loading);
        waitShown(*page);
        QCOMPARE(_demo->requestsTo(u"/api/v1/user/info"_s).size(), 2);
    }

    // A page that brings its refresh (orders and the knowledge centre do) opens under a refresh
    // action that spins while the page refreshes; a press meanwhile starts nothing.
    void supportPageRefreshesOneAtATime_data()
    {
        QTest::addColumn<SupportEntry>("entry");
        QTest::newRow("orders") << SupportEntry::orders;
        QTest::newRow("knowledge centre") << SupportEntry::knowledgeCenter;
        QTest::newRow("tickets, given a refresh") << SupportEntry::tickets;
    }

    void supportPageRefreshesOneAtATime()
    {
        QFETCH(SupportEntry, entry);
        installSheetPresenter();
        const auto sheetsAgain = qScopeGuard([] { destinations().provide<SideSheetDestination>({}); });
        int refreshes = 0;
        Completer<void> refreshed;
        ProvidedDestination<SupportPageDestination> support(
            entry, [&refreshes, &refreshed](QWidget*, const SupportPageDestination&) -> SupportPageDestination::Result {
                return SupportPage { new QLabel(u"body"_s), [&refreshes, &refreshed]() -> QCoro::Task<> {
                                        ++refreshes;
                                        co_await refreshed.future();
                                    } };
            });
        auto page = openPage();
        waitShown(*page);
        page->supportCard()->row(entry)->click();
        QTRY_VERIFY(sheetRefreshAction(*page));
        RefreshAction* action = sheetRefreshAction(*page);
        IconButton* button = action->button();
        auto* spinner = action->findChild<CircularProgressIndicator*>();
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->toolTip(), u"Refresh"_s);

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(refreshes, 1);
        QVERIFY(spinner->isVisible() && !button->isEnabled());
        button->click();
        QCOMPARE(refreshes, 1);

        refreshed.complete();
        QTRY_VERIFY(button->isVisible());
        QVERIFY(button->isEnabled() && !spinner->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(refreshes, 2);
    }

    void supportPageWithoutARefreshOpensWithoutTheAction()
    {
        installSheetPresenter();
        const auto sheetsAgain = qScopeGuard([] { destinations().provide<SideSheetDestination>({}); });
        ProvidedDestination<SupportPageDestination> support(
            SupportEntry::orders, [](QWidget*, const SupportPageDestination&) -> SupportPageDestination::Result {
                auto* body = new QLabel(u"body"_s);
                body->setObjectName(u"plainBody"_s);
                return SupportPage { body, {} };
            });
        auto page = openPage();
        waitShown(*page);
        page->supportCard()->row(SupportEntry::orders)->click();
        QTRY_VERIFY(page->findChild<QLabel*>(u"plainBody"_s));
        QVERIFY(!sheetRefreshAction(*page));
    }

    void toolsEntryJoinsItsWordsAsTheLanguageDoes_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("title");
        QTest::newRow("en") << u"en"_s << u"Tools Settings"_s;
        QTest::newRow("ru") << u"ru"_s << u"Инструменты Настройки"_s;
        QTest::newRow("zh_CN") << u"zh_CN"_s << u"工具设置"_s;
        QTest::newRow("ja") << u"ja"_s << u"ツール設定"_s;
    }

    void toolsEntryJoinsItsWordsAsTheLanguageDoes()
    {
        QFETCH(QString, tag);
        QFETCH(QString, title);
        AppLocalizations::load(Locale::fromTag(tag));
        SupportCard card;
        card.setEntries({ SupportEntry::tools }, std::nullopt);
        const QString shown = card.row(SupportEntry::tools)->text();
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        QCOMPARE(shown, title);
    }

    void redeemsAGiftCard_data()
    {
        QTest::addColumn<qint64>("exchange");
        QTest::addColumn<QString>("path");
        QTest::newRow("service endpoint") << qint64(1) << u"/api/v1/user/redeemgiftcard"_s;
        QTest::newRow("Xboard endpoint") << qint64(2) << u"/api/v1/user/gift-card/redeem"_s;
    }

    void redeemsAGiftCard()
    {
        QFETCH(qint64, exchange);
        QFETCH(QString, path);
        _config = demoConfig(exchange);
        auto page = openPage();
        waitShown(*page);
        GiftCardBox* box = page->supportCard()->giftCardBox();
        QVERIFY(box->isVisibleTo(page.get()));
        box->setExpanded(true);
        // The code field: surface-filled, radius 8, padding 12, a faint outline at rest.
        const FieldLook& look = box->codeField()->look();
        QCOMPARE(look.radius, 8.0);
        QCOMPARE(look.padding, QMargins(12, 12, 12, 12));
        QVERIFY(look.fill);
        QCOMPARE(look.fill(colorScheme()), colorScheme().surface);
        QCOMPARE(look.idleBorder(colorScheme()), withOpacity(colorScheme().outline, 0.3));

        // Only spaces: nothing is sent.
        box->codeField()->setText(u"   "_s);
        box->redeemButton()->click();
        QTRY_COMPARE(currentSnackBarText(page.get()), u"Please input the gift card code"_s);
        QVERIFY(_demo->requestsTo(path).isEmpty());
        clearSnackBars(page.get());

        _demo->clearRequests();
        box->codeField()->setText(u"  KARVO-GIFT-10 "_s);
        box->redeemButton()->click();
        QVERIFY(box->isRedeeming());
        QVERIFY(!box->redeemButton()->isEnabled());
        auto* spinner = box->redeemButton()->findChild<CircularProgressIndicator*>();
        QVERIFY(spinner && spinner->isVisible());
        QCOMPARE(spinner->color(), std::optional<QColor>(QColor(Qt::white)));
        QTRY_VERIFY_WITH_TIMEOUT(!box->isRedeeming(), 15000);
        QCOMPARE(currentSnackBarText(page.get()), u"Redeem gift card successfully"_s);
        const auto sent = _demo->requestsTo(path);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent[0].body.contains("\"KARVO-GIFT-10\""));
        QCOMPARE(box->codeField()->text(), QString());
        // The page reloads itself and again on the payment pulse.
        QTRY_COMPARE_WITH_TIMEOUT(_demo->requestsTo(u"/api/v1/user/info"_s).size(), 2, 15000);
        waitShown(*page);

        // The same card again: the service's refusal, text kept.
        clearSnackBars(page.get());
        box->codeField()->setText(u"KARVO-GIFT-10"_s);
        box->redeemButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!box->isRedeeming(), 15000);
        QVERIFY(currentSnackBarText(page.get()).contains(u"已使用"_s));
        QCOMPARE(box->codeField()->text(), u"KARVO-GIFT-10"_s);
    }

    void giftCardsNeedExchange()
    {
        _config = demoConfig(0);
        auto page = openPage();
        waitShown(*page);
        QVERIFY(!page->supportCard()->giftCardBox()->isVisibleTo(page.get()));
    }

    // Tab goes round every control of the page, past the gift-card box closed and open.
    void tabReachesEveryControl_data()
    {
        QTest::addColumn<bool>("giftCardsOpen");
        QTest::newRow("gift cards closed") << false;
        QTest::newRow("gift cards open") << true;
    }

    void tabReachesEveryControl()
    {
        QFETCH(bool, giftCardsOpen);
        auto page = openPage();
        waitShown(*page);
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        GiftCardBox* box = page->supportCard()->giftCardBox();
        box->setExpanded(giftCardsOpen);
        QList<QWidget*> wanted { page->userCard()->actionButton(), box->header(),
            page->supportCard()->row(SupportEntry::changePassword),
            page->logoutCard()->findChild<QPushButton*>(u"profileLogout"_s) };
        if (giftCardsOpen)
            wanted += { box->codeField()->editor(), box->redeemButton() };
        page->userCard()->actionButton()->setFocus(Qt::TabFocusReason);
        QSet<QWidget*> reached;
        for (int i = 0; i < 60 && QApplication::focusWidget(); ++i) {
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget* widget : wanted) {
            QVERIFY(widget);
            QVERIFY2(reached.contains(widget), qPrintable(widget->objectName() + u' ' + widget->accessibleName()));
        }
    }

    void planDetailGivesUpAfterThirtySeconds()
    {
        auto page = openPage();
        waitShown(*page);
        _demo->addRule(
            DemoRule { "GET", u"/api/v1/user/plan/fetch"_s, 200, std::nullopt, "application/json", 0, true, false, 0 });
        auto navigation = page->navigateToPlanDetail(2);
        QCOMPARE(openRoutes(page.get()).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(_demo->requestsTo(u"/api/v1/user/plan/fetch"_s).size(), 1, 15000);
        _clock.advance(29'000);
        QCOMPARE(openRoutes(page.get()).size(), 1);
        _clock.advance(1'000);
        awaitTask(std::move(navigation), 5000);
        QTRY_VERIFY(openRoutes(page.get()).isEmpty());
        QCOMPARE(currentSnackBarText(page.get()),
            u"Failed to get plan info: Request timeout, please check your network connection and try again"_s);
        QCOMPARE(currentSnackBarBackground(page.get()), std::optional<QColor>(colorScheme().error));
        // Fixed along the window's bottom edge, window-wide.
        const QWidget* bar = page->window()->findChild<QWidget*>(u"karvoSnackBar"_s);
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->geometry(),
            QRect(0, page->window()->height() - bar->height(), page->window()->width(), bar->height()));
    }

    void planDetailOpensThePresenter()
    {
        auto page = openPage();
        waitShown(*page);
        std::optional<Plan> shown;
        ProvidedDestination<PlanDetailDestination> detail(
            [&shown](QWidget*, const PlanDetailDestination& destination) -> QCoro::Task<> {
                shown = destination.plan;
                co_return;
            });
        page->userCard()->actionButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(shown.has_value(), 15000);
        QCOMPARE(shown->id, 2);
        QTRY_VERIFY(openRoutes(page.get()).isEmpty());
    }

    void configuredLinksOpenOnlyWebAddresses()
    {
        auto launcher = std::make_shared<RecordingLauncher>();
        shell().setUrlLauncher(launcher);
        auto page = openPage();
        waitShown(*page);
        page->supportCard()->row(SupportEntry::website)->click();
        QTRY_COMPARE(launcher->launched.size(), 1);
        QCOMPARE(launcher->launched[0], QUrl(u"https://example.com/karvo"_s));

        _config.reset();
        awaitTask(page->launchConfiguredLink(LinkType::group), 5000);
        QCOMPARE(currentSnackBarText(page.get()), u"Cannot get config, please try again later"_s);
        QCOMPARE(launcher->launched.size(), 1);
    }

    void customerServiceMessages_data()
    {
        QTest::addColumn<QString>("crisp");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QString() << u"No found subscription"_s;
        QTest::newRow("chatwoot without token")
            << u"chatwoot://chat.example.com"_s << u"Chatwoot configuration format error"_s;
        QTest::newRow("salesmartly without page") << u"salesmartly://"_s << u"Salesmartly configuration format error"_s;
    }

    void customerServiceMessages()
    {
        QFETCH(QString, crisp);
        QFETCH(QString, message);
        _config->crisp = crisp;
        auto page = openPage();
        waitShown(*page);
        page->handleCustomerServiceTap();
        QCOMPARE(currentSnackBarText(page.get()), message);
    }

    void signsOutToTheSignInRoute_data()
    {
        QTest::addColumn<bool>("hasSubscriptionProfile");
        QTest::addColumn<bool>("deletionFails");
        QTest::newRow("no subscription profile") << false << false;
        QTest::newRow("profile removed") << true << false;
        QTest::newRow("removal fails, the rest goes on") << true << true;
    }

    void signsOutToTheSignInRoute()
    {
        QFETCH(bool, hasSubscriptionProfile);
        QFETCH(bool, deletionFails);
        awaitTask(preferences().setBool(u"hasLoggedInBefore"_s, true), 5000);
        awaitTask(preferences().setBool(u"autoLogin"_s, true), 5000);
        awaitTask(preferences().setString(u"email"_s, u"demo@karvo.test"_s), 5000);

        QList<qint64> deleted;
        ProfileEnvironment env = environment();
        env.signOutServices = [&] {
            SignOutServices services = SignOutServices::live();
            services.profiles = [hasSubscriptionProfile] {
                QList<Profile> profiles(hasSubscriptionProfile ? 2 : 1);
                profiles[0].id = 1;
                if (hasSubscriptionProfile)
                    profiles[1].id = 999999;
                return profiles;
            };
            services.deleteProfile = [&deleted, deletionFails](qint64 id) -> QCoro::Task<> {
                deleted.append(id);
                if (deletionFails)
                    throw KarvoError(u"disk full"_s);
                co_return;
            };
            services.updateTray = [] {};
            return services;
        };
        int navigations = 0;
        ProvidedDestination<SignInDestination> signIn(
            [&navigations](QWidget*, const SignInDestination&) { ++navigations; });

        ProfileFragment page(env);
        page.resize(900, 1100);
        page.show();
        waitShown(page);
        page.handleLogout();
        QCOMPARE(openRoutes(&page).size(), 1);
        auto* confirm = page.window()->findChild<QPushButton*>(u"confirmLogout"_s);
        QVERIFY(confirm);
        confirm->click();
        QTRY_COMPARE_WITH_TIMEOUT(navigations, 1, 15000);
        QTRY_VERIFY(openRoutes(&page).isEmpty());

        QCOMPARE(deleted, hasSubscriptionProfile ? QList<qint64> { 999999 } : QList<qint64> {});
        QVERIFY(!apiService().token());
        QVERIFY(!accountState().userInfo());
        QVERIFY(!accountState().subscribeInfo());
        QCOMPARE(awaitTask(preferences().getBool(u"hasLoggedInBefore"_s), 5000), std::optional(false));
        QCOMPARE(awaitTask(preferences().getBool(u"autoLogin"_s), 5000), std::optional(false));
        QCOMPARE(awaitTask(preferences().getBool(u"rememberAccount"_s), 5000), std::optional(false));
        QCOMPARE(awaitTask(preferences().getString(u"email"_s), 5000), std::optional(QString()));
    }
};

KARVO_TEST_GUI_MAIN(TestProfileFragment)
#include "tst_profile_fragment.moc"
