#include "database/database.h"

#include "common/process_services.h"
#include "database/profiles_dao.h"
#include "database/raw_records.h"
#include "database/rules_dao.h"
#include "database/schema.h"
#include "database/scripts_dao.h"
#include "database/sql.h"
#include "platform/app_path.h"

namespace karvo {

Database::Database(QString path, QObject* parent)
    : QObject(parent)
    , _path(path)
    , _worker(std::move(path), &schema::migrate)
    , _profilesDao(std::make_unique<ProfilesDao>(*this))
    , _scriptsDao(std::make_unique<ScriptsDao>())
    , _rulesDao(std::make_unique<RulesDao>(*this))
{ }

Database::~Database() = default;

namespace {

QCoro::Task<> done()
{
    co_return;
}

} // namespace

// These build their steps outside any coroutine body: the steps own copies of their data,
// and only `write` awaits.
QCoro::Task<> Database::batch(Batch batch)
{
    if (batch.isEmpty())
        return done();
    const Tables touched = batch.tables();
    auto steps = std::make_shared<const Batch>(std::move(batch));
    return write(touched, std::function<void(QSqlDatabase&)>([steps](QSqlDatabase& db) {
        sql::inTransaction(db, [&] {
            for (const Batch::Step& step : steps->steps())
                step(db);
        });
    }));
}

QCoro::Task<> Database::put(const TableInfo& table, QVariantList row)
{
    return write(table.table, std::function<void(QSqlDatabase&)>([table, row = std::move(row)](QSqlDatabase& db) {
        karvo::put(db, table, row);
    }));
}

QCoro::Task<int> Database::remove(const TableInfo& table, Filter filter)
{
    Tables touched = table.table;
    // Links go along with their profile or rule.
    if (table.table == Table::profiles || table.table == Table::rules)
        touched |= Table::profileRuleLinks;
    return write(touched, std::function<int(QSqlDatabase&)>([table, filter = std::move(filter)](QSqlDatabase& db) {
        return karvo::remove(db, table, filter);
    }));
}

QCoro::Task<> Database::restore(
    QList<Profile> profiles, QList<Script> scripts, QList<Rule> rules, QList<ProfileRuleLink> links)
{
    if (profiles.isEmpty() && scripts.isEmpty() && rules.isEmpty() && links.isEmpty())
        return done();
    QList<RawProfile> records;
    for (const Profile& profile : profiles)
        records.append(toCompanion(profile));
    Batch batch;
    _profilesDao->putAllWithBatch(batch, records);
    _scriptsDao->setAllWithBatch(batch, scripts);
    _rulesDao->restoreWithBatch(batch, rules, links);
    return this->batch(std::move(batch));
}

QCoro::Task<> Database::close()
{
    co_await _worker.close();
}

namespace {
Database* processDatabase = nullptr;
} // namespace

Database& database()
{
    static Database* const instance = processDatabase
        = ProcessServices::keep(std::make_unique<Database>(appPath().databasePath()));
    return *instance;
}

void drainDatabase()
{
    if (processDatabase)
        processDatabase->drain();
}

} // namespace karvo

#include "moc_database.cpp"
