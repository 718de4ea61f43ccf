#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/error.h"
#include "common/task.h"
#include "database_faults.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "database/rules_dao.h"
#include "database/scripts_dao.h"
#include "providers/database_providers.h"
#include "test_main.h"
#include "write_faults.h"

using namespace Qt::StringLiterals;
using namespace karvo;
using karvo::test::awaitTask;

namespace {

Profile makeProfile(qint64 id, const QString& label, std::optional<int> order = std::nullopt)
{
    Profile profile;
    profile.id = id;
    profile.label = label;
    profile.autoUpdateDuration = std::chrono::hours(1);
    profile.order = order;
    return profile;
}

Rule makeRule(qint64 id, std::optional<QString> order = std::nullopt)
{
    Rule rule;
    rule.id = id;
    rule.value = u"DOMAIN,r%1.example,DIRECT"_s.arg(id);
    rule.order = std::move(order);
    return rule;
}

Script makeScript(qint64 id, const QString& label)
{
    return { id, label, QDateTime(QDate(2024, 3, 1), QTime(12, 0)) };
}

QList<qint64> idsOf(const auto& list)
{
    QList<qint64> ids;
    for (const auto& item : list)
        ids << item.id;
    return ids;
}

QStringList labelsOf(const QList<Profile>& profiles)
{
    QStringList labels;
    for (const Profile& profile : profiles)
        labels << profile.label;
    return labels;
}

} // namespace

class TestDatabaseProviders : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<Database> _db;
    std::unique_ptr<DatabaseProviders> _providers;

    // Waits until every statement issued so far has run and its deliveries have arrived:
    // a write's re-runs are issued when it completes, so one round more catches those too.
    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            awaitTask(_db->get(_db->profilesDao().all()));
            QCoreApplication::processEvents();
        }
    }

    QList<Rule> storedGlobalRules() { return awaitTask(_db->get(_db->rulesDao().allGlobalAddedRules())); }

    // Orders stored directly, as if the user had moved the rules earlier.
    void storeGlobalRules(const QList<Rule>& rules)
    {
        QList<ProfileRuleLink> links;
        for (const Rule& rule : rules)
            links << ProfileRuleLink { std::nullopt, rule.id, std::nullopt, rule.order };
        awaitTask(_db->restore({}, {}, rules, links));
    }

