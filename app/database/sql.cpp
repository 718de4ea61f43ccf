#include "database/sql.h"

#include <QSqlError>

#include "common/error.h"

using namespace Qt::StringLiterals;

namespace karvo::sql {

namespace {

[[noreturn]] void fail(const QString& what, const QSqlError& error)
{
    throw KarvoError(u"%1: %2"_s.arg(what, error.text()));
}

} // namespace

QSqlQuery exec(QSqlDatabase& db, const QString& statement, const QVariantList& values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        fail(statement, query.lastError());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(statement, query.lastError());
    return query;
}

void beginTransaction(QSqlDatabase& db)
{
    if (!db.transaction())
        fail(u"BEGIN"_s, db.lastError());
}

void commitTransaction(QSqlDatabase& db)
{
    if (!db.commit())
        fail(u"COMMIT"_s, db.lastError());
}

void rollbackTransaction(QSqlDatabase& db)
{
    // A failed rollback leaves nothing better to do than report the first error.
    db.rollback();
}

} // namespace karvo::sql
