#include <QTest>

#include "test_main.h"

#include "common/clock.h"
#include "common/collection_ext.h"
#include "common/debouncer.h"
#include "common/fixed_list.h"
#include "common/future_ext.h"
#include "common/throttler.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs a task to its end (or its suspension) and keeps what it gave, for clock-driven tests.
template <typename T> QCoro::Task<> collect(QCoro::Task<T> task, std::optional<T>* result, QString* error)
{
    try {
        *result = co_await std::move(task);
    } catch (...) {
        *error = errorText(std::current_exception());
    }
}

QCoro::Task<int> immediately(int value)
{
    co_return value;
}

QCoro::Task<int> fromCompleter(Completer<int> completer)
{
    co_return co_await completer.future();
}

} // namespace

class TimingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void debouncerRunsLastCallOfBurst();
    void debouncerKeysAreIndependent();
    void debouncerCancel();
    void throttlerTrailingKeepsFirstCall();
    void throttlerLeadingEdge();
    void throttlerCancel();
    void throwingJobDoesNotWedgeKey();
    void retryCounts_data();
    void retryCounts();
    void retryErrorPropagatesAtOnce();
    void withTimeoutNeverCompleting();
    void withTimeoutCompletingAtOnce();
    void withTimeoutLateCompletion();
    void safeCompleterCompletesOnce();
    void fixedList_data();
    void fixedList();
    void fixedListSharesStorage();
    void batch_data();
    void batch();
    void smallCollectionHelpers();
};

void TimingTest::debouncerRunsLastCallOfBurst()
{
    ManualClock clock;
    Debouncer debouncer(clock);
    QList<std::pair<qint64, int>> runs;
    const qint64 start = clock.nowMs();
    for (int arg : { 1, 2, 3 }) {
        debouncer.call(FunctionTag::applyProfile, [&, arg] { runs.append({ clock.nowMs() - start, arg }); });
        clock.advance(100);
    }
    clock.advance(499);
    QVERIFY(runs.isEmpty());
    clock.advance(1);
    QCOMPARE(runs, (QList<std::pair<qint64, int>> { { 800, 3 } }));
    QVERIFY(!debouncer.isPending(FunctionTag::applyProfile));

    // An explicit duration replaces the default.
    debouncer.call(
        FunctionTag::updateDelay,
        [&] {
            runs.append({ clock.nowMs() - start, 0 });
        },
        5s);
    clock.advance(4999);
    QCOMPARE(runs.size(), 1);
    clock.advance(1);
    QCOMPARE(runs.size(), 2);
}

void TimingTest::debouncerKeysAreIndependent()
{
    ManualClock clock;
    Debouncer debouncer(clock);
    QStringList runs;
    debouncer.call(FunctionTag::applyProfile, [&] { runs.append(u"apply"_s); });
    clock.advance(300);
    debouncer.call(FunctionTag::savePreferences, [&] { runs.append(u"save"_s); });
    clock.advance(300);
    QCOMPARE(runs, QStringList { u"apply"_s });
    clock.advance(300);
    QCOMPARE(runs, (QStringList { u"apply"_s, u"save"_s }));
}

void TimingTest::debouncerCancel()
{
    ManualClock clock;
    Debouncer debouncer(clock);
    int runs = 0;
    debouncer.cancel(FunctionTag::updateGroups); // nothing pending: harmless
    debouncer.call(FunctionTag::updateGroups, [&] { ++runs; });
    debouncer.cancel(FunctionTag::updateGroups);
    clock.advance(1000);
    QCOMPARE(runs, 0);
    QCOMPARE(clock.pendingTimers(), size_t(0));
    debouncer.call(FunctionTag::updateGroups, [&] { ++runs; });
    clock.advance(600);
    QCOMPARE(runs, 1);
}

void TimingTest::throttlerTrailingKeepsFirstCall()
{
    ManualClock clock;
    Throttler throttler(clock);
    QList<std::pair<qint64, int>> runs;
    const qint64 start = clock.nowMs();
    QCOMPARE(throttler.call(FunctionTag::logs, [&] { runs.append({ clock.nowMs() - start, 1 }); }), false);
    clock.advance(100);
    QCOMPARE(throttler.call(FunctionTag::logs, [&] { runs.append({ clock.nowMs() - start, 2 }); }), true);
    clock.advance(499);
    QVERIFY(runs.isEmpty());
    clock.advance(1);
    QCOMPARE(runs, (QList<std::pair<qint64, int>> { { 600, 1 } }));
    // The window is over: the next call is accepted and runs at the end of its own window.
    QCOMPARE(throttler.call(
                 FunctionTag::logs,
                 [&] {
                     runs.append({ clock.nowMs() - start, 3 });
                 },
                 300ms),
        false);
    clock.advance(300);
    QCOMPARE(runs.last(), (std::pair<qint64, int> { 900, 3 }));
}

