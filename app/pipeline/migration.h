#pragma once

// Brings data written by older releases to the current layout. Older releases kept settings,
// profiles, scripts and rules in one JSON document with text ids, and the core patch under a
// key of its own; now the settings document stays in the preference store and the rest lives
// in the database with integer ids.
//
// Nothing old is given up before the new data are stored: the old document and the legacy
// patch stay where they are until the converted data have been written. A start cut short at
// any step ends, on the next one, as if it had not been: the ids the old entries get are
// recorded before anything is stored under them and given again by every later attempt (so
// storing again replaces rows instead of adding them), a document that was already converted
// converts to nothing new, and the version, the legacy patch and the recorded ids change in
// one last write.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QString>

#include <qcoro/qcorotask.h>

#include "common/json_fwd.h"
#include "models/config.h"
#include "models/view_state.h"

namespace karvo {

class Database;
class Preferences;

// The new id of each old text id.
using MigrationIds = std::map<std::string, qint64>;

// The conversion job's input: the old settings object, where the old files are and where the
// new ones go, the source of new ids, and the ids an earlier attempt gave.
struct OldToNowInput
{
    json::Value configMap;
    QString sourceHome;
    QString targetHome;
    std::function<qint64()> nextId;
    MigrationIds ids = {};
};

// What the conversion gives: the data, and every id it gave (those it was handed included).
struct ConvertedOld
{
    MigrationData data;
    MigrationIds ids;
};

// Converts the old document (in the job's own copy) and writes the new script and profile
// files under the target home; the old files are left alone.
ConvertedOld convertOld(OldToNowInput input);
MigrationData oldToNow(OldToNowInput input);
// The conversion in a background job, from and to the home directory, with Snowflake ids for
// the old ids that `ids` does not know.
QCoro::Task<ConvertedOld> oldToNowTask(json::Json configMap, MigrationIds ids = {});

class Migration
{
public:
    static constexpr int currentVersion = 1;

    // Stores the converted data and answers the settings document to start with.
    using Sync = std::function<QCoro::Task<Config>(MigrationData)>;

    static Migration& instance();

    explicit Migration(Preferences& preferences);

    // The settings document, converted and stored first when the stored data version is not
    // the current one. Fails, without recording the new version, when conversion or `sync`
    // fails.
    QCoro::Task<Config> migrationIfNeeded(std::optional<json::Json> configMap, Sync sync);

    // The stored version as this run found it (0 for old data).
    int oldVersion() const { return _oldVersion; }

private:
    QCoro::Task<ConvertedOld> _oldToNow(json::Json configMap, MigrationIds ids);
    // The ids an earlier attempt recorded; none when it recorded none (or they are unreadable,
    // which only costs the files of that attempt).
    QCoro::Task<MigrationIds> recordedIds();

    Preferences& _preferences;
    int _oldVersion = 0;
};

inline Migration& migration()
{
    return Migration::instance();
}

// The start-up sync: the lists go to the database first, in one transaction, and only then
// does the settings document replace the old one, so a failure between the two leaves the old
// document for the next attempt.
QCoro::Task<Config> syncMigrationData(Database& database, Preferences& preferences, MigrationData data);
Migration::Sync migrationSync(Database& database, Preferences& preferences);

} // namespace karvo
