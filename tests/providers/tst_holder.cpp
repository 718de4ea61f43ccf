#include <memory>
#include <optional>

#include <QObject>
#include <QSignalSpy>
#include <QTest>

#include "common/fixed_list.h"
#include "providers/holder.h"
#include "test_main.h"

using namespace karvo;

class TstHolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notifiesOnlyOnChange()
    {
        Holder<int> holder(1);
        QSignalSpy spy(&holder, &HolderBase::changed);
        holder.setValue(1);
        QCOMPARE(spy.count(), 0);
        holder.setValue(2);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(holder.value(), 2);
    }

    void updateIgnoresNoResult()
    {
        Holder<int> holder(5);
        QSignalSpy spy(&holder, &HolderBase::changed);
        holder.update([](const int&) -> std::optional<int> { return std::nullopt; });
        QCOMPARE(holder.value(), 5);
        holder.update([](const int& v) { return v + 1; });
        QCOMPARE(holder.value(), 6);
        QCOMPARE(spy.count(), 1);
    }

    void boundedListAlwaysNotifies()
    {
        Holder<FixedList<int>> holder(FixedList<int>(3));
        QSignalSpy spy(&holder, &HolderBase::changed);
        holder.setValue(holder.value().copyWith());
        holder.setValue(holder.value().copyWith());
        QCOMPARE(spy.count(), 2);
    }

    void derivedNotifiesOnlyWhenResultChanges()
    {
        Holder<int> input(1);
        Derived<bool> even([&] { return input.value() % 2 == 0; }, { &input });
        QSignalSpy spy(&even, &HolderBase::changed);
        input.setValue(3);
        QCOMPARE(spy.count(), 0);
        input.setValue(4);
        QCOMPARE(spy.count(), 1);
        QVERIFY(even.value());
    }

    // An auto-disposed holder starts over once its last watcher is gone, also when the
    // watcher disappears by being destroyed.
    void autoDisposeResetsWhenUnwatched()
    {
        Holder<bool> flag(false, HolderLifetime::autoDispose);
        flag.overrideInitial(false);
        auto watcher = std::make_unique<QObject>();
        QObject::connect(&flag, &HolderBase::changed, watcher.get(), [] {});
        flag.setValue(true);
        QVERIFY(flag.isWatched());
        QVERIFY(flag.value());
        watcher.reset();
        QVERIFY(!flag.isWatched());
        QCOMPARE(flag.value(), false);

        const auto connection = QObject::connect(&flag, &HolderBase::changed, [] {});
        flag.setValue(true);
        QObject::disconnect(connection);
        QCOMPARE(flag.value(), false);

        Holder<bool> kept(false);
        const auto keptConnection = QObject::connect(&kept, &HolderBase::changed, [] {});
        kept.setValue(true);
        QObject::disconnect(keptConnection);
        QCOMPARE(kept.value(), true);
    }

    void familyKeepsOneHolderPerKey()
    {
        int built = 0;
        Family<QString, Holder<int>> family([&](const QString& key) {
            ++built;
            return std::make_unique<Holder<int>>(int(key.size()));
        });
        QCOMPARE(family(QStringLiteral("ab")).value(), 2);
        family(QStringLiteral("ab")).setValue(7);
        QCOMPARE(family(QStringLiteral("ab")).value(), 7);
        QCOMPARE(built, 1);
        family.release(QStringLiteral("ab"));
        QCOMPARE(family(QStringLiteral("ab")).value(), 2);
        QCOMPARE(built, 2);
    }

    // Members nobody watches are dropped beyond the few most recently asked for; watched
    // ones stay whatever their age.
    void familyReleasesIdleMembers()
    {
        Family<int, Holder<int>> family([](const int& key) { return std::make_unique<Holder<int>>(key); }, 2);
        QObject watcher;
        Holder<int>& watched = family(0);
        QObject::connect(&watched, &HolderBase::changed, &watcher, [] {});
        for (int key = 1; key <= 100; ++key)
            family(key).value();
        QCOMPARE(family.size(), std::size_t(3)); // the watched one and the two latest
        QVERIFY(family.contains(0) && family.contains(99) && family.contains(100));
        QCOMPARE(&family(0), &watched);

        // Asking again counts as a use: that member outlives newer ones.
        family(99);
        family(101);
        QVERIFY(family.contains(99) && !family.contains(100));
    }
};

KARVO_TEST_MAIN(TstHolder)
#include "tst_holder.moc"
