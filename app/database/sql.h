#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace karvo::sql {

// Prepares `statement`, binds `values` to its "?" placeholders in order and runs it.
// Values never go into the statement text. A failure is a KarvoError naming the cause.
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
