#include <memory>

#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "database/database.h"
#include "providers/database_providers.h"
#include "providers/database_providers_source.h"
#include "providers/provider_container.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;

// The derived states over the real database lists.
class TstDatabaseSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setupStateFollowsTheStoredLists()
    {
        QTemporaryDir dir;
        Database database(dir.filePath(u"database.sqlite"_s));
        DatabaseProviders providers(database);
        DatabaseProvidersSource source(providers);
        ProviderContainer container({}, &source);
        DerivedProviders& derived = container.derived();

        Profile profile;
        profile.id = 3;
        profile.label = u"mine"_s;
        awaitTask(profiles(providers).put(profile));
        container.settings().currentProfileId.setValue(3);
        QTRY_VERIFY(derived.currentProfile().value().has_value());

        auto& current = derived.currentSetupState();
        QTRY_VERIFY(current.value().has_value());
        QCOMPARE(current.value()->profileId, std::optional<qint64>(3));
        QVERIFY(current.value()->addedRules.isEmpty());

        Script script = Script::create(u"override"_s);
        awaitTask(providers.scriptsProvider()->put(script));
        profile.scriptId = script.id;
        profile.overwriteType = OverwriteType::script;
        awaitTask(profiles(providers).put(profile));
        QTRY_COMPARE(current.value()->script.has_value(), true);
        QCOMPARE(current.value()->script->id, script.id);
        QCOMPARE(current.value()->overwriteType, OverwriteType::script);
    }

    // Every profile once current leaves nothing behind that keeps watching: the derived values
    // and the rule queries of old profiles are released, a bounded few kept.
    void switchingProfilesKeepsBoundedState()
    {
        QTemporaryDir dir;
        Database database(dir.filePath(u"database.sqlite"_s));
        DatabaseProviders providers(database);
        DatabaseProvidersSource source(providers);
        ProviderContainer container({}, &source);
        DerivedProviders& derived = container.derived();
        auto& current = derived.currentSetupState();

        for (qint64 id = 1; id <= 1000; ++id) {
            container.settings().currentProfileId.setValue(id);
            derived.filterGroupsState(u"search %1"_s.arg(id)).value();
            derived.getSelectedProxyName(u"group %1"_s.arg(id)).value();
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(current.value()->profileId, std::optional<qint64>(1000));
        // A few idle members per family (16) are kept for reuse, never one per key ever used.
        QVERIFY2(derived.familyMemberCount() <= 200, qPrintable(QString::number(derived.familyMemberCount())));
        QVERIFY2(source.followedRuleLists() <= 20, qPrintable(QString::number(source.followedRuleLists())));

        // The current profile is still followed: its rules reach the setup state.
        Rule rule;
        rule.id = 1;
        rule.value = u"DOMAIN,kept.test,DIRECT"_s;
        Profile last;
        last.id = 1000;
        last.label = u"last"_s;
        awaitTask(
            database.restore({ last }, {}, { rule }, { ProfileRuleLink { 1000, 1, RuleScene::added, std::nullopt } }));
        QTRY_COMPARE(current.value()->addedRules.size(), 1);
    }

private:
    static Profiles& profiles(DatabaseProviders& providers) { return providers.profilesProvider(); }
};

KARVO_TEST_MAIN(TstDatabaseSource)
#include "tst_database_source.moc"
