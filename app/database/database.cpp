#include "database/database.h"

#include <QFileInfo>

#include "common/process_services.h"
#include "database/profiles_dao.h"
#include "database/raw_records.h"
#include "database/rules_dao.h"
#include "database/schema.h"
#include "database/scripts_dao.h"
#include "database/sql.h"
#include "l10n/app_localizations.h"
#include "platform/app_path.h"

namespace karvo {

namespace {

// SQLite's primary result codes that say why a write was refused.
constexpr int sqlitePerm = 3;
constexpr int sqliteReadOnly = 8;
constexpr int sqliteIoError = 10;
constexpr int sqliteFull = 13;
constexpr int sqliteCantOpen = 14;
constexpr int sqliteAuth = 23;

QString writeFailureText(const QString& path, int code, const QString& cause)
{
    const QString name = QFileInfo(path).fileName();
    switch (code < 0 ? code : code & 0xFF) {
    case sqliteFull:
        return l10n().saveFailedDiskFull(name);
    case sqlitePerm:
    case sqliteReadOnly:
    case sqliteCantOpen:
    case sqliteAuth:
        return l10n().saveFailedNotWritable(name);
    case sqliteIoError:
        return l10n().fileSaveFailed(name, l10n().diskWriteFailed());
    default:
        return l10n().fileSaveFailed(name, cause);
    }
}

} // namespace

DatabaseWriteError::DatabaseWriteError(const QString& path, int code, QString cause)
    : KarvoError(writeFailureText(path, code, cause))
    , _path(path)
    , _code(code)
    , _cause(std::move(cause))
{ }

QString DatabaseWriteError::worded() const
{
    return writeFailureText(_path, _code, _cause);
}

void Database::throwWriteError(const QString& path, const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseWriteError&) {
        throw;
    } catch (const sql::SqlError& error) {
        throw DatabaseWriteError(path, error.code(), error.message());
    } catch (...) {
        throw DatabaseWriteError(path, -1, errorText(failure));
    }
}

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
