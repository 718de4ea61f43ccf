#include "database/profiles_dao.h"

#include "database/database.h"
#include "database/sql.h"
#include "database/table_info.h"

using namespace Qt::StringLiterals;

namespace karvo {

Query<Profile> ProfilesDao::all() const
{
    return { Table::profiles, [](QSqlDatabase& db) {
                QSqlQuery query
                    = sql::exec(db, u"SELECT * FROM \"profiles\" ORDER BY \"order\" ASC NULLS LAST, \"id\" ASC"_s);
                QList<Profile> profiles;
                while (query.next())
                    profiles.append(toProfile(RawProfile::fromRow(query)));
                sql::checkRowsRead(query);
                return profiles;
            } };
}

QCoro::Task<> ProfilesDao::setAll(QList<Profile> profiles)
{
    Batch batch;
    setAllWithBatch(batch, profiles);
    return _database.batch(std::move(batch));
}

void ProfilesDao::setAllWithBatch(Batch& batch, const QList<Profile>& profiles) const
{
    QList<QVariantList> rows;
    QVariantList ids;
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        ids.append(profiles[i].id);
        rows.append(toCompanion(profiles[i], qint64(i)).toRow());
    }
    karvo::setAll(batch, tables::profiles(), std::move(rows), idNotIn(ids));
    // Deleted profiles take their links with them.
    batch.touch(Table::profileRuleLinks);
}

void ProfilesDao::putAllWithBatch(Batch& batch, const QList<RawProfile>& records) const
{
    QList<QVariantList> rows;
    for (const RawProfile& record : records)
        rows.append(record.toRow());
    batch.add(Table::profiles, [rows = std::move(rows)](QSqlDatabase& db) {
        for (const QVariantList& row : rows)
            put(db, tables::profiles(), row);
    });
}

} // namespace karvo
