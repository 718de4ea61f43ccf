#include "database/scripts_dao.h"

#include "database/raw_records.h"
#include "database/sql.h"
#include "database/table_info.h"

using namespace Qt::StringLiterals;

namespace karvo {

Query<Script> ScriptsDao::all() const
{
    return { Table::scripts, [](QSqlDatabase& db) {
                QSqlQuery query = sql::exec(db, u"SELECT * FROM \"scripts\""_s);
                QList<Script> scripts;
                while (query.next())
                    scripts.append(toScript(RawScript::fromRow(query)));
                sql::checkRowsRead(query);
                return scripts;
            } };
}

void ScriptsDao::setAllWithBatch(Batch& batch, const QList<Script>& scripts) const
{
    QList<QVariantList> rows;
    QVariantList ids;
    for (const Script& script : scripts) {
        ids.append(script.id);
        rows.append(toCompanion(script).toRow());
    }
    setAll(batch, tables::scripts(), std::move(rows), idNotIn(ids));
}

} // namespace karvo
