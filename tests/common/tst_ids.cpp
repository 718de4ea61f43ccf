#include <thread>

#include <QSet>
#include <QTest>

#include "test_main.h"

#include "common/clock.h"
#include "common/error.h"
#include "common/indexing.h"
#include "common/snowflake.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

// A clock that shows one millisecond a given number of times, then the next one, so the
// wait for a fresh millisecond ends without sleeping.
class SteppingClock final : public Clock
{
public:
    SteppingClock(qint64 startMs, int readsPerMs)
        : _start(startMs)
        , _readsPerMs(readsPerMs)
    { }
    qint64 nowMs() const override { return _start + _reads++ / _readsPerMs; }
    qint64 steadyMs() const override { return 0; }
    TimerId callLater(qint64, QObject*, std::function<void()>) override { return 0; }
    void cancel(TimerId) override { }

private:
    qint64 _start;
    int _readsPerMs;
    mutable qint64 _reads = 0;
};

std::optional<QString> key(const char* text)
{
    if (!text)
        return std::nullopt;
    return QString::fromLatin1(text);
}

} // namespace

class IdsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snowflakeLayout();
    void snowflakeSequenceWraps();
    void snowflakeClockBackwards();
    void snowflakeUniqueAcrossThreads();
    void keyBetween_data();
    void keyBetween();
    void keyErrors_data();
    void keyErrors();
    void keysStayOrdered();
};

void IdsTest::snowflakeLayout()
{
    ManualClock clock(Snowflake::epochMs);
    Snowflake snowflake(clock);
    QCOMPARE(snowflake.id(), qint64(4096));
    QCOMPARE(snowflake.id(), qint64(4097));
    clock.advance(1);
    QCOMPARE(snowflake.id(), (qint64(1) << 22) + 4096);

    // A real date: the time sits above bit 22, the worker reads 1, the sequence restarts.
    clock.advance(QDateTime::fromString(u"2025-03-01T12:00:00Z"_s, Qt::ISODate).toMSecsSinceEpoch() - clock.nowMs());
    const qint64 id = snowflake.id();
    QCOMPARE((id >> 22) + Snowflake::epochMs, clock.nowMs());
    QCOMPARE((id >> 12) & 0x3FF, qint64(1));
    QCOMPARE(id & 0xFFF, qint64(0));
}

void IdsTest::snowflakeSequenceWraps()
{
    // Every millisecond is read 5000 times: more than enough for one full sequence.
    SteppingClock clock(Snowflake::epochMs + 10, 5000);
    Snowflake snowflake(clock);
    qint64 last = 0;
    for (int i = 0; i < 4096; ++i)
        last = snowflake.id();
    QCOMPARE(last, (qint64(10) << 22) | 4096 | 4095);
    const qint64 next = snowflake.id();
    QCOMPARE(next, (qint64(11) << 22) | 4096); // the 4097th: next millisecond, sequence 0
}

void IdsTest::snowflakeClockBackwards()
{
    // The wall clock set back an hour: ids go on growing, past a full sequence too, and follow
    // the clock again once it has caught up.
    ManualClock clock(Snowflake::epochMs + 100);
    Snowflake snowflake(clock);
    qint64 last = snowflake.id();
    clock.moveWall(-3'600'000);
    for (int i = 0; i < 5000; ++i) {
        const qint64 id = snowflake.id();
        QVERIFY2(id > last, qPrintable(u"id %1 after %2"_s.arg(id).arg(last)));
        last = id;
    }
    QCOMPARE((last >> 22) & 0xFFFFFFFFFF, qint64(101)); // one millisecond borrowed ahead
    QCOMPARE((last >> 12) & 0x3FF, qint64(1));
    clock.moveWall(3'600'000 + 50);
    const qint64 caughtUp = snowflake.id();
    QCOMPARE(caughtUp, (qint64(150) << 22) | 4096);
}

void IdsTest::snowflakeUniqueAcrossThreads()
{
    Snowflake snowflake;
    constexpr int threads = 6;
    constexpr int perThread = 20000;
    std::vector<std::vector<qint64>> ids(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&snowflake, &out = ids[t]] {
            out.reserve(perThread);
            for (int i = 0; i < perThread; ++i)
                out.push_back(snowflake.id());
        });
    }
    for (auto& worker : workers)
        worker.join();
    QSet<qint64> unique;
    for (const auto& list : ids) {
        // Each thread sees its own ids strictly increasing.
        QVERIFY(std::adjacent_find(list.begin(), list.end(), std::greater_equal<>()) == list.end());
        for (qint64 id : list)
            unique.insert(id);
    }
    QCOMPARE(unique.size(), qsizetype(threads * perThread));
}

