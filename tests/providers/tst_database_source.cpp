#include <memory>

#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "database/database.h"
#include "providers/database_providers.h"
#include "providers/database_providers_source.h"
#include "providers/provider_container.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;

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
        profiles(providers).put(profile);
        container.settings().currentProfileId.setValue(3);
        QTRY_VERIFY(derived.currentProfile().value().has_value());

        auto& current = derived.currentSetupState();
        QTRY_VERIFY(current.value().has_value());
        QCOMPARE(current.value()->profileId, std::optional<qint64>(3));
        QVERIFY(current.value()->addedRules.isEmpty());

        Script script = Script::create(u"override"_s);
        providers.scriptsProvider()->put(script);
        profile.scriptId = script.id;
        profile.overwriteType = OverwriteType::script;
        profiles(providers).put(profile);
        QTRY_COMPARE(current.value()->script.has_value(), true);
        QCOMPARE(current.value()->script->id, script.id);
        QCOMPARE(current.value()->overwriteType, OverwriteType::script);
    }

private:
    static Profiles& profiles(DatabaseProviders& providers) { return providers.profilesProvider(); }
};

KARVO_TEST_MAIN(TstDatabaseSource)
#include "tst_database_source.moc"
