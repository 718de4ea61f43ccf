#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include "common/error.h"

namespace karvo::sql {

// SQLite's result code for a damaged file.
inline constexpr int sqliteCorruptCode = 11;

// A failed statement, with SQLite's result code.
class SqlError : public KarvoError
{
public:
    SqlError(QString message, int code);

    int code() const noexcept { return _code; }
    // The file is not a database, or its content is damaged: trying again cannot help.
    bool isDamage() const noexcept;

private:
    int _code;
};

// Throws an SqlError when the rows of `query` could not all be read (a damaged page found
// part-way reads as the end of the rows otherwise).
void checkRowsRead(const QSqlQuery& query);

// Prepares `statement`, binds `values` to its "?" placeholders in order and runs it.
// Values never go into the statement text. A failure is an SqlError naming the cause.
QSqlQuery exec(QSqlDatabase& db, const QString& statement, const QVariantList& values = {});

// Runs `body` inside one transaction: committed when it returns, rolled back when it throws.
template <typename F> auto inTransaction(QSqlDatabase& db, F&& body) -> decltype(body());

void beginTransaction(QSqlDatabase& db);
void commitTransaction(QSqlDatabase& db);
void rollbackTransaction(QSqlDatabase& db);

template <typename F> auto inTransaction(QSqlDatabase& db, F&& body) -> decltype(body())
{
    beginTransaction(db);
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            commitTransaction(db);
        } else {
            auto result = body();
            commitTransaction(db);
            return result;
        }
    } catch (...) {
        rollbackTransaction(db);
        throw;
    }
}

} // namespace karvo::sql
