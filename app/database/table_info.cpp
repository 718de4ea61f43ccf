#include "database/table_info.h"

#include "common/json.h"
#include "database/sql.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace tables {

const TableInfo& profiles()
{
    static const TableInfo info { Table::profiles, u"profiles"_s,
        { u"id"_s, u"label"_s, u"current_group_name"_s, u"url"_s, u"last_update_date"_s, u"overwrite_type"_s,
            u"script_id"_s, u"auto_update_duration_millis"_s, u"subscription_info"_s, u"auto_update"_s,
            u"selected_map"_s, u"unfold_set"_s, u"order"_s } };
    return info;
}

const TableInfo& scripts()
{
    static const TableInfo info { Table::scripts, u"scripts"_s, { u"id"_s, u"label"_s, u"last_update_time"_s } };
    return info;
}

const TableInfo& rules()
{
    static const TableInfo info { Table::rules, u"rules"_s, { u"id"_s, u"value"_s } };
    return info;
}

const TableInfo& profileRuleLinks()
{
    static const TableInfo info { Table::profileRuleLinks, u"profile_rule_mapping"_s,
        { u"id"_s, u"profile_id"_s, u"rule_id"_s, u"scene"_s, u"order"_s } };
    return info;
}

} // namespace tables

namespace {

QString quoted(const QString& identifier)
{
    return u'"' + identifier + u'"';
}

QString jsonArrayOf(const QVariantList& ids)
{
    json::Json array = json::Json::array();
    for (const QVariant& id : ids) {
        if (id.typeId() == QMetaType::QString)
            array.push_back(json::str(id.toString()));
        else
            array.push_back(id.toLongLong());
    }
    return QString::fromUtf8(json::dump(array));
}

} // namespace

Filter idNotIn(const QVariantList& ids)
{
    return { u"\"id\" NOT IN (SELECT value FROM json_each(?))"_s, { jsonArrayOf(ids) } };
}

Filter idIn(const QVariantList& ids)
{
    return { u"\"id\" IN (SELECT value FROM json_each(?))"_s, { jsonArrayOf(ids) } };
}

Filter columnEquals(const QString& column, const QVariant& value)
{
    return { quoted(column) + u" = ?"_s, { value } };
}

void put(QSqlDatabase& db, const TableInfo& table, const QVariantList& row)
{
    QStringList names;
    QStringList placeholders;
    QStringList updates;
    for (const QString& column : table.columns) {
        names << quoted(column);
        placeholders << u"?"_s;
        if (column != u"id")
            updates << quoted(column) + u" = excluded."_s + quoted(column);
    }
    const QString statement = u"INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (\"id\") DO UPDATE SET %4"_s.arg(
        quoted(table.name), names.join(u", "_s), placeholders.join(u", "_s), updates.join(u", "_s));
    sql::exec(db, statement, row);
}

int remove(QSqlDatabase& db, const TableInfo& table, const Filter& filter)
{
    QSqlQuery query = sql::exec(db, u"DELETE FROM %1 WHERE %2"_s.arg(quoted(table.name), filter.where), filter.values);
    return query.numRowsAffected();
}

void setAll(Batch& batch, const TableInfo& table, QList<QVariantList> rows, Filter filter)
{
    batch.add(table.table, [table, rows = std::move(rows)](QSqlDatabase& db) {
        for (const QVariantList& row : rows)
            put(db, table, row);
    });
    batch.add(table.table, [table, filter = std::move(filter)](QSqlDatabase& db) { remove(db, table, filter); });
}

} // namespace karvo
