#pragma once

#include <QList>

#include <qcoro/qcorotask.h>

#include "database/database_types.h"
#include "database/raw_records.h"

namespace karvo {

class Database;

// Reads and writes the "profiles" table.
class ProfilesDao
{
public:
    explicit ProfilesDao(Database& database)
        : _database(database)
    { }

    // Every profile by "order" (NULL after all numbers), then by id.
    Query<Profile> all() const;
    // Stores exactly `profiles`, with orders 0, 1, 2, ... in list order, in one transaction.
    QCoro::Task<> setAll(QList<Profile> profiles);
    void setAllWithBatch(Batch& batch, const QList<Profile>& profiles) const;
    // Upserts the records; deletes nothing.
    void putAllWithBatch(Batch& batch, const QList<RawProfile>& records) const;

private:
    Database& _database;
};

} // namespace karvo
