#include "database/sql.h"

#include <QSqlError>


using namespace Qt::StringLiterals;

namespace karvo::sql {

namespace {

// SQLite's primary result codes for a damaged file and for a file that is no database.
constexpr int sqliteNotADatabase = 26;

[[noreturn]] void fail(const QString& what, const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    throw SqlError(u"%1: %2"_s.arg(what, error.text()), ok ? code : -1);
}

} // namespace

SqlError::SqlError(QString message, int code)
    : KarvoError(std::move(message))
    , _code(code)
{ }

bool SqlError::isDamage() const noexcept
{
    const int primary = _code & 0xFF;
    return _code >= 0 && (primary == sqliteCorruptCode || primary == sqliteNotADatabase);
}

void checkRowsRead(const QSqlQuery& query)
{
    if (query.lastError().isValid())
        fail(query.lastQuery(), query.lastError());
}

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
