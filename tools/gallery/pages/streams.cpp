// The connections, requests and logs pages over demo data of their own: a core that holds a
// few dozen connections (and lets them be closed), a request list and a log list with every
// level, plus the detail sheet and dialog.

#include <QListView>
#include <QTimer>

#include "common/debouncer.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/global_state.h"
#include "core/core_controller.h"
#include "core/core_interface.h"
#include "core/core_messages.h"
#include "gallery_fakes.h"
#include "gallery_registry.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/views/connections/connections_view.h"
#include "ui/views/logs/log_detail_dialog.h"
#include "ui/views/logs/logs_view.h"
#include "ui/views/requests/requests_view.h"
#include "ui/views/stream/stream_list.h"
#include "ui/views/stream/stream_list_model.h"
#include "ui/views/stream/tracker_info_detail_view.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/picker.h"
#include "ui/widgets/sheets.h"

using namespace karvo;

namespace {

Json demoConnection(int i, qint64 nowMs)
{
    static const char* const hosts[] = { "www.google.com", "api.github.com", "i.ytimg.com", "", "update.microsoft.com",
        "www.baidu.com", "cdn.jsdelivr.net", "mtalk.google.com" };
    static const char* const processes[] = { "firefox", "git-remote-https", "", "Telegram", "curl", "zoom" };
    static const QStringList chains[]
        = { { QStringLiteral("DIRECT") }, { QStringLiteral("🇭🇰 香港 01 | IEPL"), QStringLiteral("🚀 节点选择") },
              { QStringLiteral("🇯🇵 日本 02"), QStringLiteral("♻️ 自动选择"), QStringLiteral("🚀 节点选择") },
              { QStringLiteral("REJECT") } };
    const QStringList& chain = chains[i % 4];
    Json chainJson = Json::array();
    for (const QString& name : chain)
        chainJson.push_back(name.toStdString());
    const char* host = hosts[i % 8];
    return { { "id", "demo-" + std::to_string(i) }, { "upload", (i * 7919) % 900000 },
        { "download", (i * 104729) % 90000000 },
        { "start",
            QDateTime::fromMSecsSinceEpoch(nowMs - qint64(i) * 47'000).toUTC().toString(Qt::ISODate).toStdString() },
        { "chains", chainJson }, { "rule", i % 3 ? "DomainSuffix" : "Match" },
        { "rulePayload", i % 3 ? "google.com" : "" },
        { "metadata",
            { { "network", i % 5 ? "tcp" : "udp" }, { "host", host },
                { "destinationIP", *host && i % 2 ? "" : "142.250." + std::to_string(i % 250) + ".14" },
                { "destinationPort", i % 5 ? "443" : "53" }, { "sourceIP", "192.168.1.23" },
                { "sourcePort", std::to_string(50000 + i * 13) }, { "process", processes[i % 6] },
                { "uid", i % 6 == 1 ? 501 : 0 }, { "dnsMode", "fake-ip" },
                { "destinationGeoIP", Json::array({ "US" }) }, { "destinationIPASN", "AS15169 Google LLC" } } } };
}

// A core that holds demo connections and forgets the ones it is told to close.
class DemoCore final : public CoreHandlerInterface
{
public:
    Json connections = Json::array();

    void fill(int count)
    {
        connections = Json::array();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int i = 0; i < count; ++i)
            connections.push_back(demoConnection(i, now));
    }

    bool isCompleted() const override { return true; }
    QCoro::Task<QString> preload() override { co_return QString(); }
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<bool> shutdown(bool) override { co_return true; }
    QCoro::Task<bool> destroy() override { co_return true; }
    QCoro::Task<bool> waitForConnection(std::chrono::milliseconds) override { co_return true; }
    QCoro::Task<std::optional<ActionResult>> invoke(
        ActionMethod method, Json data, std::optional<std::chrono::milliseconds>) override
    {
        ActionResult result;
        result.method = method;
        if (method == ActionMethod::getConnections) {
            result.data = Json({ { "connections", connections } }).dump();
        } else if (method == ActionMethod::closeConnections) {
            connections = Json::array();
            result.data = true;
        } else if (method == ActionMethod::closeConnection) {
            const std::string id = data.is_string() ? data.get<std::string>() : std::string();
            for (auto it = connections.begin(); it != connections.end(); ++it) {
                if (it->value("id", std::string()) == id) {
                    connections.erase(it);
                    break;
                }
            }
            result.data = true;
        } else {
            result.data = "";
        }
        co_return result;
    }
};

struct StreamsDemo : gallery::DemoApp<DemoCore>
{
    Picker picker { [](Picker::Mode, QString, QString) -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    } };

    StreamsDemo() { installSheetPresenter(); }

    void fillRequests()
    {
        container.app().requests.clear();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int i = 0; i < 40; ++i)
            container.app().requests.addRequest(json::fromJson<TrackerInfo>(demoConnection(i, now)));
    }

