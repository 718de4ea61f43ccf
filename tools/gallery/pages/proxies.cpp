// The proxies tab view with its cards in every latency state, and its "more" sheet, over a
// demo state of its own (no core: a latency test answers at once).

#include <QTimer>

#include "common/debouncer.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/delay_tester.h"
#include "controller/global_state.h"
#include "core/core_controller.h"
#include "core/core_interface.h"
#include "gallery_fakes.h"
#include "gallery_registry.h"
#include "providers/provider_container.h"
#include "ui/views/proxies/proxies_tab_view.h"

using namespace karvo;

namespace {

// A core that is never there: the demo answers latency tests itself.
struct ProxiesDemo : gallery::DemoApp<gallery::AbsentCore>
{
    DelayTester tester { controller, [](QString url, QString name) -> QCoro::Task<Delay> {
                            co_return Delay { name, url, 40 + int(qHash(name) % 900) };
                        } };

    void reset(double width)
    {
        Proxy entry { QStringLiteral("♻️ 自动选择"), QStringLiteral("URLTest"),
            QStringLiteral("🇯🇵 日本 02 | IEPL") };
        QList<Proxy> nodes;
        const char* const places[]
            = { "🇭🇰 香港", "🇯🇵 日本", "🇸🇬 新加坡", "🇺🇸 美国 West Coast Premium", "🇩🇪 Deutschland" };
        const char* const kinds[] = { "Shadowsocks", "Vmess", "Trojan", "Hysteria2", "Vless" };
        for (int i = 0; i < 60; ++i)
            nodes << Proxy { QString::fromUtf8(places[i % 5])
                    + QStringLiteral(" %1 | IEPL").arg(i / 5 + 1, 2, 10, QLatin1Char('0')),
                QString::fromUtf8(kinds[i % 5]), std::nullopt };

        Group select;
        select.name = QStringLiteral("🚀 节点选择");
        select.all = QList<Proxy> { entry, Proxy { QStringLiteral("DIRECT"), QStringLiteral("Direct"), {} } } + nodes;
        Group automatic;
        automatic.name = entry.name;
        automatic.type = GroupType::URLTest;
        automatic.now = QStringLiteral("🇯🇵 日本 02 | IEPL");
        automatic.all = nodes.mid(0, 20);
        QList<Group> groups { select, automatic };
        for (const char* name :
            { "🎬 Netflix", "📺 YouTube", "🍎 Apple", "Ⓜ️ Microsoft", "📲 Telegram", "🐟 漏网之鱼" }) {
            Group other;
            other.name = QString::fromUtf8(name);
            other.all = nodes.mid(0, 12);
            groups << other;
        }

        Profile profile;
        profile.id = 1;
        profile.label = QStringLiteral("demo");
        profile.currentGroupName = select.name;
        profile.selectedMap = { { select.name, nodes[1].name }, { automatic.name, automatic.now.value() } };
        container.database().profiles().setValue({ profile });
        container.settings().currentProfileId.setValue(1);
        container.app().viewSize.setValue(QSizeF(width, 800));
        container.app().groups.setValue(groups);

        // Every latency state: never tested, running, fast, slow, failed.
        QMap<QString, std::optional<int>> delays;
        for (int i = 0; i < nodes.size(); ++i) {
            switch (i % 6) {
            case 0:
                delays.insert(nodes[i].name, 40 + i * 7);
                break;
            case 1:
                delays.insert(nodes[i].name, 180 + i);
                break;
            case 2:
                delays.insert(nodes[i].name, 0);
                break;
            case 3:
                delays.insert(nodes[i].name, 650 + i * 3);
                break;
            case 4:
                delays.insert(nodes[i].name, -1);
                break;
            default:
                break;
            }
        }
        container.app().delayDataSource.setValue({ { container.settings().appSetting.value().testUrl, delays } });
    }
};

ProxiesDemo& proxiesDemo()
{
    static ProxiesDemo* instance = new ProxiesDemo;
    return *instance;
}

QWidget* buildView()
{
    return new ProxiesTabView(proxiesDemo().container, proxiesDemo().controller, proxiesDemo().tester);
}

const bool proxiesRegistered = gallery::add(
    QStringLiteral("40-proxies"), QStringLiteral("Proxies"),
    [] {
        proxiesDemo().reset(1280);
        return buildView();
    },
    [](QWidget* page) { proxiesDemo().container.app().viewSize.setValue(QSizeF(page->window()->width(), 800)); });

const bool registeredMore = gallery::add(
    QStringLiteral("41-proxies-more"), QStringLiteral("Proxies: group sheet"),
    [] {
        proxiesDemo().reset(1280);
        return buildView();
    },
    [](QWidget* page) {
        if (auto* view = qobject_cast<ProxiesTabView*>(page))
            runDetached(view->showMoreMenu(), QStringLiteral("more"));
    });

} // namespace
