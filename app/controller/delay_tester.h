#pragma once

// Latency tests of proxies through the core. A run tests a list of proxies in consecutive
// batches of at most `maxInFlight`, each batch all at once, and stores every result in the
// delay store as it arrives: 0 the moment a proxy's own test starts, then the measured value,
// or -1 ("Timeout") when the core gave no usable answer. Every started test ends with a value,
// so no card is left spinning; when the run is over the sort counter is bumped once.

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/core_records.h"
#include "models/core_data.h"

namespace karvo {

class AppController;

class DelayTester : public QObject
{
    Q_OBJECT

public:
    // At most this many tests are waiting on the core at any time, per run.
    static constexpr qsizetype maxInFlight = 100;

    // Asks the core for one latency: (test URL, proxy name) to its answer; may throw.
    using Probe = std::function<QCoro::Task<Delay>(QString url, QString proxyName)>;

    // The process-wide tester over the process-wide controller and core.
    static DelayTester& instance();

    // Without a probe the controller's core answers.
    explicit DelayTester(AppController& controller, Probe probe = {}, QObject* parent = nullptr);

    // Tests each distinct name once, batch after batch; completes when every test has ended.
    // Never throws; bumps the sort counter at the end, also for an empty list.
    QCoro::Task<> delayTest(QList<Proxy> proxies, std::optional<QString> testUrl = std::nullopt);
    // Tests one proxy (a group entry: the proxy it really uses); leaves the sort counter alone.
    QCoro::Task<> proxyDelayTest(Proxy proxy, std::optional<QString> testUrl = std::nullopt);

    // Tests of any run waiting on the core now.
    int inFlight() const { return _inFlight; }
    // Whether a run (not a single proxy's test) is going.
    bool isRunning() const { return _runs > 0; }

Q_SIGNALS:
    void runningChanged(bool running);

private:
    // Failures of a run, logged once at its end rather than one line per proxy.
    struct Failures
    {
        int count = 0;
        QString first;
    };

    QCoro::Task<> testOne(QString proxyName, std::optional<QString> testUrl, Failures* failures);
    static void logFailures(const Failures& failures, qsizetype tests);
    void setRuns(int runs);

    AppController& _controller;
    Probe _probe;
    int _inFlight = 0;
    int _runs = 0;
};

// The process-wide tester's operations, under the names the views use.
QCoro::Task<> delayTest(QList<Proxy> proxies, std::optional<QString> testUrl = std::nullopt);
QCoro::Task<> proxyDelayTest(Proxy proxy, std::optional<QString> testUrl = std::nullopt);

} // namespace karvo