void IdsTest::keyBetween_data()
{
    QTest::addColumn<std::optional<QString>>("a");
    QTest::addColumn<std::optional<QString>>("b");
    QTest::addColumn<std::optional<QString>>("expected");
    auto row = [](const char* name, const char* a, const char* b, const char* expected) {
        QTest::newRow(name) << key(a) << key(b) << key(expected);
    };
    row("none none", nullptr, nullptr, "a0");
    row("after a0", "a0", nullptr, "a1");
    row("after a1", "a1", nullptr, "a2");
    row("after az grows", "az", nullptr, "b00");
    row("before a0", nullptr, "a0", "Zz");
    row("between a0 a1", "a0", "a1", "a0V");
    row("between a0 a0V", "a0", "a0V", "a0G");
    row("between a0V a1", "a0V", "a1", "a0l");
    row("before a0V", nullptr, "a0V", "a0");
    row("before b00 shrinks", nullptr, "b00", "az");
    row("after Zz", "Zz", nullptr, "a0");
    row("before Z0 grows", nullptr, "Z0", "Yzz");
    row("between a1 a3", "a1", "a3", "a2");
    row("between a0z a1", "a0z", "a1", "a0zV");
    row("between a0 a01", "a0", "a01", "a00V");
    row("after largest", "zzzzzzzzzzzzzzzzzzzzzzzzzzz", nullptr, "zzzzzzzzzzzzzzzzzzzzzzzzzzzV");
    row("before smallest", nullptr, "A000000000000000000000000001", "A000000000000000000000000000V");
}

void IdsTest::keyBetween()
{
    QFETCH(std::optional<QString>, a);
    QFETCH(std::optional<QString>, b);
    QFETCH(std::optional<QString>, expected);
    const auto result = indexing().generateKeyBetween(a, b);
    QCOMPARE(result, expected);
    if (result && a)
        QVERIFY(*a < *result);
    if (result && b)
        QVERIFY(*result < *b);
}

void IdsTest::keyErrors_data()
{
    QTest::addColumn<std::optional<QString>>("a");
    QTest::addColumn<std::optional<QString>>("b");
    QTest::addColumn<QString>("message");
    QTest::newRow("reversed") << key("a1") << key("a0") << u"Second order key must be greater than the first: a1, a0"_s;
    QTest::newRow("equal") << key("a0") << key("a0") << u"Second order key must be greater than the first: a0, a0"_s;
    QTest::newRow("trailing zero") << key("a00") << key(nullptr) << u"Invalid order key: a00"_s;
    QTest::newRow("digit head") << key("1a") << key(nullptr) << u"Invalid order key head: 1"_s;
    QTest::newRow("too short") << key(nullptr) << key("b0") << u"Invalid order key: b0"_s;
    QTest::newRow("smallest alone") << key(nullptr) << key("A00000000000000000000000000")
                                    << u"Invalid order key: A00000000000000000000000000"_s;
    QTest::newRow("empty") << key("") << key(nullptr) << u"Invalid order key head: "_s;
    QTest::newRow("foreign digit") << key("a0-") << key(nullptr) << u"Invalid order key: a0-"_s;
}

void IdsTest::keyErrors()
{
    QFETCH(std::optional<QString>, a);
    QFETCH(std::optional<QString>, b);
    QFETCH(QString, message);
    try {
        indexing().generateKeyBetween(a, b);
        QFAIL("no error");
    } catch (const KarvoError& error) {
        QCOMPARE(error.message(), message);
    }
}

void IdsTest::keysStayOrdered()
{
    // Appending, prepending and repeatedly splitting one gap keep keys sorted and distinct.
    QStringList keys { u"a0"_s };
    for (int i = 0; i < 70; ++i)
        keys.append(*indexing().generateKeyBetween(keys.last(), std::nullopt));
    for (int i = 0; i < 70; ++i)
        keys.prepend(*indexing().generateKeyBetween(std::nullopt, keys.first()));
    for (int i = 0; i < 50; ++i)
        keys.insert(1, *indexing().generateKeyBetween(keys.at(0), keys.at(1)));
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(keys, sorted);
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
}

KARVO_TEST_MAIN(IdsTest)
#include "tst_ids.moc"
