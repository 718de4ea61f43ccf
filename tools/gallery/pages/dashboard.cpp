// The dashboard's cards: the account card in each of its states, the node selector, the mode
// switch and the connect button, the outbound-mode card, the quick option cards, and the
// proxies sheet with a status line. Over a demo state of its own (no core, no service).

#include "common/debouncer.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/campus_network.h"
#include "controller/delay_tester.h"
#include "controller/global_state.h"
#include "controller/subscription_profiles.h"
#include "core/core_controller.h"
#include "core/core_interface.h"
#include "gallery_fakes.h"
#include "gallery_registry.h"
#include "providers/provider_container.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "ui/views/dashboard/campus_network_widget.h"
#include "ui/views/dashboard/dashboard_sheet.h"
#include "ui/views/dashboard/dashboard_view.h"
#include "ui/views/dashboard/proxy_selector.h"
#include "ui/views/dashboard/quick_connect.h"
#include "ui/views/dashboard/quick_option_cards.h"
#include "ui/views/dashboard/user_subscription_card.h"
#include "ui/widgets/sheets.h"

using namespace karvo;

namespace {

constexpr qint64 gib = 1073741824LL;

SubscribeInfo record(qint64 planId, std::optional<qint64> expiresInSeconds, qint64 usedGib, qint64 quotaGib,
    std::optional<qint64> resetDay)
{
    SubscribeInfo info;
    info.plan.id = planId;
    info.plan.name = QStringLiteral("Standard");
    if (expiresInSeconds)
        info.expiredAt = QDateTime::currentSecsSinceEpoch() + *expiresInSeconds;
    info.u = usedGib * gib / 5;
    info.d = usedGib * gib - info.u;
    info.transferEnable = quotaGib * gib;
    info.resetDay = resetDay;
    return info;
}

struct DashboardDemo : gallery::DemoApp<gallery::AbsentCore>
{
    DelayTester tester { controller, [](QString url, QString name) -> QCoro::Task<Delay> {
                            co_return Delay { name, url, 40 + int(qHash(name) % 300) };
                        } };
    SubscriptionProfiles profiles { controller, apiService() };
    CampusNetwork campus { controller };

