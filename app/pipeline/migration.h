#pragma once

// Brings data written by older releases to the current layout. Older releases kept settings,
// profiles, scripts and rules in one JSON document with text ids, and the core patch under a
// key of its own; now the settings document stays in the preference store and the rest lives
// in the database with integer ids.
//
// Nothing old is given up before the new data are stored: the old document and the legacy
// patch stay where they are until the converted data have been written, and converting a
// document that was already converted changes nothing, so an interrupted start simply
// migrates again on the next one.

#include <functional>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "common/json_fwd.h"
#include "models/config.h"
#include "models/view_state.h"

namespace karvo {

class Database;
class Preferences;

// The conversion job's input: the old settings object, where the old files are and where the
// new ones go, and the source of new ids.
struct OldToNowInput
{
    json::Value configMap;
    QString sourceHome;
    QString targetHome;
    std::function<qint64()> nextId;
};

// Converts the old document (in the job's own copy) and writes the new script and profile
// files under the target home; the old files are left alone.
MigrationData oldToNow(OldToNowInput input);
// The conversion in a background job, from and to the home directory, with Snowflake ids.
QCoro::Task<MigrationData> oldToNowTask(json::Json configMap);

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
    QCoro::Task<MigrationData> _oldToNow(json::Json configMap);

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
