#include "database/rules_dao.h"

#include "database/converters.h"
#include "database/database.h"
#include "database/raw_records.h"
#include "database/sql.h"
#include "database/table_info.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr Tables ruleTables = Table::rules | Table::profileRuleLinks;

QList<Rule> readRules(QSqlQuery& query)
{
    QList<Rule> rules;
    while (query.next()) {
        const QVariant order = query.value(2);
        rules.append(toRule({ query.value(0).toLongLong(), query.value(1).toString() },
            order.isNull() ? std::nullopt : std::optional<QString>(order.toString())));
    }
    sql::checkRowsRead(query);
    return rules;
}

QCoro::Task<> removeRows(QCoro::Task<int> removal)
{
    co_await std::move(removal);
}

} // namespace

Query<Rule> RulesDao::allGlobalAddedRules() const
{
    return { ruleTables, [](QSqlDatabase& db) {
                QSqlQuery query = sql::exec(db,
                    u"SELECT r.\"id\", r.\"value\", l.\"order\" FROM \"rules\" r "
                    "INNER JOIN \"profile_rule_mapping\" l ON l.\"rule_id\" = r.\"id\" "
                    "WHERE l.\"profile_id\" IS NULL "
                    "ORDER BY l.\"order\" DESC, l.\"id\" DESC"_s);
                return readRules(query);
            } };
}

Query<Rule> RulesDao::allAddedRules(qint64 profileId) const
{
    return { ruleTables, [profileId](QSqlDatabase& db) {
                const QString added = converters::enumToSql(RuleScene::added);
                const QString disabled = converters::enumToSql(RuleScene::disabled);
                QSqlQuery query = sql::exec(db,
                    u"SELECT r.\"id\", r.\"value\", l.\"order\" FROM \"rules\" r "
                    "INNER JOIN \"profile_rule_mapping\" l ON l.\"rule_id\" = r.\"id\" "
                    "WHERE (l.\"profile_id\" IS NULL OR (l.\"profile_id\" = ? AND l.\"scene\" = ?)) "
                    "AND l.\"rule_id\" NOT IN (SELECT d.\"rule_id\" FROM \"profile_rule_mapping\" d "
                    "WHERE d.\"profile_id\" = ? AND d.\"scene\" = ?) "
                    "ORDER BY CASE WHEN l.\"profile_id\" IS NULL THEN 1 END DESC, l.\"order\" DESC"_s,
                    { profileId, added, profileId, disabled });
                return readRules(query);
            } };
}

QCoro::Task<> RulesDao::putGlobalRule(Rule rule)
{
    ProfileRuleLink link;
    link.ruleId = rule.id;
    link.order = rule.order;
    const QVariantList ruleRow = toCompanion(rule).toRow();
    const QVariantList linkRow = toCompanion(link).toRow();
    return _database.write(ruleTables, std::function<void(QSqlDatabase&)>([ruleRow, linkRow](QSqlDatabase& db) {
        // Together, so a reader never sees the rule without its global link.
        sql::inTransaction(db, [&] {
            put(db, tables::rules(), ruleRow);
            put(db, tables::profileRuleLinks(), linkRow);
        });
    }));
}

QCoro::Task<> RulesDao::delRules(QList<qint64> ids)
{
    QVariantList values;
    for (qint64 id : ids)
        values.append(id);
    return removeRows(_database.remove(tables::rules(), idIn(values)));
}

QCoro::Task<> RulesDao::orderGlobalRule(qint64 id, QString order)
{
    return _database.write(Table::profileRuleLinks, std::function<void(QSqlDatabase&)>([id, order](QSqlDatabase& db) {
        sql::exec(db,
            u"UPDATE \"profile_rule_mapping\" SET \"order\" = ? "
            "WHERE \"profile_id\" IS NULL AND \"rule_id\" = ? AND \"scene\" IS NULL"_s,
            { order, id });
    }));
}

QCoro::Task<> RulesDao::orderGlobalRules(QList<std::pair<qint64, QString>> orders)
{
    return _database.write(Table::profileRuleLinks, std::function<void(QSqlDatabase&)>([orders](QSqlDatabase& db) {
        sql::inTransaction(db, [&] {
            for (const auto& [id, order] : orders)
                sql::exec(db,
                    u"UPDATE \"profile_rule_mapping\" SET \"order\" = ? "
                    "WHERE \"profile_id\" IS NULL AND \"rule_id\" = ? AND \"scene\" IS NULL"_s,
                    { order, id });
        });
    }));
}

void RulesDao::restoreWithBatch(Batch& batch, const QList<Rule>& rules, const QList<ProfileRuleLink>& links) const
{
    QList<QVariantList> ruleRows;
    QVariantList ruleIds;
    for (const Rule& rule : rules) {
        ruleIds.append(rule.id);
        ruleRows.append(toCompanion(rule).toRow());
    }
    setAll(batch, tables::rules(), std::move(ruleRows), idNotIn(ruleIds));

    QList<QVariantList> linkRows;
    QVariantList linkIds;
    for (const ProfileRuleLink& link : links) {
        RawProfileRuleLink raw = toCompanion(link);
        linkIds.append(raw.id);
        linkRows.append(raw.toRow());
    }
    setAll(batch, tables::profileRuleLinks(), std::move(linkRows), idNotIn(linkIds));
}

} // namespace karvo