    void fillLogs()
    {
        container.app().logs.clear();
        const QList<Log> lines {
            { LogLevel::info,
                QStringLiteral("[TCP] 192.168.1.23:50213 --> www.google.com:443 match "
                               "DomainSuffix(google.com) using 🚀 节点选择[🇭🇰 香港 01 | IEPL]"),
                QStringLiteral("2025-01-31 08:15:02") },
            { LogLevel::debug, QStringLiteral("[DNS] resolve api.github.com from https://1.1.1.1/dns-query"),
                QStringLiteral("2025-01-31 08:15:03") },
            { LogLevel::warning,
                QStringLiteral("[TCP] dial 🇯🇵 日本 02 (match Match/) 192.168.1.23:50342 --> 142.250.80.14:443 "
                               "error: context deadline exceeded"),
                QStringLiteral("2025-01-31 08:15:04") },
            { LogLevel::error,
                QStringLiteral("[UDP] dial DIRECT 192.168.1.23:53 --> [2001:4860:4860::8888]:53 error: connect: "
                               "network is unreachable"),
                QStringLiteral("2025-01-31 08:15:05") },
            { LogLevel::info, QStringLiteral("[APP] 订阅更新成功：机场订阅（剩余 123.4 GB）"),
                QStringLiteral("2025-01-31 08:15:06") },
            { LogLevel::silent, QStringLiteral("Start initial configuration in progress"),
                QStringLiteral("2025-01-31 08:15:07") },
            { LogLevel::info,
                QStringLiteral(
                    "[TCP] 192.168.1.23:50377 --> mtalk.google.com:5228 match GeoSite(google) using "
                    "🚀 节点选择[♻️ 自动选择] and a long tail so that the line wraps over more than one "
                    "row in a narrow window: "
                    "aHR0cHM6Ly9leGFtcGxlLmNvbS9zb21lL3ZlcnkvbG9uZy9wYXRoP3dpdGg9cXVlcnk="),
                QStringLiteral("2025-01-31 08:15:08") },
        };
        for (int i = 0; i < 3; ++i) {
            for (const Log& log : lines)
                container.app().logs.addLog(log);
        }
    }
};

StreamsDemo& streamsDemo()
{
    static StreamsDemo* instance = new StreamsDemo;
    return *instance;
}

template <typename View> void openFirstRow(QWidget* page)
{
    if (auto* view = qobject_cast<View*>(page))
        Q_EMIT view->list()->activated(0);
}

const bool registeredConnections = gallery::add(QStringLiteral("70-connections"), QStringLiteral("Connections"), [] {
    streamsDemo().stub.fill(36);
    return new ConnectionsView(streamsDemo().core);
});

const bool registeredConnectionsEmpty
    = gallery::add(QStringLiteral("71-connections-empty"), QStringLiteral("Connections: none"), [] {
          streamsDemo().stub.fill(0);
          return new ConnectionsView(streamsDemo().core);
      });

const bool registeredConnectionDetail = gallery::add(
    QStringLiteral("72-connection-detail"), QStringLiteral("Connections: detail"),
    [] {
        streamsDemo().stub.fill(36);
        return new ConnectionsView(streamsDemo().core);
    },
    [](QWidget* page) { openFirstRow<ConnectionsView>(page); });

// The newest connection with long values: a host name, a process path as the rule's payload and
// an IPv6 remote address, each wider than the sheet.
const bool registeredConnectionDetailLong = gallery::add(
    QStringLiteral("72-connection-detail-long"), QStringLiteral("Connections: detail, long values"),
    [] {
        DemoCore& core = streamsDemo().stub;
        core.fill(36);
        Json& newest = core.connections[0];
        newest["rule"] = "ProcessPath";
        newest["rulePayload"] = "/Applications/Example Browser.app/Contents/Frameworks/Helpers/renderer_helper";
        newest["metadata"]["host"] = "static-assets.eu-west-3.cloudfront-edge.example-delivery.net";
        newest["metadata"]["process"] = "renderer_helper";
        newest["metadata"]["remoteDestination"] = "[2001:db8:85a3:8d3:1319:8a2e:370:7348]:443";
        return new ConnectionsView(streamsDemo().core);
    },
    [](QWidget* page) { openFirstRow<ConnectionsView>(page); },
    // The rows come with the first poll's reply.
    [](QWidget* page) {
        auto* view = qobject_cast<ConnectionsView*>(page);
        return view && view->model()->rowCount() > 0;
    });

const bool registeredConnectionsFiltered = gallery::add(
    QStringLiteral("73-connections-filtered"), QStringLiteral("Connections: keyword"),
    [] {
        streamsDemo().stub.fill(36);
        return new ConnectionsView(streamsDemo().core);
    },
    [](QWidget* page) {
        if (auto* view = qobject_cast<ConnectionsView*>(page))
            view->scaffold()->addKeyword(QStringLiteral("🚀 节点选择"));
    });

const bool registeredRequests = gallery::add(QStringLiteral("74-requests"), QStringLiteral("Requests"), [] {
    streamsDemo().fillRequests();
    return new RequestsView(streamsDemo().container.app().requests, Clock::system());
});

const bool registeredRequestsEmpty
    = gallery::add(QStringLiteral("75-requests-empty"), QStringLiteral("Requests: none"), [] {
          streamsDemo().container.app().requests.clear();
          return new RequestsView(streamsDemo().container.app().requests, Clock::system());
      });

const bool registeredLogs = gallery::add(QStringLiteral("76-logs"), QStringLiteral("Logs"), [] {
    streamsDemo().fillLogs();
    return new LogsView(
        streamsDemo().container.app().logs, streamsDemo().controller, streamsDemo().picker, Clock::system());
});

const bool registeredLogDetail = gallery::add(
    QStringLiteral("77-log-detail"), QStringLiteral("Logs: detail"),
    [] {
        streamsDemo().fillLogs();
        return new LogsView(
            streamsDemo().container.app().logs, streamsDemo().controller, streamsDemo().picker, Clock::system());
    },
    [](QWidget* page) { openFirstRow<LogsView>(page); });

const bool registeredLogsEmpty = gallery::add(QStringLiteral("78-logs-empty"), QStringLiteral("Logs: none"), [] {
    streamsDemo().container.app().logs.clear();
    return new LogsView(
        streamsDemo().container.app().logs, streamsDemo().controller, streamsDemo().picker, Clock::system());
});

} // namespace