    void reset(double width)
    {
        QList<Proxy> nodes;
        const char* const places[] = { "🇭🇰 香港", "🇯🇵 日本", "🇸🇬 新加坡", "🇺🇸 美国", "🇩🇪 Deutschland" };
        for (int i = 0; i < 20; ++i)
            nodes << Proxy { QString::fromUtf8(places[i % 5])
                    + QStringLiteral(" %1 | IEPL").arg(i / 5 + 1, 2, 10, QLatin1Char('0')),
                QStringLiteral("Shadowsocks"), std::nullopt };
        Group select;
        select.name = QStringLiteral("🚀 节点选择");
        select.all = nodes;
        Group automatic;
        automatic.name = QStringLiteral("♻️ 自动选择");
        automatic.type = GroupType::URLTest;
        automatic.now = nodes[1].name;
        automatic.all = nodes.mid(0, 8);
        Profile profile;
        profile.id = SubscriptionProfiles::profileId;
        profile.label = QStringLiteral("Karvo");
        profile.url = QStringLiteral("https://service.example/api/v1/client/subscribe?token=demo");
        profile.currentGroupName = select.name;
        profile.selectedMap = { { select.name, nodes[1].name } };
        container.database().profiles().setValue({ profile });
        container.settings().currentProfileId.setValue(profile.id);
        container.app().viewSize.setValue(QSizeF(width, 800));
        container.app().groups.setValue({ select, automatic });
        container.app().localIp.setValue(QStringLiteral("192.168.1.23"));
        container.app().totalTraffic.setValue(Traffic { qint64(734003200), qint64(3435973836) });
        QMap<QString, std::optional<int>> delays;
        for (int i = 0; i < nodes.size(); ++i)
            delays.insert(nodes[i].name, i % 7 == 4 ? -1 : 60 + i * 23);
        container.app().delayDataSource.setValue({ { container.settings().appSetting.value().testUrl, delays } });
        accountState().setUserInfo(UserInfo {});
        accountState().setSubscribeInfo(record(2, 40 * 86400, 23, 100, 12));
        accountState().setSubscriptionStatus(SubscriptionStatus::validStatus());
    }
};

DashboardDemo& dashboardDemo()
{
    static DashboardDemo* instance = new DashboardDemo;
    return *instance;
}

UserSubscriptionCard* subscriptionCard(const SubscribeInfo& info)
{
    auto* c = new UserSubscriptionCard;
    c->showSubscription(info);
    c->setMinimumWidth(300);
    return c;
}

const bool dashboardRegistered = gallery::add(QStringLiteral("60-dashboard"), QStringLiteral("Dashboard cards"), [] {
    dashboardDemo().reset(1280);
    auto* controls = new DashboardControls(dashboardDemo().container, dashboardDemo().controller,
        subscriptionCard(record(2, 40 * 86400, 23, 100, 12)),
        new ProxySelector(
            dashboardDemo().container, dashboardDemo().controller, dashboardDemo().tester, dashboardDemo().profiles),
        true);
    controls->setMinimumWidth(320);
    return gallery::scrollPage({
        gallery::section(QStringLiteral("Control block"), controls),
        gallery::section(QStringLiteral("Account card"),
            gallery::column({ subscriptionCard(record(0, std::nullopt, 0, 0, std::nullopt)),
                subscriptionCard(record(2, 3 * 86400, 40, 100, 12)),
                subscriptionCard(record(2, -30 * 3600, 40, 100, 12)),
                subscriptionCard(record(2, 20 * 86400, 85, 100, 12)),
                subscriptionCard(record(2, 20 * 86400, 95, 100, 12)),
                subscriptionCard(record(2, std::nullopt, 10, 100, std::nullopt)) })),
        gallery::section(QStringLiteral("Quick options"),
            gallery::row({ new OutboundModeCard(dashboardDemo().container, dashboardDemo().controller),
                new TrafficUsageCard(dashboardDemo().container) })),
        gallery::section(QStringLiteral("Switch cards"),
            gallery::row({ new SwitchCard(dashboardDemo().container, dashboardDemo().controller, QuickOption::tun),
                new SwitchCard(dashboardDemo().container, dashboardDemo().controller, QuickOption::systemProxy),
                new IntranetIpCard(dashboardDemo().container) })),
    });
});

const bool registeredSheet = gallery::add(
    QStringLiteral("61-dashboard-sheet"), QStringLiteral("Dashboard: proxies sheet"),
    [] {
        dashboardDemo().reset(1280);
        auto* selector = new ProxySelector(
            dashboardDemo().container, dashboardDemo().controller, dashboardDemo().tester, dashboardDemo().profiles);
        return gallery::scrollPage({ gallery::section(QStringLiteral("Node selection"), selector) });
    },
    [](QWidget* page) {
        dashboardDemo().container.app().viewSize.setValue(QSizeF(page->window()->width(), 800));
        if (auto* selector = page->findChild<ProxySelector*>()) {
            selector->activate();
            gallery::after(0, selector, [selector] {
                if (selector->sheet())
                    selector->sheet()->setMessage(
                        MessageData { QStringLiteral("Node subscription updated successfully"), MessageData::success });
            });
        }
    });

// The whole page: map, shade, sheet and the status row of a running proxy.
DashboardView* dashboardView(bool collapsed)
{
    dashboardDemo().reset(1280);
    AppProviders& app = dashboardDemo().container.app();
    app.init.setValue(true);
    app.coreStatus.setValue(CoreStatus::connected);
    app.runTime.setValue(qint64(3723000));
    app.traffics.addTraffic(Traffic { qint64(20480), qint64(1258291) });
    app.traffics.addTraffic(Traffic { qint64(12697), qint64(2936012) });
    if (!dashboardDemo().state.packageInfo())
        dashboardDemo().state.setPackageInfo(PackageInfo { QStringLiteral("Karvo"), QStringLiteral("1.4.2") });
    dashboardRunState().sheetCollapsed = collapsed;
    DashboardView::Services services;
    services.ref = &dashboardDemo().container;
    services.controller = &dashboardDemo().controller;
    services.tester = &dashboardDemo().tester;
    services.profiles = &dashboardDemo().profiles;
    services.api = &apiService();
    services.campusCard = [] { return new CampusNetworkWidget(nullptr, &dashboardDemo().campus); };
    return new DashboardView(services);
}

void fitToWindow(QWidget* page)
{
    dashboardDemo().container.app().viewSize.setValue(QSizeF(page->window()->width(), page->window()->height()));
}

const bool registeredView = gallery::add(
    QStringLiteral("62-dashboard-view"), QStringLiteral("Dashboard"), [] { return dashboardView(false); }, fitToWindow);

const bool registeredCollapsed = gallery::add(
    QStringLiteral("63-dashboard-collapsed"), QStringLiteral("Dashboard: sheet collapsed"),
    [] { return dashboardView(true); }, fitToWindow);

const bool registeredFeatures = gallery::add(
    QStringLiteral("64-dashboard-features"), QStringLiteral("Dashboard: features sheet"),
    [] { return dashboardView(false); },
    [](QWidget* page) {
        fitToWindow(page);
        if (auto* view = qobject_cast<DashboardView*>(page))
            runDetached(view->showFeatures(), QStringLiteral("features"));
    });

} // namespace
