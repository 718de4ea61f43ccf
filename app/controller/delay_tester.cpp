#include "controller/delay_tester.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QSet>

#include "common/collection_ext.h"
#include "common/error.h"
#include "common/guard.h"
#include "common/print.h"
#include "common/process_services.h"
#include "common/string_ext.h"
#include "controller/app_controller.h"
#include "core/core_controller.h"
#include "pipeline/task_library.h"

namespace karvo {

namespace {
// What a finished test leaves in the store: never 0, which would read as "still running".
int finishedValue(const std::optional<int>& answered)
{
    if (!answered || *answered < 0)
        return -1;
    return std::max(1, *answered);
}
} // namespace

DelayTester& DelayTester::instance()
{
    static DelayTester* const tester = ProcessServices::keep(std::make_unique<DelayTester>(appController()));
    return *tester;
}

DelayTester::DelayTester(AppController& controller, Probe probe, QObject* parent)
    : QObject(parent)
    , _controller(controller)
    , _probe(std::move(probe))
{
    if (!_probe) {
        CoreController* core = &controller.core();
        _probe
            = [core](QString url, QString proxyName) { return core->getDelay(std::move(url), std::move(proxyName)); };
    }
}

QCoro::Task<> DelayTester::delayTest(QList<Proxy> proxies, std::optional<QString> testUrl)
{
    QStringList names;
    QSet<QString> seen;
    for (const Proxy& proxy : std::as_const(proxies)) {
        if (!seen.contains(proxy.name)) {
            seen.insert(proxy.name);
            names.append(proxy.name);
        }
    }

    const auto self = guard(this);
    Failures failures;
    setRuns(_runs + 1);
    for (const QStringList& chunk : batch(names, maxInFlight)) {
        // All tests of a batch start now; the next batch waits until every one has ended.
        std::vector<QCoro::Task<>> running;
        running.reserve(size_t(chunk.size()));
        for (const QString& name : chunk)
            running.push_back(testOne(name, testUrl, &failures));
        for (QCoro::Task<>& task : running)
            co_await std::move(task);
        if (!self)
            co_return;
    }
    logFailures(failures, names.size());
    _controller.addSortNum();
    setRuns(_runs - 1);
}

QCoro::Task<> DelayTester::proxyDelayTest(Proxy proxy, std::optional<QString> testUrl)
{
    Failures failures;
    co_await testOne(proxy.name, std::move(testUrl), &failures);
    logFailures(failures, 1);
}

void DelayTester::logFailures(const Failures& failures, qsizetype tests)
{
    if (failures.count == 0)
        return;
    commonPrint().log(
        QStringLiteral("delay test: %1 of %2 failed, first: %3").arg(failures.count).arg(tests).arg(failures.first),
        LogLevel::warning);
}

QCoro::Task<> DelayTester::testOne(QString proxyName, std::optional<QString> testUrl, Failures* failures)
{
    const std::optional<Profile> profile = _controller.currentProfile();
    const SelectedProxyState state = computeRealSelectedProxyState(
        proxyName, _controller.groups(), profile ? profile->selectedMap : QMap<QString, QString>());
    const QString url = takeFirstValid(state.testUrl, { _controller.getRealTestUrl(testUrl) });
    if (state.proxyName.isEmpty())
        co_return;
    const QString name = state.proxyName;

    _controller.setDelay(Delay { name, url, 0 });
    const auto self = guard(this);
    ++_inFlight;
    std::optional<int> answered;
    try {
        // The answer is kept under the name and URL asked for, so whatever the core echoes,
        // the proxy that shows a spinner is the one that gets the result.
        const Delay reply = co_await _probe(url, name);
        answered = reply.value;
    } catch (...) {
        if (failures->count++ == 0)
            failures->first = name + QStringLiteral(": ") + errorText(std::current_exception());
    }
    if (!self)
        co_return;
    --_inFlight;
    _controller.setDelay(Delay { name, url, finishedValue(answered) });
}

void DelayTester::setRuns(int runs)
{
    const bool was = isRunning();
    _runs = runs;
    if (was != isRunning())
        Q_EMIT runningChanged(isRunning());
}

QCoro::Task<> delayTest(QList<Proxy> proxies, std::optional<QString> testUrl)
{
    return DelayTester::instance().delayTest(std::move(proxies), std::move(testUrl));
}

QCoro::Task<> proxyDelayTest(Proxy proxy, std::optional<QString> testUrl)
{
    return DelayTester::instance().proxyDelayTest(std::move(proxy), std::move(testUrl));
}

} // namespace karvo

#include "moc_delay_tester.cpp"
