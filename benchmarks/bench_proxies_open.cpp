// Opening a group of 5,000 proxies in the proxies tab view, offscreen: the groups arrive, the
// tabs and the current grid are built, laid out and painted once (a grab of the whole view).
//
//   QT_QPA_PLATFORM=offscreen karvo_bench_proxies [--benchmark_filter=...]
//
// After the runs it prints the mean time to the first painted frame and exits with 1 when it
// is over the target.

#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include "common/debouncer.h"
#include "controller/app_controller.h"
#include "controller/delay_tester.h"
#include "controller/global_state.h"
#include "core/core_controller.h"
#include "fake_core.h"
#include "providers/provider_container.h"
#include "ui/theme/theme.h"
#include "ui/views/proxies/proxies_tab_view.h"

using namespace karvo;

namespace {

constexpr int proxyCount = 5000;
constexpr double targetMs = 200.0;
double lastMeanMs = 0;

QList<Group> bigGroups()
{
    Group big;
    big.name = QStringLiteral("Proxy");
    for (int i = 0; i < proxyCount; ++i) {
        static const char* const regions[] = { "香港", "Japan", "Singapore", "US West", "Deutschland" };
        big.all.append(Proxy { QString::fromUtf8(regions[i % 5]) + QStringLiteral(" %1 | IEPL").arg(i / 5),
            QStringLiteral("Shadowsocks"), std::nullopt });
    }
    Group small;
    small.name = QStringLiteral("Auto");
    small.type = GroupType::URLTest;
    small.all = big.all.mid(0, 50);
    return { big, small };
}

struct Rig
{
    FakeCore fake;
    CoreController core { fake };
    GlobalState state;
    ProviderContainer container;
    Debouncer debouncer;
    AppController controller { core, state, debouncer };
    DelayTester tester { controller, [](QString url, QString name) -> QCoro::Task<Delay> {
                            co_return Delay { name, url, 100 };
                        } };

    Rig() { controller.bind(container); }
};

void BM_OpenBigGroup(benchmark::State& state)
{
    const QList<Group> groups = bigGroups();
    double totalMs = 0;
    for (auto _ : state) {
        Rig rig;
        QElapsedTimer clock;
        clock.start();
        ProxiesTabView view(rig.container, rig.controller, rig.tester);
        view.resize(1280, 800);
        rig.container.app().groups.setValue(groups);
        view.show();
        const QPixmap frame = view.grab();
        benchmark::DoNotOptimize(frame);
        totalMs += double(clock.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        view.hide();
        state.ResumeTiming();
    }
    lastMeanMs = totalMs / double(state.iterations());
}
BENCHMARK(BM_OpenBigGroup)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    theme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("open 5,000 proxies: %.1f ms to the first frame (target %.0f ms)\n", lastMeanMs, targetMs);
    return lastMeanMs <= targetMs ? 0 : 1;
}
