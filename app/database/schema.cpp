#include "database/schema.h"

#include "common/error.h"
#include "database/sql.h"

using namespace Qt::StringLiterals;

namespace karvo::schema {

QStringList createStatements()
{
    return {
        u"CREATE TABLE IF NOT EXISTS \"profiles\" ("
        "\"id\" INTEGER NOT NULL, "
        "\"label\" TEXT NOT NULL, "
        "\"current_group_name\" TEXT NULL, "
        "\"url\" TEXT NOT NULL, "
        "\"last_update_date\" INTEGER NULL, "
        "\"overwrite_type\" TEXT NOT NULL, "
        "\"script_id\" INTEGER NULL, "
        "\"auto_update_duration_millis\" INTEGER NOT NULL, "
        "\"subscription_info\" TEXT NULL, "
        "\"auto_update\" INTEGER NOT NULL CHECK (\"auto_update\" IN (0, 1)), "
        "\"selected_map\" TEXT NOT NULL, "
        "\"unfold_set\" TEXT NOT NULL, "
        "\"order\" INTEGER NULL, "
        "PRIMARY KEY (\"id\"))"_s,
        u"CREATE TABLE IF NOT EXISTS \"scripts\" ("
        "\"id\" INTEGER NOT NULL, "
        "\"label\" TEXT NOT NULL, "
        "\"last_update_time\" INTEGER NOT NULL, "
        "PRIMARY KEY (\"id\"))"_s,
        u"CREATE TABLE IF NOT EXISTS \"rules\" ("
        "\"id\" INTEGER NOT NULL, "
        "\"value\" TEXT NOT NULL, "
        "PRIMARY KEY (\"id\"))"_s,
        u"CREATE TABLE IF NOT EXISTS \"profile_rule_mapping\" ("
        "\"id\" TEXT NOT NULL, "
        "\"profile_id\" INTEGER NULL REFERENCES profiles (id) ON DELETE CASCADE, "
        "\"rule_id\" INTEGER NOT NULL REFERENCES rules (id) ON DELETE CASCADE, "
        "\"scene\" TEXT NULL, "
        "\"order\" TEXT NULL, "
        "PRIMARY KEY (\"id\"))"_s,
        u"CREATE INDEX idx_profile_scene_order ON profile_rule_mapping (profile_id, scene, \"order\")"_s,
    };
}

void migrate(QSqlDatabase& db)
{
    // Links of a deleted profile or rule must go with it, whatever the SQLite build's default.
    sql::exec(db, u"PRAGMA foreign_keys = ON"_s);

    QSqlQuery version = sql::exec(db, u"PRAGMA user_version"_s);
    const int stored = version.next() ? version.value(0).toInt() : 0;
    version.finish();
    if (stored == schemaVersion) {
        // Damage further in the file shows here, before anything is read from or written into
        // it. The database holds a handful of rows: the check takes next to nothing.
        QSqlQuery check = sql::exec(db, u"PRAGMA quick_check"_s);
        const QString verdict = check.next() ? check.value(0).toString() : QString();
        sql::checkRowsRead(check);
        check.finish();
        if (verdict != u"ok"_s)
            throw sql::SqlError(u"PRAGMA quick_check: "_s + verdict, sql::sqliteCorruptCode);
        return;
    }
    if (stored != 0)
        throw KarvoError(
            u"The database has schema version %1; this release reads version %2 only"_s.arg(stored).arg(schemaVersion));

    sql::inTransaction(db, [&] {
        const QStringList statements = createStatements();
        for (const QString& statement : statements)
            sql::exec(db, statement);
        // A pragma takes no bound parameters; the value is our own constant.
        sql::exec(db, u"PRAGMA user_version = %1"_s.arg(schemaVersion));
    });
}

} // namespace karvo::schema