void TimingTest::throttlerLeadingEdge()
{
    ManualClock clock;
    Throttler throttler(clock);
    QList<qint64> runs;
    const qint64 start = clock.nowMs();
    auto record = [&] { runs.append(clock.nowMs() - start); };
    QCOMPARE(throttler.call(FunctionTag::renderPause, record, 600ms, true), false);
    QCOMPARE(runs, QList<qint64> { 0 });
    clock.advance(599);
    QCOMPARE(throttler.call(FunctionTag::renderPause, record, 600ms, true), true);
    clock.advance(1);
    QCOMPARE(throttler.call(FunctionTag::renderPause, record, 600ms, true), false);
    QCOMPARE(runs, (QList<qint64> { 0, 600 }));
}

void TimingTest::throttlerCancel()
{
    ManualClock clock;
    Throttler throttler(clock);
    int runs = 0;
    throttler.cancel(FunctionTag::requests);
    QCOMPARE(throttler.call(FunctionTag::requests, [&] { ++runs; }), false);
    throttler.cancel(FunctionTag::requests);
    QCOMPARE(throttler.call(FunctionTag::requests, [&] { runs += 10; }), false);
    clock.advance(600);
    QCOMPARE(runs, 10);
}

void TimingTest::throwingJobDoesNotWedgeKey()
{
    ManualClock clock;
    Debouncer debouncer(clock);
    Throttler throttler(clock);
    auto fail = [] { throw KarvoError(u"boom"_s); };
    debouncer.call(FunctionTag::updateConfig, fail);
    QCOMPARE(throttler.call(FunctionTag::updateConfig, fail), false);
    clock.advance(600); // logged, not thrown into the loop
    QVERIFY(!debouncer.isPending(FunctionTag::updateConfig));
    QCOMPARE(throttler.call(FunctionTag::updateConfig, [] {}), false);
}

void TimingTest::retryCounts_data()
{
    QTest::addColumn<int>("passAfter"); // runs that ask for a retry before one that does not
    QTest::addColumn<int>("expectedRuns");
    QTest::addColumn<QString>("expectedError");
    QTest::newRow("first result accepted") << 0 << 1 << QString();
    QTest::newRow("third result accepted") << 2 << 3 << QString();
    QTest::newRow("always retry") << 100 << 3 << u"retry error"_s;
}

void TimingTest::retryCounts()
{
    QFETCH(int, passAfter);
    QFETCH(int, expectedRuns);
    QFETCH(QString, expectedError);
    int runs = 0;
    auto task = [&]() -> QCoro::Task<int> { return immediately(++runs); };
    std::optional<int> result;
    QString error;
    collect(retry(task, [&](int run) { return run <= passAfter; }), &result, &error);
    QCOMPARE(runs, expectedRuns);
    QCOMPARE(error, expectedError);
    if (expectedError.isEmpty())
        QCOMPARE(result, std::optional<int>(expectedRuns));
}

void TimingTest::retryErrorPropagatesAtOnce()
{
    int runs = 0;
    auto task = [&]() -> QCoro::Task<int> {
        ++runs;
        throw KarvoError(u"down"_s);
    };
    std::optional<int> result;
    QString error;
    collect(retry(task, [](int) { return true; }), &result, &error);
    QCOMPARE(runs, 1);
    QCOMPARE(error, u"down"_s);
}

void TimingTest::withTimeoutNeverCompleting()
{
    ManualClock clock;
    Completer<int> never;
    const qint64 start = clock.nowMs();
    qint64 lastAt = -1;
    std::optional<int> result;
    QString error;
    collect(withTimeout<int>(
                fromCompleter(never), [&] { lastAt = clock.nowMs() - start; }, [] { return -1; }, 6s, clock),
        &result, &error);
    clock.advance(5999);
    QVERIFY(!result);
    clock.advance(1);
    QCOMPARE(result, std::optional<int>(-1));
    QCOMPARE(lastAt, qint64(-1));
    clock.advance(300);
    QCOMPARE(lastAt, qint64(6300));
    // A reply after the deadline changes nothing.
    never.complete(7);
    QCOMPARE(result, std::optional<int>(-1));
}

