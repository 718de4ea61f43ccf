#pragma once

// A database that refuses writes, for tests that run as root (where a read-only file is still
// written): its one connection is made read-only, so every write fails as on a read-only file
// (SQLite's SQLITE_READONLY) while reads go on. For a disk that fills up, see write_faults.h.

#include <QSqlDatabase>

#include <qcoro/qcorotask.h>

#include "database/database.h"
#include "database/sql.h"

namespace karvo::test {

inline QCoro::Task<> setWritesRefused(Database& database, bool refused)
{
    const QString pragma = refused ? QStringLiteral("PRAGMA query_only = ON") : QStringLiteral("PRAGMA query_only = OFF");
    return database.write<void>(
        Tables {}, std::function<void(QSqlDatabase&)>([pragma](QSqlDatabase& db) { sql::exec(db, pragma); }));
}

} // namespace karvo::test
