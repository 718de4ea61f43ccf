#include <QFile>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "await_task.h"
#include "common/error.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "database/rules_dao.h"
#include "database/scripts_dao.h"
#include "database/table_info.h"
#include "database/watched_query.h"
#include "l10n/app_localizations.h"
#include "test_main.h"

using namespace Qt::StringLiterals;
using namespace karvo;
using karvo::test::awaitTask;

namespace {

Profile makeProfile(qint64 id, std::optional<int> order = std::nullopt)
{
    Profile profile;
    profile.id = id;
    profile.label = u"profile %1"_s.arg(id);
    profile.autoUpdateDuration = std::chrono::hours(24);
    profile.order = order;
    return profile;
}

Rule makeRule(qint64 id, const QString& value = {})
{
    Rule rule;
    rule.id = id;
    rule.value = value.isEmpty() ? u"DOMAIN,r%1.example,DIRECT"_s.arg(id) : value;
    return rule;
}

ProfileRuleLink makeLink(std::optional<qint64> profileId, qint64 ruleId, std::optional<RuleScene> scene,
    std::optional<QString> order = std::nullopt)
{
    return { profileId, ruleId, scene, order };
}

QList<qint64> idsOf(const auto& list)
{
    QList<qint64> ids;
    for (const auto& item : list)
        ids << item.id;
    return ids;
}

template <typename T> T await(QCoro::Task<T> task)
{
    return awaitTask(std::move(task));
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<Database> _db;

    QString path() const { return _dir->filePath(u"database.sqlite"_s); }

    // A second connection on the test's thread, to look at the file as SQLite sees it.
    QSqlDatabase inspect()
    {
        const QString name = u"inspect"_s;
        if (QSqlDatabase::contains(name))
            return QSqlDatabase::database(name);
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path());
        if (!db.open())
            qFatal("cannot open the inspection connection");
        return db;
    }

    QVariantList column(const QString& statement)
    {
        QSqlQuery query(inspect());
        if (!query.exec(statement))
            qWarning() << query.lastError().text();
        QVariantList values;
        while (query.next())
            values << query.value(0);
        return values;
    }

