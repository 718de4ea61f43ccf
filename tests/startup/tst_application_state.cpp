#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include "await_task.h"
#include "common/clock.h"
#include "common/error.h"
#include "common/print.h"
#include "startup/application_state.h"
#include "test_main.h"

using namespace karvo;
using namespace karvo::test;
using namespace Qt::StringLiterals;

namespace {
constexpr qint64 minute = 60 * 1000;
constexpr qint64 period = ApplicationState::autoUpdateIntervalMs;
} // namespace

// Opens when told; a hook awaiting it stays suspended until then.
class Gate : public QObject
{
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

class TestApplicationState : public QObject
{
    Q_OBJECT

private:
    ManualClock _clock;
    QStringList _calls;
    QList<qint64> _updateStarts;
    Gate _gate;
    Gate _updateDone;

    // Hooks that record what they were asked; `updateTakesMs` makes each profile update last
    // that long on the manual clock.
    ApplicationState::Hooks recordingHooks(qint64 updateTakesMs = 0)
    {
        ApplicationState::Hooks hooks;
        hooks.hasContext = [] { return true; };
        hooks.attach = [this]() -> QCoro::Task<> {
            _calls << u"attach"_s;
            co_return;
        };
        hooks.autoUpdateProfiles = [this, updateTakesMs]() -> QCoro::Task<> {
            _updateStarts << _clock.nowMs();
            if (updateTakesMs > 0) {
                _clock.callLater(updateTakesMs, &_updateDone, [this] { _updateDone.open(); });
                co_await qCoro(&_updateDone, &Gate::opened);
            }
        };
        hooks.initApp = [this]() -> QCoro::Task<> {
            _calls << u"initApp"_s;
            co_return;
        };
        hooks.destroyCore = [this]() -> QCoro::Task<> {
            _calls << u"destroyCore"_s;
            co_return;
        };
        hooks.handleExit = [this]() -> QCoro::Task<> {
            _calls << u"handleExit"_s;
            co_return;
        };
        hooks.exitProcess = [this] { _calls << u"exitProcess"_s; };
        hooks.addCheckIp = [this] { _calls << u"addCheckIp"_s; };
        return hooks;
    }

    qint64 sinceStart(qint64 atMs) const { return atMs - _start; }
    qint64 _start = 0;

private Q_SLOTS:
    void init()
    {
        _calls.clear();
        _updateStarts.clear();
        _start = _clock.nowMs();
    }

    // The first update comes a period after attach, each next one a period after the previous
    // run finished; a run that fails ends the series.
    void updatesFollowTheirRuns()
    {
        ApplicationState state(recordingHooks(5 * minute), _clock);
        awaitTask(state.onFirstFrame());
        QTRY_COMPARE(_calls, (QStringList { u"attach"_s, u"initApp"_s }));
        QVERIFY(state.hasAutoUpdateTimer());

        _clock.advance(period - 1);
        QVERIFY(_updateStarts.isEmpty());
        _clock.advance(1);
        QCOMPARE(_updateStarts.size(), 1);
        QVERIFY(!state.hasAutoUpdateTimer()); // running: nothing armed yet
        _clock.advance(5 * minute);
        QTRY_VERIFY(state.hasAutoUpdateTimer());
        _clock.advance(period);
        QCOMPARE(_updateStarts.size(), 2);
        QCOMPARE(sinceStart(_updateStarts[0]), period);
        QCOMPARE(sinceStart(_updateStarts[1]), period + 5 * minute + period);
        _clock.advance(5 * minute);
        QTRY_VERIFY(state.hasAutoUpdateTimer());
    }

    void failedUpdateIsNotRearmed()
    {
        ApplicationState::Hooks hooks = recordingHooks();
        hooks.autoUpdateProfiles = [this]() -> QCoro::Task<> {
            _updateStarts << _clock.nowMs();
            throw KarvoError(u"update broke"_s);
            co_return;
        };
        ApplicationState state(hooks, _clock);
        awaitTask(state.onFirstFrame());
        _clock.advance(period);
        QCOMPARE(_updateStarts.size(), 1);
        QVERIFY(!state.hasAutoUpdateTimer());
        _clock.advance(3 * period);
        QCOMPARE(_updateStarts.size(), 1);
    }

