// The connections and log pages under load, offscreen: 10,000 connections whose figures change
// every second (and a hundred of which are replaced each time) polled once a second, while
// 1,000 log lines a second arrive. A 50 ms timer measures how late the event loop serves it.
//
//   QT_QPA_PLATFORM=offscreen karvo_bench_streams [seconds, default 15]
//
// Prints the worst and the 99th-percentile lag and exits with 1 when the worst is 100 ms or
// more.

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <QTimer>

#include "common/debouncer.h"
#include "common/json.h"
#include "controller/app_controller.h"
#include "controller/global_state.h"
#include "core/core_controller.h"
#include "fake_core.h"
#include "providers/provider_container.h"
#include "ui/theme/theme.h"
#include "ui/views/connections/connections_view.h"
#include "ui/views/logs/logs_view.h"
#include "ui/widgets/picker.h"

using namespace karvo;

namespace {

constexpr int connectionCount = 10'000;
constexpr int churn = 100;
constexpr int linesPerSecond = 1000;
constexpr int tickMs = 50;
constexpr double targetMs = 100.0;

// The core's reply text: connections [first, first + count), their figures scaled by `round`.
std::string connectionsReply(int first, int round)
{
    Json list = Json::array();
    static const char* const chains[][2] = { { "DIRECT", "" }, { "HK 01", "Proxy" }, { "JP 03", "Auto" } };
    for (int i = first; i < first + connectionCount; ++i) {
        const auto* chain = chains[i % 3];
        Json c = Json::array({ chain[0] });
        if (*chain[1])
            c.push_back(chain[1]);
        list.push_back({ { "id", "conn-" + std::to_string(i) }, { "upload", (i % 97) * 1024 * round },
            { "download", (i % 89) * 4096 * round }, { "start", "2025-01-31T08:15:02Z" }, { "chains", c },
            { "rule", "DomainSuffix" }, { "rulePayload", "example.com" },
            { "metadata",
                { { "network", i % 5 ? "tcp" : "udp" }, { "host", "host" + std::to_string(i % 700) + ".example.com" },
                    { "destinationIP", "93.184." + std::to_string(i % 250) + ".34" }, { "destinationPort", "443" },
                    { "sourceIP", "192.168.1.5" }, { "sourcePort", std::to_string(40000 + i % 20000) },
                    { "process", i % 4 ? "firefox" : "" }, { "uid", 0 } } } });
    }
    return Json({ { "connections", list } }).dump();
}

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    theme();
    const int seconds = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 15;

    // Two replies that take turns: every poll changes all figures and replaces `churn` rows.
    const std::string replies[2] = { connectionsReply(0, 1), connectionsReply(churn, 2) };
    FakeCore fake;
    int polls = 0;
    fake.answers[ActionMethod::getConnections] = [&](const Json&) { return Json(replies[polls++ % 2]); };
    CoreController core(fake);
    GlobalState state;
    ProviderContainer container;
    Debouncer debouncer;
    AppController controller(core, state, debouncer);
    controller.bind(container);
    container.app().logs.overrideInitial(FixedList<Log>(1000));
    Picker picker(
        [](Picker::Mode, QString, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });

    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* connections = new ConnectionsView(core);
    auto* logs = new LogsView(container.app().logs, controller, picker, Clock::system());
    row->addWidget(connections, 1);
    row->addWidget(logs, 1);
    window.resize(1600, 900);
    window.show();

    // 1,000 lines a second, ten every 10 ms, many with addresses to mask.
    int lineNumber = 0;
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        for (int i = 0; i < linesPerSecond / 100; ++i, ++lineNumber) {
            const LogLevel level = lineNumber % 10 == 0 ? LogLevel::warning : LogLevel::info;
            container.app().logs.addLog(Log { level,
                QStringLiteral("[TCP] 192.168.1.5:%1 --> 93.184.%2.34:443 match DomainSuffix(example.com) using "
                               "Proxy[HK 01] #%3")
                    .arg(40000 + lineNumber % 20000)
                    .arg(lineNumber % 250)
                    .arg(lineNumber),
                logDateTime() });
        }
    });
    feed.start(10);

    QList<double> lags;
    QList<std::pair<double, qint64>> worstTicks; // lag, when (ms since the start)
    QElapsedTimer sinceStart;
    sinceStart.start();
    QElapsedTimer sinceTick;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double lag = std::max(0.0, double(sinceTick.nsecsElapsed()) / 1e6 - tickMs);
        lags.append(lag);
        worstTicks.append({ lag, sinceStart.elapsed() });
        sinceTick.restart();
    });
    // The first second builds the pages: measured from the first poll on.
    QTimer::singleShot(1000, [&] {
        sinceTick.start();
        probe.start(tickMs);
    });
    QTimer::singleShot(1000 + seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();

    std::sort(lags.begin(), lags.end());
    std::sort(worstTicks.begin(), worstTicks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (qsizetype i = 0; i < std::min<qsizetype>(5, worstTicks.size()); ++i)
        std::printf(
            "  late by %.1f ms at %lld ms\n", worstTicks[i].first, static_cast<long long>(worstTicks[i].second));
    const double worst = lags.isEmpty() ? 0 : lags.last();
    const double p99 = lags.isEmpty() ? 0 : lags.at(qsizetype(double(lags.size() - 1) * 0.99));
    const double median = lags.isEmpty() ? 0 : lags.at(lags.size() / 2);
    std::printf("connections: %d rows, %d polls in %d s; log lines: %d (%d kept)\n", connectionCount, polls, seconds,
        lineNumber, int(container.app().logs.value().size()));
    std::printf(
        "event-loop lag over %lld ticks of %d ms: worst %.1f ms, p99 %.1f ms, median %.1f ms (target %.0f ms)\n",
        static_cast<long long>(lags.size()), tickMs, worst, p99, median, targetMs);
    return worst < targetMs ? 0 : 1;
}
