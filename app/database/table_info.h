#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "database/database_types.h"

namespace karvo {

// One table as the statements see it: its name and its columns in table order, the first
// being the primary key "id".
struct TableInfo
{
    Table table;
    QString name;
    QStringList columns;
};

namespace tables {
const TableInfo& profiles();
const TableInfo& scripts();
const TableInfo& rules();
const TableInfo& profileRuleLinks();
} // namespace tables

// A WHERE clause with "?" placeholders and the values bound to them.
struct Filter
{
    QString where;
    QVariantList values;
};

// Selects the rows whose "id" is not among `ids`. The ids travel as one bound JSON array,
// so a list of any length is one parameter.
Filter idNotIn(const QVariantList& ids);
// Selects the rows whose "id" is among `ids`.
Filter idIn(const QVariantList& ids);
// Selects rows by a single column.
Filter columnEquals(const QString& column, const QVariant& value);

// Inserts `row` (one value per column, in column order); when a row with the same id
// exists, replaces its columns instead.
void put(QSqlDatabase& db, const TableInfo& table, const QVariantList& row);
// Deletes the rows `filter` selects; answers how many went.
int remove(QSqlDatabase& db, const TableInfo& table, const Filter& filter);
// Adds to `batch`: the upsert of every row, then the deletion of the rows `filter` selects.
void setAll(Batch& batch, const TableInfo& table, QList<QVariantList> rows, Filter filter);

} // namespace karvo
