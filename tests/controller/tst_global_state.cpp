#include <QTest>

#include "await_task.h"
#include "common/clock.h"
#include "common/error.h"
#include "common/json.h"
#include "controller/global_state.h"
#include "fake_messages.h"
#include "l10n/app_localizations.h"
#include "pipeline/script_engine.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;

class TestGlobalState : public QObject
{
    Q_OBJECT

private:
    GlobalState _scriptState;

    static GlobalState::UpdateTask counting(int& runs)
    {
        return [&runs]() -> QCoro::Task<> {
            ++runs;
            co_return;
        };
    }

private Q_SLOTS:
    void initTestCase() { AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt }); }

    void updateLoopRerunsOneSecondAfterEachRun()
    {
        ManualClock clock;
        GlobalState state(clock);
        int runs = 0;
        QList<GlobalState::UpdateTask> tasks { counting(runs) };
        awaitTask(state.startUpdateTasks(tasks));
        QCOMPARE(runs, 1);
        QVERIFY(state.isUpdateTimerPending());

        // A second start while the timer is pending starts no second loop.
        awaitTask(state.startUpdateTasks(tasks));
        QCOMPARE(runs, 1);

        clock.advance(999);
        QCOMPARE(runs, 1);
        clock.advance(1);
        QCOMPARE(runs, 2);
        clock.advance(1000);
        QCOMPARE(runs, 3);

        state.stopUpdateTasks();
        QVERIFY(!state.isUpdateTimerPending());
        clock.advance(5000);
        QCOMPARE(runs, 3);
    }

    void emptyTasksArmNoTimer()
    {
        ManualClock clock;
        GlobalState state(clock);
        awaitTask(state.startUpdateTasks());
        QVERIFY(!state.isUpdateTimerPending());
        QCOMPARE(clock.pendingTimers(), size_t(0));
    }

    void stopDuringARunEndsTheLoopAfterIt()
    {
        ManualClock clock;
        GlobalState state(clock);
        int runs = 0;
        QList<GlobalState::UpdateTask> tasks;
        tasks << [&]() -> QCoro::Task<> {
            state.stopUpdateTasks();
            co_return;
        } << counting(runs);
        awaitTask(state.startUpdateTasks(tasks));
        QCOMPARE(runs, 1); // the run finishes its tasks
        QVERIFY(!state.isUpdateTimerPending());
        QVERIFY(!state.isUpdateRunning());
    }

    void failingTaskEndsTheLoop()
    {
        ManualClock clock;
        GlobalState state(clock);
        QList<GlobalState::UpdateTask> tasks { []() -> QCoro::Task<> {
            throw KarvoError(u"no traffic"_s);
            co_return;
        } };
        QVERIFY_THROWS_EXCEPTION(KarvoError, awaitTask(state.startUpdateTasks(tasks)));
        QVERIFY(!state.isUpdateTimerPending());
        QVERIFY(!state.isUpdateRunning());
    }

    // The wall clock set back an hour, or forward, while the proxy runs: it still counts as
    // started, its run time keeps counting from the start, and a second start keeps the first.
    void startSurvivesTheWallClockMoving()
    {
        ManualClock clock;
        GlobalState state(clock);
        QVERIFY(!state.isStart());
        QVERIFY(!state.runTimeMs());
        state.markStarted();
        const std::optional<qint64> startedAt = state.startTime();
        QCOMPARE(startedAt, clock.nowMs());
        clock.advance(15'000);
        clock.moveWall(-3'600'000);
        QVERIFY(state.isStart());
        QCOMPARE(state.runTimeMs(), qint64(15'000));
        clock.moveWall(7'200'000);
        clock.advance(1'000);
        state.markStarted();
        QCOMPARE(state.startTime(), startedAt);
        QCOMPARE(state.runTimeMs(), qint64(16'000));
        state.clearStarted();
        QVERIFY(!state.isStart());
        QVERIFY(!state.runTimeMs());
    }

    void notifierAndMessage()
    {
        GlobalState state;
        auto messages = std::make_shared<FakeMessages>();
        state.setMessages(messages);
        state.showNotifier(QString());
        QVERIFY(messages->notifiers.isEmpty());
        state.showNotifier(u"hello"_s);
        QCOMPARE(messages->notifiers, QStringList { u"hello"_s });
        messages->context = false;
        state.showNotifier(u"nobody sees this"_s);
        QCOMPARE(messages->notifiers.size(), 1);

        messages->answer = false;
        QCOMPARE(awaitTask(state.showMessage(std::nullopt, u"body"_s)), std::optional<bool>(false));
        QCOMPARE(messages->messages, QStringList { u"tip: body"_s });
        QVERIFY_THROWS_EXCEPTION(KarvoError, awaitTask(state.showCommonDialog({})));
    }

    void handleEvaluate_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("result"); // JSON dump, or the error's beginning
        QTest::addColumn<bool>("fails");

        QTest::newRow("changes the configuration")
            << u"function main(c) { c.mode = 'global'; return c; }"_s
            << u"{\"mode\":\"global\",\"proxies\":[1,2.5],\"proxy-providers\":{}}"_s << false;
        QTest::newRow("answers nothing") << u"function main(c) { }"_s
                                         << u"{\"mode\":\"rule\",\"proxies\":[1,2.5],\"proxy-providers\":{}}"_s
                                         << false;
        QTest::newRow("sees empty proxy-providers")
            << u"function main(c) { return {n: Object.keys(c['proxy-providers']).length}; }"_s << u"{\"n\":0}"_s
            << false;
        QTest::newRow("answers a promise")
            << u"function main(c) { return Promise.resolve({a: 1}); }"_s << u"{\"a\":1}"_s << false;
        QTest::newRow("answers a list") << u"function main(c) { return [1]; }"_s
                                        << u"{\"mode\":\"rule\",\"proxies\":[1,2.5],\"proxy-providers\":{}}"_s << false;
        QTest::newRow("throws") << u"function main(c) { throw new Error('boom'); }"_s << u"ERROR: Error: boom"_s
                                << true;
        QTest::newRow("throws a text") << u"function main(c) { throw 'x'; }"_s << u"ERROR: x"_s << true;
        QTest::newRow("rejects") << u"function main(c) { return Promise.reject('nope'); }"_s << u"ERROR: nope"_s
                                 << true;
        QTest::newRow("loops") << u"function main(c) { while (true) {} }"_s << u"ERROR: the script did not finish"_s
                               << true;
        QTest::newRow("never settles") << u"function main(c) { return new Promise(function () {}); }"_s
                                       << u"ERROR: the script did not finish"_s << true;
        QTest::newRow("no main") << u"var x = 1;"_s << u"ERROR: ReferenceError"_s << true;
        QTest::newRow("syntax error") << u"function main(c) {"_s << u"ERROR: SyntaxError"_s << true;
    }

    void handleEvaluate()
    {
        QFETCH(QString, script);
        QFETCH(QString, result);
        QFETCH(bool, fails);
        // One script thread for all rows: an overrun must not wedge it for the next.
        GlobalState& state = _scriptState;
        // Only the rows that never end meet the short limit: on a busy machine a script that
        // ends can take longer than 300 ms to run, and would be cut short.
        const bool overruns = result.startsWith(u"ERROR: the script did not finish"_s);
        state.scriptEngine().setTimeLimit(overruns ? std::chrono::milliseconds(300) : ScriptEngine::defaultTimeLimit);
        json::Json config = json::parse(QByteArray("{\"mode\":\"rule\",\"proxies\":[1,2.5]}"));
        try {
            const json::Json out = awaitTask(state.handleEvaluate(script, config));
            QVERIFY2(!fails, out.dump().c_str());
            QCOMPARE(QString::fromStdString(out.dump()), result);
        } catch (const KarvoError& error) {
            QVERIFY2(fails, qPrintable(error.message()));
            QVERIFY2(error.message().startsWith(result), qPrintable(error.message()));
        }
    }
};

KARVO_TEST_MAIN(TestGlobalState)
#include "tst_global_state.moc"