private Q_SLOTS:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        _db = std::make_unique<Database>(_dir->filePath(u"database.sqlite"_s));
        _providers = std::make_unique<DatabaseProviders>(*_db);
    }

    void cleanup()
    {
        _providers.reset();
        _db.reset();
        QSqlDatabase::removeDatabase(u"inspect"_s);
        _dir.reset();
    }

    void profilesRenumberAndFollowTheStore()
    {
        Profiles& profiles = _providers->profilesProvider();
        QVERIFY(profiles.value().isEmpty());
        settle();
        QSignalSpy changed(&profiles, &Profiles::changed);
        const auto orders = [&] {
            QList<std::optional<int>> list;
            for (const Profile& profile : profiles.value())
                list << profile.order;
            return list;
        };

        auto reordering
            = profiles.setAndReorder({ makeProfile(3, u"c"_s, 5), makeProfile(1, u"a"_s), makeProfile(2, u"b"_s, 2) });
        QCOMPARE(changed.count(), 1); // at once, orders as given
        QCOMPARE(orders(), (QList<std::optional<int>> { 5, std::nullopt, 2 }));
        awaitTask(std::move(reordering));

        // The stored list replaces it once committed.
        QTRY_COMPARE(orders(), (QList<std::optional<int>> { 0, 1, 2 }));
        QCOMPARE(idsOf(profiles.value()), (QList<qint64> { 3, 1, 2 }));
        QCOMPARE(profiles.stream().state().status, AsyncList<Profile>::Status::data);
    }

    void profilePutMakesTheLabelUniqueEverywhere()
    {
        Profiles& profiles = _providers->profilesProvider();
        awaitTask(profiles.setAndReorder({ makeProfile(1, u"Work"_s), makeProfile(2, u"Work(1)"_s) }));
        settle();

        auto putting = profiles.put(makeProfile(9, u"Work"_s));
        QCOMPARE(labelsOf(profiles.value()), (QStringList { u"Work"_s, u"Work(1)"_s, u"Work(2)"_s }));
        awaitTask(std::move(putting));
        settle();
        const QList<Profile> stored = awaitTask(_db->get(_db->profilesDao().all()));
        QCOMPARE(labelsOf(stored), (QStringList { u"Work"_s, u"Work(1)"_s, u"Work(2)"_s }));
        QCOMPARE(stored.last().order, std::nullopt); // last until the next start renumbers

        // Replacing in place keeps position and label.
        Profile renamed = makeProfile(1, u"Work"_s, 0);
        renamed.url = u"https://example.com/1"_s;
        awaitTask(profiles.put(renamed));
        QCOMPARE(profiles.value().first().url, u"https://example.com/1"_s);
        QTRY_COMPARE(awaitTask(_db->get(_db->profilesDao().all())).first().url, u"https://example.com/1"_s);
    }

    void profileDelRemovesItAndItsLinks()
    {
        Profiles& profiles = _providers->profilesProvider();
        awaitTask(_db->restore({ makeProfile(1, u"a"_s, 0), makeProfile(2, u"b"_s, 1) }, {}, { makeRule(7) },
            { ProfileRuleLink { 2, 7, RuleScene::added, std::nullopt } }));
        QTRY_COMPARE(profiles.value().size(), 2);
        auto added = _providers->addedRuleStreamProvider(2);
        QTRY_COMPARE(idsOf(added->value()), QList<qint64> { 7 });

        auto deleting = profiles.del(2);
        QCOMPARE(idsOf(profiles.value()), QList<qint64> { 1 });
        awaitTask(std::move(deleting));
        QTRY_VERIFY(added->value().isEmpty()); // the link went with the profile
        QCOMPARE(idsOf(awaitTask(_db->get(_db->profilesDao().all()))), QList<qint64> { 1 });
    }

    void failedQueryKeepsTheLastList()
    {
        Profiles& profiles = _providers->profilesProvider();
        awaitTask(profiles.setAndReorder({ makeProfile(1, u"a"_s), makeProfile(2, u"b"_s) }));
        settle();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"inspect"_s);
            db.setDatabaseName(_db->path());
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(u"UPDATE profiles SET selected_map = 'x' WHERE id = 2"_s));
        }
        // Any write to the table runs the query again; this one cannot read row 2.
        awaitTask(profiles.put(makeProfile(3, u"c"_s)));
        QTRY_COMPARE(profiles.stream().state().status, AsyncList<Profile>::Status::error);
        QCOMPARE(idsOf(profiles.value()), (QList<qint64> { 1, 2, 3 }));
        QCOMPARE(idsOf(profiles.stream().value()), (QList<qint64> { 1, 2 })); // the last delivered
    }

    // A write here while the list's query is on its way: that query read the table before the
    // write, and its answer must not bring back the list from before it. The write's own run
    // answers after it with the stored list.
    void anAnswerOlderThanAWriteIsPassedOver_data()
    {
        QTest::addColumn<bool>("put"); // else delete
        QTest::addColumn<QList<qint64>>("stored");
        QTest::newRow("put") << true << QList<qint64> { 1, 2, 3 };
        QTest::newRow("delete") << false << QList<qint64> { 2 };
    }

    void anAnswerOlderThanAWriteIsPassedOver()
    {
        QFETCH(bool, put);
        QFETCH(QList<qint64>, stored);
        Profiles& profiles = _providers->profilesProvider();
        awaitTask(_db->restore({ makeProfile(1, u"a"_s, 0) }, {}, {}, {}));
        settle();
        QCOMPARE(idsOf(profiles.value()), QList<qint64> { 1 });

        QList<QList<qint64>> shown;
        QObject scope; // ends both connections with the test
        connect(&profiles, &Profiles::changed, &scope, [&] { shown << idsOf(profiles.value()); });
        // Another write commits and the query runs again; the write here comes right after,
        // before that run has answered.
        connect(
            _db.get(), &Database::tablesChanged, &scope,
            [&] {
                runDetached(put ? profiles.put(makeProfile(3, u"c"_s)) : profiles.del(1), u"write"_s);
            },
            Qt::SingleShotConnection);
        awaitTask(_db->restore({ makeProfile(2, u"b"_s, 1) }, {}, {}, {}));
        settle();

        QCOMPARE(shown.last(), stored);
        for (const QList<qint64>& ids : std::as_const(shown))
            QVERIFY2(put ? ids.contains(3) : !ids.contains(1), qPrintable(QDebug::toString(shown)));
    }

    void scriptsPutReplaceAndDelete()
    {
        auto scripts = _providers->scriptsProvider();
        QCOMPARE(scripts->state().status, AsyncList<Script>::Status::loading);
        QVERIFY(scripts->value().isEmpty());
        QTRY_COMPARE(scripts->state().status, AsyncList<Script>::Status::data);

        auto first = scripts->put(makeScript(1, u"home"_s));
        auto second = scripts->put(makeScript(2, u"work"_s));
        auto third = scripts->put(makeScript(1, u"home 2"_s));
        QCOMPARE(idsOf(scripts->value()), (QList<qint64> { 1, 2 }));
        QCOMPARE(scripts->value()[0].label, u"home 2"_s);
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        awaitTask(std::move(third));
        QVERIFY(scripts->isExits(u"work"_s));
        QVERIFY(!scripts->isExits(u"Work"_s));

        settle();
        QSignalSpy writes(_db.get(), &Database::tablesChanged);
        awaitTask(scripts->del(42));
        settle();
        QCOMPARE(writes.count(), 0); // an unknown id issues nothing

        auto deleting = scripts->del(1);
        QCOMPARE(idsOf(scripts->value()), QList<qint64> { 2 });
        awaitTask(std::move(deleting));
        settle();
        QCOMPARE(idsOf(awaitTask(_db->get(_db->scriptsDao().all()))), QList<qint64> { 2 });
    }

    void newGlobalRuleShowsFirstThenInItsStoredPlace()
    {
        storeGlobalRules({ makeRule(1, u"a1"_s), makeRule(2, u"a0"_s) });
        auto rules = _providers->globalRulesProvider();
        QTRY_COMPARE(idsOf(rules->value()), (QList<qint64> { 1, 2 }));

        auto putting = rules->put(makeRule(3));
        QCOMPARE(idsOf(rules->value()), (QList<qint64> { 3, 1, 2 }));
        awaitTask(std::move(putting));
        QTRY_COMPARE(idsOf(rules->value()), (QList<qint64> { 1, 2, 3 }));

        auto deleting = rules->delAll({ 1, 3 });
        QCOMPARE(idsOf(rules->value()), QList<qint64> { 2 });
        awaitTask(std::move(deleting));
        settle();
        QCOMPARE(idsOf(storedGlobalRules()), QList<qint64> { 2 });
    }

    // Editing a rule's line must not move it: its place is its priority among the rules the
    // user arranged by dragging.
    void editedRuleKeepsItsPlace_data()
    {
        QTest::addColumn<QList<Rule>>("stored");
        QTest::addColumn<qint64>("edited");
        QTest::addColumn<QList<qint64>>("storedAfter");
        const QList<Rule> mixed { makeRule(1, u"a2"_s), makeRule(2, u"a1"_s), makeRule(3, u"a0"_s), makeRule(4),
            makeRule(5) };
        QTest::newRow("moved rule between moved ones") << mixed << qint64(2) << QList<qint64> { 1, 2, 3, 5, 4 };
        QTest::newRow("last moved rule above never-moved ones")
            << mixed << qint64(3) << QList<qint64> { 1, 2, 3, 5, 4 };
        QTest::newRow("never-moved rule") << mixed << qint64(4) << QList<qint64> { 1, 2, 3, 5, 4 };
    }

    void editedRuleKeepsItsPlace()
    {
        QFETCH(QList<Rule>, stored);
        QFETCH(qint64, edited);
        QFETCH(QList<qint64>, storedAfter);
        storeGlobalRules(stored);
        auto rules = _providers->globalRulesProvider();
        QTRY_COMPARE(idsOf(rules->value()), storedAfter);

        Rule rule = rules->value().at(storedAfter.indexOf(edited));
        rule.value = u"DOMAIN-SUFFIX,edited.example,PROXY"_s;
        auto putting = rules->put(rule);
        QCOMPARE(idsOf(rules->value()), storedAfter);
        awaitTask(std::move(putting));
        settle();
        QCOMPARE(idsOf(rules->value()), storedAfter);
        const QList<Rule> read = storedGlobalRules();
        QCOMPARE(idsOf(read), storedAfter);
        QCOMPARE(read.at(storedAfter.indexOf(edited)), rule);
    }

    void orderMovesAndStoresAKeyBetweenNeighbours_data()
    {
        QTest::addColumn<QList<Rule>>("stored");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::addColumn<QList<qint64>>("storedAfter");
        const QList<Rule> keyed { makeRule(0, u"a4"_s), makeRule(1, u"a3"_s), makeRule(2, u"a2"_s),
            makeRule(3, u"a1"_s), makeRule(4, u"a0"_s) };
        QTest::newRow("down: first between 2 and 3")
            << keyed << 0 << 3 << QList<qint64> { 1, 2, 0, 3, 4 } << QList<qint64> { 1, 2, 0, 3, 4 };
        QTest::newRow("up: last to the top")
            << keyed << 4 << 0 << QList<qint64> { 4, 0, 1, 2, 3 } << QList<qint64> { 4, 0, 1, 2, 3 };
        QTest::newRow("to the end") << keyed << 1 << 5 << QList<qint64> { 0, 2, 3, 4, 1 }
                                    << QList<qint64> { 0, 2, 3, 4, 1 };
        // Never moved before: dropped below rules without keys, those get keys too, so the rule
        // stays where it was dropped instead of floating back to the top.
        const QList<Rule> unkeyed { makeRule(5), makeRule(6), makeRule(7) };
        QTest::newRow("no keys yet: down")
            << unkeyed << 1 << 3 << QList<qint64> { 7, 5, 6 } << QList<qint64> { 7, 5, 6 };
        QTest::newRow("no keys yet: to the top")
            << unkeyed << 2 << 0 << QList<qint64> { 5, 7, 6 } << QList<qint64> { 5, 7, 6 };
        const QList<Rule> mixed { makeRule(1, u"a1"_s), makeRule(2, u"a0"_s), makeRule(5), makeRule(6), makeRule(7) };
        QTest::newRow("keyed below keyless")
            << mixed << 0 << 4 << QList<qint64> { 2, 7, 6, 1, 5 } << QList<qint64> { 2, 7, 6, 1, 5 };
        QTest::newRow("keyless among keyless")
            << mixed << 4 << 3 << QList<qint64> { 1, 2, 7, 5, 6 } << QList<qint64> { 1, 2, 7, 5, 6 };
    }

    void orderMovesAndStoresAKeyBetweenNeighbours()
    {
        QFETCH(QList<Rule>, stored);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<qint64>, shown);
        QFETCH(QList<qint64>, storedAfter);
        storeGlobalRules(stored);
        auto rules = _providers->globalRulesProvider();
        QTRY_COMPARE(rules->value().size(), stored.size());

        auto moving = rules->order(from, to);
        QCOMPARE(idsOf(rules->value()), shown);
        awaitTask(std::move(moving));
        QTRY_COMPARE(idsOf(rules->value()), storedAfter);
        QCOMPARE(idsOf(storedGlobalRules()), storedAfter);
    }

    void orderWithoutAKeyStoresNothing()
    {
        auto rules = _providers->globalRulesProvider();
        storeGlobalRules({ makeRule(1, u"a0"_s), makeRule(2, u"a1"_s), makeRule(3, u"a2"_s) });
        QTRY_COMPARE(idsOf(rules->value()), (QList<qint64> { 3, 2, 1 }));
        // A list out of key order, as a view may briefly hold: no key fits between 2 and 3.
        rules->setValue({ makeRule(1, u"a0"_s), makeRule(2, u"a1"_s), makeRule(3, u"a2"_s) });
        QSignalSpy writes(_db.get(), &Database::tablesChanged);

        QVERIFY_THROWS_EXCEPTION(KarvoError, awaitTask(rules->order(2, 1)));
        QCOMPARE(idsOf(rules->value()), (QList<qint64> { 1, 3, 2 }));
        settle();
        QCOMPARE(writes.count(), 0);
        QCOMPARE(idsOf(storedGlobalRules()), (QList<qint64> { 3, 2, 1 }));
    }

    // A write the database refuses, whichever it is: the caller hears why in the user's words,
    // the lists show what is stored at once, and a new run on the same file shows the same.
    void refusedWriteShowsWhatIsStored_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("diskFull"); // else a read-only database
        QTest::addColumn<QString>("message");
        const QString readOnly = u"Could not save database.sqlite: the folder is not writable"_s;
        for (const char* write : { "Profiles.put", "Profiles.del", "Profiles.setAndReorder", "Scripts.put",
                 "Scripts.del", "GlobalRules.put", "GlobalRules.delAll", "GlobalRules.order" })
            QTest::newRow(write) << QString::fromLatin1(write) << false << readOnly;
        // The journal cannot grow: the write fails at the system call, as on a full disk.
        QTest::newRow("GlobalRules.put on a full disk")
            << u"GlobalRules.put"_s << true << u"Could not save database.sqlite: "_s;
        QTest::newRow("Profiles.del on a full disk") << u"Profiles.del"_s << true << u"Could not save database.sqlite: "_s;
    }

    void refusedWriteShowsWhatIsStored()
    {
        QFETCH(QString, write);
        QFETCH(bool, diskFull);
        QFETCH(QString, message);
        QList<ProfileRuleLink> links;
        for (const Rule& rule : { makeRule(1, u"a1"_s), makeRule(2, u"a0"_s), makeRule(3) })
            links << ProfileRuleLink { std::nullopt, rule.id, std::nullopt, rule.order };
        awaitTask(_db->restore({ makeProfile(1, u"a"_s, 0), makeProfile(2, u"b"_s, 1) },
            { makeScript(1, u"home"_s), makeScript(2, u"work"_s) }, { makeRule(1), makeRule(2), makeRule(3) }, links));
        using Lists = QList<QList<qint64>>;
        const auto shown = [](DatabaseProviders& providers) {
            return Lists { idsOf(providers.profilesProvider().value()), idsOf(providers.scriptsProvider()->value()),
                idsOf(providers.globalRulesProvider()->value()) };
        };
        // Held for the whole test, as the pages hold them.
        Profiles& profiles = _providers->profilesProvider();
        auto scripts = _providers->scriptsProvider();
        auto rules = _providers->globalRulesProvider();
        const Lists stored { { 1, 2 }, { 1, 2 }, { 1, 2, 3 } };
        QTRY_COMPARE(shown(*_providers), stored);

        // The change shows at once; it may be undone before the write's task is even handed
        // back (a worker quicker than the caller), so every list shown is kept.
        QList<Lists> seen;
        QObject scope;
        const auto keep = [&] { seen << shown(*_providers); };
        connect(&profiles, &Profiles::changed, &scope, keep);
        connect(scripts.get(), &WatchedListBase::changed, &scope, keep);
        connect(rules.get(), &WatchedListBase::changed, &scope, keep);
        std::optional<test::FileSizeLimit> full;
        if (diskFull)
            full.emplace(1);
        else
            awaitTask(test::setWritesRefused(*_db, true));
        QCoro::Task<> writing = [&]() -> QCoro::Task<> {
            if (write == u"Profiles.put")
                return profiles.put(makeProfile(3, u"c"_s));
            if (write == u"Profiles.del")
                return profiles.del(1);
            if (write == u"Profiles.setAndReorder")
                return profiles.setAndReorder({ makeProfile(2, u"b"_s), makeProfile(1, u"a"_s) });
            if (write == u"Scripts.put")
                return scripts->put(makeScript(3, u"new"_s));
            if (write == u"Scripts.del")
                return scripts->del(1);
            if (write == u"GlobalRules.put")
                return rules->put(makeRule(4));
            if (write == u"GlobalRules.delAll")
                return rules->delAll({ 1, 3 });
            return rules->order(2, 0);
        }();
        QVERIFY(!seen.isEmpty() && seen.first() != stored);
        try {
            awaitTask(std::move(writing));
            QFAIL("the write was stored");
        } catch (const DatabaseWriteError& error) {
            // How SQLite meets a file that cannot grow depends on where it was writing.
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
        full.reset();
        QCOMPARE(shown(*_providers), stored);
        settle();
        QCOMPARE(shown(*_providers), stored);

        // Once writes go through again, a new run reads the same lists.
        awaitTask(test::setWritesRefused(*_db, false));
        DatabaseProviders again(*_db);
        auto scriptsAgain = again.scriptsProvider();
        auto rulesAgain = again.globalRulesProvider();
        QTRY_COMPARE(shown(again), stored);
    }

    void addedRuleStreamsAreSharedWhileHeld()
    {
        auto five = _providers->addedRuleStreamProvider(5);
        QCOMPARE(_providers->addedRuleStreamProvider(5).get(), five.get());
        QVERIFY(_providers->addedRuleStreamProvider(7).get() != five.get());
        QCOMPARE(five->name(), u"addedRuleStreamProvider(5)"_s);

        // The future waits for the first delivery, then answers the latest list.
        QVERIFY(awaitTask(five->future()).isEmpty());
        awaitTask(_db->restore({ makeProfile(5, u"p"_s) }, {}, { makeRule(1), makeRule(2) },
            { ProfileRuleLink { std::nullopt, 1, std::nullopt, std::nullopt },
                ProfileRuleLink { 5, 2, RuleScene::added, std::nullopt } }));
        QTRY_COMPARE(idsOf(five->value()), (QList<qint64> { 1, 2 }));
        QCOMPARE(idsOf(awaitTask(five->future())), (QList<qint64> { 1, 2 }));

        QSignalSpy changed(five.get(), &WatchedListBase::changed);
        awaitTask(_db->rulesDao().orderGlobalRule(99, u"a0"_s)); // touches the links, same result
        settle();
        QCOMPARE(changed.count(), 0);

        five.reset();
        auto again = _providers->addedRuleStreamProvider(5);
        QCOMPARE(again->state().status, AsyncList<Rule>::Status::loading); // a new query
        QCOMPARE(idsOf(awaitTask(again->future())), (QList<qint64> { 1, 2 }));
    }
};

KARVO_TEST_MAIN(TestDatabaseProviders)
#include "tst_database_providers.moc"