    // Global rules G1 (a1), G2 (no key), rule A1 added to profile 5, rule B added to
    // profile 6; `disableG1` adds a disabled link for G1 on profile 5.
    void seedRules(bool disableG1)
    {
        QList<ProfileRuleLink> links { makeLink(std::nullopt, 1, std::nullopt, u"a1"_s),
            makeLink(std::nullopt, 2, std::nullopt), makeLink(5, 3, RuleScene::added), makeLink(6, 4, RuleScene::added),
            makeLink(5, 4, RuleScene::custom) };
        if (disableG1)
            links << makeLink(5, 1, RuleScene::disabled);
        await(_db->restore(
            { makeProfile(5), makeProfile(6) }, {}, { makeRule(1), makeRule(2), makeRule(3), makeRule(4) }, links));
    }

private Q_SLOTS:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        _db = std::make_unique<Database>(path());
    }

    void cleanup()
    {
        _db.reset();
        QSqlDatabase::removeDatabase(u"inspect"_s);
        _dir.reset();
    }

    void newFileGetsTheSchema()
    {
        QVERIFY(!QFile::exists(path())); // nothing happens before the first statement
        QVERIFY(await(_db->get(_db->profilesDao().all())).isEmpty());

        QCOMPARE(column(u"PRAGMA user_version"_s), QVariantList { 1 });
        QCOMPARE(column(u"SELECT name FROM sqlite_master ORDER BY rowid"_s),
            (QVariantList { u"profiles"_s, u"scripts"_s, u"rules"_s, u"profile_rule_mapping"_s,
                u"sqlite_autoindex_profile_rule_mapping_1"_s, u"idx_profile_scene_order"_s }));
        QCOMPARE(column(u"SELECT name FROM pragma_index_info('idx_profile_scene_order') ORDER BY seqno"_s),
            (QVariantList { u"profile_id"_s, u"scene"_s, u"order"_s }));
    }

    void tablesHaveTheirColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns"); // name type null|notnull [pk]
        QTest::newRow("profiles") << u"profiles"_s
                                  << QStringList { u"id INTEGER notnull pk"_s, u"label TEXT notnull"_s,
                                         u"current_group_name TEXT null"_s, u"url TEXT notnull"_s,
                                         u"last_update_date INTEGER null"_s, u"overwrite_type TEXT notnull"_s,
                                         u"script_id INTEGER null"_s, u"auto_update_duration_millis INTEGER notnull"_s,
                                         u"subscription_info TEXT null"_s, u"auto_update INTEGER notnull"_s,
                                         u"selected_map TEXT notnull"_s, u"unfold_set TEXT notnull"_s,
                                         u"order INTEGER null"_s };
        QTest::newRow("scripts") << u"scripts"_s
                                 << QStringList { u"id INTEGER notnull pk"_s, u"label TEXT notnull"_s,
                                        u"last_update_time INTEGER notnull"_s };
        QTest::newRow("rules") << u"rules"_s << QStringList { u"id INTEGER notnull pk"_s, u"value TEXT notnull"_s };
        QTest::newRow("links") << u"profile_rule_mapping"_s
                               << QStringList { u"id TEXT notnull pk"_s, u"profile_id INTEGER null"_s,
                                      u"rule_id INTEGER notnull"_s, u"scene TEXT null"_s, u"order TEXT null"_s };
    }

    void tablesHaveTheirColumns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        await(_db->get(_db->profilesDao().all()));

        QSqlQuery query(inspect());
        QVERIFY(
            query.exec(u"SELECT name, type, \"notnull\", pk FROM pragma_table_info('%1') ORDER BY cid"_s.arg(table)));
        QStringList actual;
        while (query.next()) {
            QString text = u"%1 %2 %3"_s.arg(query.value(0).toString(), query.value(1).toString(),
                query.value(2).toInt() ? u"notnull"_s : u"null"_s);
            if (query.value(3).toInt())
                text += u" pk"_s;
            actual << text;
        }
        QCOMPARE(actual, columns);
    }

    void constraintsHold()
    {
        await(_db->get(_db->profilesDao().all()));
        QCOMPARE(column(u"SELECT \"table\" || ' ' || \"from\" || ' ' || \"to\" || ' ' || on_delete "
                        "FROM pragma_foreign_key_list('profile_rule_mapping') ORDER BY \"from\""_s),
            (QVariantList { u"profiles profile_id id CASCADE"_s, u"rules rule_id id CASCADE"_s }));

        QSqlQuery query(inspect());
        const QString insert
            = u"INSERT INTO profiles (id, label, url, overwrite_type, auto_update_duration_millis, "
              "auto_update, selected_map, unfold_set) VALUES (1, 'a', '', 'standard', 0, %1, '{}', '[]')"_s;
        QVERIFY(!query.exec(insert.arg(2)));
        QVERIFY(query.lastError().text().contains(u"CHECK"_s));
        QVERIFY2(query.exec(insert.arg(1)), qPrintable(query.lastError().text()));
    }

    void newerSchemaIsRefusedUntouched()
    {
        {
            QSqlQuery query(inspect());
            QVERIFY(query.exec(u"PRAGMA user_version = 2"_s));
        }
        const QByteArray before = [&] {
            QFile file(path());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        QVERIFY_THROWS_EXCEPTION(KarvoError, await(_db->get(_db->profilesDao().all())));
        QVERIFY_THROWS_EXCEPTION(KarvoError, await(_db->restore({ makeProfile(1) }, {}, {}, {})));

        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QVERIFY(column(u"SELECT name FROM sqlite_master"_s).isEmpty());
    }

    void profileColumnsEncodeAndReadBack()
    {
        Profile bare = makeProfile(1);
        Profile full = makeProfile(2, 4);
        full.currentGroupName = u"Proxy"_s;
        full.url = u"https://example.com/sub"_s;
        full.lastUpdateDate = QDateTime(QDate(2024, 5, 1), QTime(10, 15, 30, 750));
        full.subscriptionInfo = SubscriptionInfo { 1, 2, 30, 99 };
        full.autoUpdate = false;
        full.selectedMap = { { u"Proxy"_s, u"香港 01"_s }, { u"Auto"_s, u"JP"_s } };
        full.unfoldSet = { u"Proxy"_s, u"Auto"_s };
        full.overwriteType = OverwriteType::script;
        full.scriptId = 77;
        full.autoUpdateDuration = std::chrono::microseconds(86'400'000'999);
        await(_db->profilesDao().setAll({ full, bare }));

        QSqlQuery query(inspect());
        QVERIFY(query.exec(u"SELECT subscription_info, selected_map, unfold_set, last_update_date, "
                           "auto_update_duration_millis, overwrite_type, auto_update, current_group_name "
                           "FROM profiles ORDER BY id"_s));
        QVERIFY(query.next()); // bare
        QVERIFY(query.value(0).isNull());
        QCOMPARE(query.value(1).toString(), u"{}"_s);
        QCOMPARE(query.value(2).toString(), u"[]"_s);
        QVERIFY(query.value(3).isNull());
        QVERIFY(query.value(7).isNull());
        QVERIFY(query.next()); // full
        QCOMPARE(query.value(0).toString(), u"{\"upload\":1,\"download\":2,\"total\":30,\"expire\":99}"_s);
        QCOMPARE(query.value(1).toString(), u"{\"Auto\":\"JP\",\"Proxy\":\"香港 01\"}"_s);
        QCOMPARE(query.value(2).toString(), u"[\"Auto\",\"Proxy\"]"_s);
        QCOMPARE(query.value(3).toLongLong(), full.lastUpdateDate->toMSecsSinceEpoch() / 1000);
        QCOMPARE(query.value(4).toLongLong(), 86'400'000);
        QCOMPARE(query.value(5).toString(), u"script"_s);
        QCOMPARE(query.value(6).toInt(), 0);

        const QList<Profile> read = await(_db->get(_db->profilesDao().all()));
        QCOMPARE(idsOf(read), (QList<qint64> { 2, 1 }));
        Profile expected = full;
        expected.order = 0; // setAll renumbers
        expected.lastUpdateDate = QDateTime(QDate(2024, 5, 1), QTime(10, 15, 30));
        expected.autoUpdateDuration = std::chrono::hours(24);
        QVERIFY(read[0] == expected);
        QCOMPARE(read[0].lastUpdateDate->timeSpec(), Qt::LocalTime);
        Profile expectedBare = bare;
        expectedBare.order = 1;
        QVERIFY(read[1] == expectedBare);
    }

    void unreadableRowFailsTheQuery_data()
    {
        QTest::addColumn<QString>("update");
        QTest::newRow("map not JSON") << u"selected_map = '{'"_s;
        QTest::newRow("map not an object") << u"selected_map = '[]'"_s;
        QTest::newRow("map value not text") << u"selected_map = '{\"a\":1}'"_s;
        QTest::newRow("set member not text") << u"unfold_set = '[1]'"_s;
        QTest::newRow("quota not an object") << u"subscription_info = '3'"_s;
        QTest::newRow("unknown overwrite type") << u"overwrite_type = 'Standard'"_s;
    }

    void unreadableRowFailsTheQuery()
    {
        QFETCH(QString, update);
        await(_db->profilesDao().setAll({ makeProfile(1), makeProfile(2) }));
        QSqlQuery query(inspect());
        QVERIFY(query.exec(u"UPDATE profiles SET %1 WHERE id = 2"_s.arg(update)));
        QVERIFY_THROWS_EXCEPTION(KarvoError, await(_db->get(_db->profilesDao().all())));
    }

    void profilesAreListedByOrderThenId()
    {
        await(_db->restore({ makeProfile(3), makeProfile(9, 1), makeProfile(4, 1), makeProfile(7, 0) }, {}, {}, {}));
        QCOMPARE(idsOf(await(_db->get(_db->profilesDao().all()))), (QList<qint64> { 7, 4, 9, 3 }));
    }

    void setAllRenumbersAndDeletesTheRest()
    {
        await(_db->restore({ makeProfile(1), makeProfile(2), makeProfile(3), makeProfile(4) }, {}, { makeRule(10) },
            { makeLink(4, 10, RuleScene::added) }));
        await(_db->profilesDao().setAll({ makeProfile(3, 5), makeProfile(1), makeProfile(2, 2) }));

        const QList<Profile> read = await(_db->get(_db->profilesDao().all()));
        QCOMPARE(idsOf(read), (QList<qint64> { 3, 1, 2 }));
        QCOMPARE(read[0].order, 0);
        QCOMPARE(read[1].order, 1);
        QCOMPARE(read[2].order, 2);
        // The deleted profile's links went with it.
        QCOMPARE(column(u"SELECT count(*) FROM profile_rule_mapping"_s), QVariantList { 0 });

        await(_db->profilesDao().setAll({}));
        QVERIFY(await(_db->get(_db->profilesDao().all())).isEmpty());
    }

    void addedRulesOfAProfile_data()
    {
        QTest::addColumn<bool>("disableG1");
        QTest::addColumn<qint64>("profile");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("global by key, then added") << false << qint64(5) << QList<qint64> { 1, 2, 3 };
        QTest::newRow("disabled global left out") << true << qint64(5) << QList<qint64> { 2, 3 };
        QTest::newRow("other profile's additions only") << true << qint64(6) << QList<qint64> { 1, 2, 4 };
        QTest::newRow("profile without links") << false << qint64(8) << QList<qint64> { 1, 2 };
    }

    void addedRulesOfAProfile()
    {
        QFETCH(bool, disableG1);
        QFETCH(qint64, profile);
        QFETCH(QList<qint64>, expected);
        seedRules(disableG1);
        const QList<Rule> rules = await(_db->get(_db->rulesDao().allAddedRules(profile)));
        QCOMPARE(idsOf(rules), expected);
        for (const Rule& rule : rules)
            QCOMPARE(rule.order, rule.id == 1 ? std::optional<QString>(u"a1"_s) : std::nullopt);
    }

    void ruleWithTwoLinksComesTwice()
    {
        await(_db->restore({ makeProfile(5) }, {}, { makeRule(1) },
            { makeLink(std::nullopt, 1, std::nullopt), makeLink(5, 1, RuleScene::added) }));
        QCOMPARE(idsOf(await(_db->get(_db->rulesDao().allAddedRules(5)))), (QList<qint64> { 1, 1 }));
    }

    void globalRulesWriteAndOrder()
    {
        RulesDao& rules = _db->rulesDao();
        for (qint64 id : { 1, 2, 3 })
            await(rules.putGlobalRule(makeRule(id)));
        // Never moved: by key text descending.
        QCOMPARE(idsOf(await(_db->get(rules.allGlobalAddedRules()))), (QList<qint64> { 3, 2, 1 }));

        await(rules.orderGlobalRule(1, u"a0"_s));
        await(rules.orderGlobalRule(2, u"a1"_s));
        await(rules.orderGlobalRule(42, u"a2"_s)); // no global link: nothing happens
        QList<Rule> read = await(_db->get(rules.allGlobalAddedRules()));
        QCOMPARE(idsOf(read), (QList<qint64> { 2, 1, 3 }));
        QCOMPARE(read[0].order, std::optional<QString>(u"a1"_s));
        QCOMPARE(read[2].order, std::nullopt);

        // An edit carries the rule's key: the line changes, the place stays.
        Rule edited = read[0];
        edited.value = u"DOMAIN,edited.example,DIRECT"_s;
        await(rules.putGlobalRule(edited));
        read = await(_db->get(rules.allGlobalAddedRules()));
        QCOMPARE(idsOf(read), (QList<qint64> { 2, 1, 3 }));
        QCOMPARE(read[0], edited);

        // A rule put without a key (a new one) goes among the rules never moved.
        await(rules.orderGlobalRules({ { 3, u"a2"_s }, { 1, u"Zz"_s } }));
        QCOMPARE(idsOf(await(_db->get(rules.allGlobalAddedRules()))), (QList<qint64> { 3, 2, 1 }));
        await(rules.putGlobalRule(makeRule(2, u"MATCH,DIRECT"_s)));
        read = await(_db->get(rules.allGlobalAddedRules()));
        QCOMPARE(idsOf(read), (QList<qint64> { 3, 1, 2 }));
        QCOMPARE(read[2].value, u"MATCH,DIRECT"_s);
        QCOMPARE(read[2].order, std::nullopt);
        QCOMPARE(column(u"SELECT id || '|' || ifnull(profile_id, 'null') || '|' || ifnull(scene, 'null') "
                        "FROM profile_rule_mapping WHERE rule_id = 2"_s),
            QVariantList { u"2|null|null"_s });

        await(rules.delRules({ 1, 2 }));
        QCOMPARE(idsOf(await(_db->get(rules.allGlobalAddedRules()))), (QList<qint64> { 3 }));
        QCOMPARE(column(u"SELECT rule_id FROM profile_rule_mapping"_s), QVariantList { 3 });
    }

    void removingAProfileRemovesItsLinks()
    {
        seedRules(true);
        QCOMPARE(await(_db->remove(tables::profiles(), columnEquals(u"id"_s, 5))), 1);
        QCOMPARE(column(u"SELECT id FROM profile_rule_mapping ORDER BY id"_s),
            (QVariantList { u"1"_s, u"2"_s, u"6_4_added"_s }));
    }

    void restoreReplacesScriptsRulesAndLinks()
    {
        const Script kept { 1, u"kept"_s, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)) };
        await(_db->restore({ makeProfile(5, 3) }, { kept, { 2, u"gone"_s, QDateTime::currentDateTime() } },
            { makeRule(1), makeRule(2) },
            { makeLink(std::nullopt, 1, std::nullopt), makeLink(5, 2, RuleScene::added) }));
        await(_db->restore({ makeProfile(6) }, { kept }, { makeRule(2) }, { makeLink(5, 2, RuleScene::disabled) }));

        // Profiles are only ever added, each keeping its own order.
        const QList<Profile> profiles = await(_db->get(_db->profilesDao().all()));
        QCOMPARE(idsOf(profiles), (QList<qint64> { 5, 6 }));
        QCOMPARE(profiles[0].order, 3);
        QCOMPARE(await(_db->get(_db->scriptsDao().all())), QList<Script> { kept });
        QCOMPARE(column(u"SELECT id FROM rules"_s), QVariantList { 2 });
        QCOMPARE(column(u"SELECT id FROM profile_rule_mapping"_s), QVariantList { u"5_2_disabled"_s });

        // Profiles alone: every script, rule and link goes.
        await(_db->restore({ makeProfile(7) }, {}, {}, {}));
        QCOMPARE(column(u"SELECT (SELECT count(*) FROM scripts) + (SELECT count(*) FROM rules) + "
                        "(SELECT count(*) FROM profile_rule_mapping)"_s),
            QVariantList { 0 });
        QCOMPARE(column(u"SELECT count(*) FROM profiles"_s), QVariantList { 3 });
    }

    void emptyRestoreIssuesNothing()
    {
        QSignalSpy changed(_db.get(), &Database::tablesChanged);
        await(_db->restore({}, {}, {}, {}));
        QVERIFY(!QFile::exists(path())); // not even opened
        QCOMPARE(changed.count(), 0);
    }

    void failedRestoreLeavesTheDatabaseAsItWas_data()
    {
        QTest::addColumn<QList<ProfileRuleLink>>("links");
        QTest::addColumn<QList<Profile>>("profiles");
        // Profiles, scripts and rules are written before the failing link.
        QTest::newRow("link to an unknown profile") << QList<ProfileRuleLink> { makeLink(std::nullopt, 3, std::nullopt),
            makeLink(99, 3, RuleScene::added) } << QList<Profile> { makeProfile(2, 0) };
        QTest::newRow("link to an unknown rule")
            << QList<ProfileRuleLink> { makeLink(2, 98, RuleScene::disabled) } << QList<Profile> { makeProfile(2, 0) };
    }

    void failedRestoreLeavesTheDatabaseAsItWas()
    {
        QFETCH(QList<ProfileRuleLink>, links);
        QFETCH(QList<Profile>, profiles);
        seedRules(true);
        await(
            _db->restore({}, { { 1, u"s"_s, QDateTime(QDate(2024, 1, 1), QTime(0, 0)) } }, { makeRule(1), makeRule(2) },
                { makeLink(5, 1, RuleScene::added), makeLink(std::nullopt, 2, std::nullopt, u"a0"_s) }));
        const QString snapshot
            = u"SELECT (SELECT group_concat(id || ':' || label || ':' || ifnull(\"order\", '-')) FROM profiles) "
              "|| '/' || (SELECT group_concat(id || ':' || label) FROM scripts) "
              "|| '/' || (SELECT group_concat(id || ':' || value) FROM rules) "
              "|| '/' || (SELECT group_concat(id || ':' || ifnull(\"order\", '-')) FROM profile_rule_mapping)"_s;
        const QVariantList before = column(snapshot);
        QSignalSpy changed(_db.get(), &Database::tablesChanged);

        QVERIFY_THROWS_EXCEPTION(KarvoError, await(_db->restore(profiles, {}, { makeRule(3) }, links)));

        QCOMPARE(column(snapshot), before);
        QCOMPARE(changed.count(), 0);
        // The connection is still usable afterwards.
        await(_db->restore({}, {}, { makeRule(3) }, { makeLink(std::nullopt, 3, std::nullopt) }));
        QCOMPARE(column(u"SELECT id FROM rules"_s), QVariantList { 3 });
    }

    // A refused write is worded by its cause (extended result codes too), in the user's words;
    // SQLite's own account stays for the log.
    void refusedWriteIsWordedByItsCause_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        const QString file = u"Could not save database.sqlite: "_s;
        QTest::newRow("full") << 13 << file + u"the disk is full"_s;
        QTest::newRow("read-only") << 8 << file + u"the folder is not writable"_s;
        QTest::newRow("cannot open") << 14 << file + u"the folder is not writable"_s;
        QTest::newRow("write failed (extended)") << 778 << file + u"writing to the disk failed"_s;
        QTest::newRow("constraint") << 19 << file + u"what SQLite said"_s;
        QTest::newRow("not from SQLite") << -1 << file + u"what SQLite said"_s;
    }

    void refusedWriteIsWordedByItsCause()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        const DatabaseWriteError error(path(), code, u"what SQLite said"_s);
        QCOMPARE(error.message(), text);
        QCOMPARE(error.cause(), u"what SQLite said"_s);
        QCOMPARE(error.code(), code);
    }

    void statementsRunInIssueOrder()
    {
        // Issued without waiting: each upsert must land before the next one replaces it.
        std::vector<QCoro::Task<>> writes;
        for (int i = 0; i < 50; ++i)
            writes.push_back(_db->rulesDao().putGlobalRule(makeRule(1, u"DOMAIN,v%1,DIRECT"_s.arg(i))));
        const QList<Rule> read = await(_db->get(_db->rulesDao().allGlobalAddedRules()));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].value, u"DOMAIN,v49,DIRECT"_s);
        for (auto& write : writes)
            await(std::move(write));
    }

    // At the end of the process, writes issued and never awaited still reach the file.
    void drainRunsEveryQueuedWrite()
    {
        std::vector<QCoro::Task<>> writes;
        for (int i = 1; i <= 200; ++i)
            writes.push_back(_db->rulesDao().putGlobalRule(makeRule(i)));
        _db->drain();
        QCOMPARE(column(u"SELECT COUNT(*) FROM rules"_s), QVariantList { 200 });
        writes.clear();
    }

    void watchedQueryFollowsWrites()
    {
        QList<QList<qint64>> deliveries;
        int errors = 0;
        WatchedQuery<Rule> watch(
            *_db, _db->rulesDao().allAddedRules(5), [&](const QList<Rule>& rules) { deliveries << idsOf(rules); },
            [&](std::exception_ptr) { ++errors; });
        watch.start();
        QTRY_COMPARE(deliveries.size(), 1);
        QVERIFY(deliveries[0].isEmpty());

        await(_db->rulesDao().putGlobalRule(makeRule(1)));
        QTRY_COMPARE(deliveries.size(), 2);
        QCOMPARE(deliveries[1], QList<qint64> { 1 });

        await(_db->put(tables::scripts(), { 1, u"s"_s, 0 })); // another table: no new run
        await(_db->rulesDao().delRules({ 1 }));
        QTRY_COMPARE(deliveries.size(), 3);
        QVERIFY(deliveries[2].isEmpty());
        QCOMPARE(errors, 0);
    }
};

KARVO_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