void TimingTest::withTimeoutCompletingAtOnce()
{
    ManualClock clock;
    const qint64 start = clock.nowMs();
    qint64 lastAt = -1;
    std::optional<int> result;
    QString error;
    collect(withTimeout<int>(
                immediately(5), [&] { lastAt = clock.nowMs() - start; }, [] { return -1; }, {}, clock),
        &result, &error);
    QCOMPARE(result, std::optional<int>(5));
    clock.advance(180'299);
    QCOMPARE(lastAt, qint64(-1));
    clock.advance(1);
    QCOMPARE(lastAt, qint64(180'300)); // runs even though the future was in time
    QCOMPARE(clock.pendingTimers(), size_t(0));
}

void TimingTest::withTimeoutLateCompletion()
{
    ManualClock clock;
    Completer<int> reply;
    std::optional<int> result;
    QString error;
    collect(withTimeout<int>(
                fromCompleter(reply), [] {}, [] { return -1; }, 1s, clock),
        &result, &error);
    clock.advance(500);
    reply.completeError(std::make_exception_ptr(KarvoError(u"broken pipe"_s)));
    QCOMPARE(error, u"broken pipe"_s);
    QVERIFY(!result);
    clock.advance(1000); // the deadline passed after the error: nothing more happens
    QVERIFY(!result);
}

void TimingTest::safeCompleterCompletesOnce()
{
    Completer<QString> completer;
    std::optional<QString> first, second;
    QString error;
    auto wait = [](Completer<QString> c) -> QCoro::Task<QString> { co_return co_await c.future(); };
    collect(wait(completer), &first, &error);
    collect(wait(completer), &second, &error);
    safeCompleter(completer, u"a"_s);
    safeCompleter(completer, u"b"_s);
    QCOMPARE(first, std::optional<QString>(u"a"_s));
    QCOMPARE(second, std::optional<QString>(u"a"_s));
    QVERIFY_THROWS_EXCEPTION(KarvoError, completer.complete(u"c"_s));
}

void TimingTest::fixedList_data()
{
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QList<int>>("initial");
    QTest::addColumn<QList<int>>("added");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("keeps newest") << 3 << QList<int> {} << QList<int> { 1, 2, 3, 4 } << QList<int> { 2, 3, 4 };
    QTest::newRow("0 is unbounded") << 0 << QList<int> {} << QList<int> { 1, 2, 3, 4 } << QList<int> { 1, 2, 3, 4 };
    QTest::newRow("initial truncated") << 2 << QList<int> { 1, 2, 3 } << QList<int> {} << QList<int> { 2, 3 };
    QTest::newRow("under bound") << 5 << QList<int> { 1 } << QList<int> { 2 } << QList<int> { 1, 2 };
}

void TimingTest::fixedList()
{
    QFETCH(int, maxLength);
    QFETCH(QList<int>, initial);
    QFETCH(QList<int>, added);
    QFETCH(QList<int>, expected);
    FixedList<int> list(maxLength, initial);
    for (int item : added)
        list.add(item);
    QCOMPARE(list.list(), expected);
    QCOMPARE(list[0], expected.first());
}

void TimingTest::fixedListSharesStorage()
{
    FixedList<int> list(2, { 1 });
    const QList<int> snapshot = list.list();
    const FixedList<int> copy = list.copyWith();
    list.add(2);
    list.add(3);
    QCOMPARE(snapshot, QList<int> { 1 });
    QCOMPARE(copy.list(), (QList<int> { 2, 3 }));
    QCOMPARE(copy.maxLength(), 2);
    list.clear();
    QCOMPARE(copy.size(), 0);
    list.add(4);
    list.add(5);
    list.add(6);
    QCOMPARE(copy.list(), (QList<int> { 5, 6 })); // the bound survives clear
}

void TimingTest::batch_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<qsizetype>>("chunkSizes");
    QTest::newRow("250") << 250 << QList<qsizetype> { 100, 100, 50 };
    QTest::newRow("200") << 200 << QList<qsizetype> { 100, 100 };
    QTest::newRow("1") << 1 << QList<qsizetype> { 1 };
    QTest::newRow("0") << 0 << QList<qsizetype> {};
}

void TimingTest::batch()
{
    QFETCH(int, length);
    QFETCH(QList<qsizetype>, chunkSizes);
    QList<int> items;
    for (int i = 0; i < length; ++i)
        items.append(i);
    const auto chunks = karvo::batch(items, 100);
    QList<qsizetype> sizes;
    QList<int> joined;
    for (const auto& chunk : chunks) {
        sizes.append(chunk.size());
        joined += chunk;
    }
    QCOMPARE(sizes, chunkSizes);
    QCOMPARE(joined, items);
}

void TimingTest::smallCollectionHelpers()
{
    QCOMPARE(separated(QStringList { u"a"_s, u"b"_s, u"c"_s }, u"s"_s),
        (QStringList { u"a"_s, u"s"_s, u"b"_s, u"s"_s, u"c"_s }));
    QCOMPARE(separated(QStringList { u"a"_s }, u"s"_s), QStringList { u"a"_s });
    QCOMPARE(separated(QStringList {}, u"s"_s), QStringList {});

    QCOMPARE(safeLast(QList<int> {}, 9), 9);
    QCOMPARE(safeLast(QList<int> { 1, 2 }, 9), 2);

    QMap<QString, std::optional<int>> cache { { u"null"_s, std::nullopt }, { u"set"_s, 1 } };
    int builds = 0;
    auto build = [&] { return std::optional<int>(++builds * 10); };
    QCOMPARE(updateCacheValue(cache, u"set"_s, build), std::optional<int>(1));
    QCOMPARE(updateCacheValue(cache, u"null"_s, build), std::optional<int>(10));
    QCOMPARE(updateCacheValue(cache, u"new"_s, build), std::optional<int>(20));
    QCOMPARE(updateCacheValue(cache, u"new"_s, build), std::optional<int>(20));
    QCOMPARE(builds, 2);

    QSet<int> set { 1 };
    addOrRemove(set, 1);
    addOrRemove(set, 2);
    QCOMPARE(set, QSet<int> { 2 });
}

KARVO_TEST_MAIN(TimingTest)
#include "tst_timing.moc"
