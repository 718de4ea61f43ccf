#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace karvo::schema {

inline constexpr int schemaVersion = 1;

// The statements that lay out a new file, in the order they run: the four tables, then
// the index.
QStringList createStatements();

// Brings a freshly opened connection to the current schema: a new file (user version 0)
// gets the tables and the index, all in one transaction with the version; version 1 is
// left as it is; any other version is refused without touching the file.
void migrate(QSqlDatabase& db);

} // namespace karvo::schema