    void failedAttachStartsNothing()
    {
        ApplicationState::Hooks hooks = recordingHooks();
        hooks.attach = []() -> QCoro::Task<> {
            throw KarvoError(u"attach broke"_s);
            co_return;
        };
        ApplicationState state(hooks, _clock);
        QVERIFY_THROWS_EXCEPTION(KarvoError, awaitTask(state.onFirstFrame()));
        QTest::qWait(10);
        QVERIFY(!state.hasAutoUpdateTimer());
        QVERIFY(!_calls.contains(u"initApp"_s));
    }

    void noContextEndsTheProcess()
    {
        ApplicationState::Hooks hooks = recordingHooks();
        hooks.hasContext = [] { return false; };
        ApplicationState state(hooks, _clock);
        awaitTask(state.onFirstFrame());
        QCOMPARE(_calls, (QStringList { u"exitProcess"_s }));
    }

    void failingServiceInitIsOnlyLogged()
    {
        auto lines = std::make_shared<QString>();
        commonPrint().setAppLogSink([lines](const QString& line, LogLevel) { *lines += line + u'\n'; });
        ApplicationState::Hooks hooks = recordingHooks();
        hooks.initApp = []() -> QCoro::Task<> {
            throw KarvoError(u"no host"_s);
            co_return;
        };
        ApplicationState state(hooks, _clock);
        awaitTask(state.onFirstFrame());
        const bool logged = QTest::qWaitFor([&] { return lines->contains(u"异步初始化服务失败: no host"_s); });
        commonPrint().setAppLogSink({});
        QVERIFY2(logged, qPrintable(*lines));
        QVERIFY(state.hasAutoUpdateTimer());
    }

    // Each report counts an IP check, except one where a VPN interface came or went.
    void connectivityCountsChecks_data()
    {
        QTest::addColumn<QList<QStringList>>("reports");
        QTest::addColumn<int>("checks");
        QTest::addColumn<bool>("lastHasVpn");

        const QStringList wifi { u"wifi"_s };
        const QStringList wifiVpn { u"wifi"_s, u"vpn"_s };
        QTest::newRow("two reports without vpn") << QList<QStringList> { wifi, wifi } << 2 << false;
        QTest::newRow("vpn appears") << QList<QStringList> { wifi, wifiVpn } << 1 << true;
        QTest::newRow("vpn goes") << QList<QStringList> { wifiVpn, wifi } << 0 << false;
        QTest::newRow("vpn stays") << QList<QStringList> { wifiVpn, wifiVpn, wifiVpn } << 2 << true;
    }

    void connectivityCountsChecks()
    {
        QFETCH(QList<QStringList>, reports);
        QFETCH(int, checks);
        QFETCH(bool, lastHasVpn);
        ApplicationState state(recordingHooks(), _clock);
        for (const QStringList& kinds : reports)
            state.onConnectivityChanged(kinds);
        QCOMPARE(_calls.count(u"addCheckIp"_s), checks);
        QCOMPARE(state.lastHasVpn(), lastHasVpn);
    }

    // The timer goes, then the core, then the exit; a second request changes nothing.
    void disposeInOrder()
    {
        ApplicationState state(recordingHooks(), _clock);
        awaitTask(state.onFirstFrame());
        _calls.clear();
        awaitTask(state.dispose());
        QCOMPARE(_calls, (QStringList { u"destroyCore"_s, u"handleExit"_s }));
        QVERIFY(!state.hasAutoUpdateTimer());
        awaitTask(state.dispose());
        QCOMPARE(_calls.size(), 2);
        _clock.advance(2 * period);
        QVERIFY(_updateStarts.isEmpty());
    }

    // A core that never finishes stopping (its server was never bound) cannot keep the
    // process alive.
    void hangingTearDownStillEnds()
    {
        ApplicationState::Hooks hooks = recordingHooks();
        hooks.destroyCore = [this]() -> QCoro::Task<> { co_await qCoro(&_gate, &Gate::opened); };
        ApplicationState state(hooks, _clock);
        QCoro::Task<> pending = state.dispose(); // stays suspended in the core's stop
        _clock.advance(ApplicationState::exitWatchdogMs - 1);
        QVERIFY(!_calls.contains(u"exitProcess"_s));
        _clock.advance(1);
        QCOMPARE(_calls, (QStringList { u"exitProcess"_s }));
        // The stop ends after all: the tear-down runs to its end instead of waiting forever.
        _gate.open();
        QTRY_VERIFY(pending.isReady());
    }
};

KARVO_TEST_MAIN(TestApplicationState)
#include "tst_application_state.moc"
