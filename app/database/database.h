#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "database/database_types.h"
#include "database/database_worker.h"
#include "common/error.h"
#include "database/table_info.h"

namespace karvo {

// A write the database did not store. The message is the text shown to the user (the file and
// the cause in their language); `cause` is SQLite's own account, for the log. Nothing of the
// write was kept: every write runs in one statement or one transaction.
class DatabaseWriteError : public KarvoError
{
public:
    DatabaseWriteError(const QString& path, int code, QString cause);

    // SQLite's result code, -1 when the failure was not SQLite's.
    int code() const noexcept { return _code; }
    const QString& cause() const noexcept { return _cause; }
    // The message in the language shown now (for a failure said later than it happened).
    QString worded() const;

private:
    QString _path;
    int _code;
    QString _cause;
};

struct Profile;
struct ProfileRuleLink;
struct Rule;
struct Script;
class ProfilesDao;
class RulesDao;
class ScriptsDao;

// The local database of profiles, scripts, rules and their links. Every statement runs on
// the database's own thread, one at a time in the order issued; the file is opened (and
// laid out when new) by the first statement. After each committed write `tablesChanged`
// names the tables it touched, so watched queries can run again.
class Database : public QObject
{
    Q_OBJECT

public:
    explicit Database(QString path, QObject* parent = nullptr);
    ~Database() override;

    const QString& path() const { return _path; }

    ProfilesDao& profilesDao() { return *_profilesDao; }
    ScriptsDao& scriptsDao() { return *_scriptsDao; }
    RulesDao& rulesDao() { return *_rulesDao; }

    // Runs a query once.
    template <typename T> QCoro::Task<QList<T>> get(Query<T> query)
    {
        return _worker.run<QList<T>>(std::move(query.read));
    }
    // Queues a query without awaiting it (watched queries keep the future).
    template <typename T> QFuture<QList<T>> submit(Query<T> query)
    {
        return _worker.submit<QList<T>>(std::move(query.read));
    }

    // Queues one write step now; `touched` names the tables it may change, announced once
    // the step has succeeded. A step that fails throws a DatabaseWriteError.
    template <typename R = void> QCoro::Task<R> write(Tables touched, std::function<R(QSqlDatabase&)> step)
    {
        return announceWhenDone<R>(touched, _worker.submit<R>(std::move(step)));
    }
    // Runs every step of `batch` in one transaction: all or nothing. An empty batch runs nothing.
    QCoro::Task<> batch(Batch batch);

    // Upserts one row (values in column order).
    QCoro::Task<> put(const TableInfo& table, QVariantList row);
    // Deletes the rows `filter` selects, with the links of deleted profiles or rules.
    QCoro::Task<int> remove(const TableInfo& table, Filter filter);

    // Stores a whole set of data in one transaction: profiles are upserted (none removed),
    // scripts, rules and links end up exactly as given. Four empty lists do nothing.
    QCoro::Task<> restore(
        QList<Profile> profiles, QList<Script> scripts, QList<Rule> rules, QList<ProfileRuleLink> links);

    // Closes the connection (before the file is deleted); a later statement reopens it.
    QCoro::Task<> close();
    // Blocks until every statement issued so far has run, then closes the connection.
    void drain() { _worker.drain(); }

    // The damaged file that was moved aside for a fresh one since the last call, if any: known
    // once a statement has run.
    std::optional<DatabaseWorker::Damage> takeDamage() { return _worker.takeDamage(); }

Q_SIGNALS:
    void tablesChanged(karvo::Tables tables);

private:
    template <typename R> QCoro::Task<R> announceWhenDone(Tables touched, QFuture<R> future)
    {
        QPointer<Database> self(this);
        const QString path = _path;
        std::exception_ptr failure;
        try {
            if constexpr (std::is_void_v<R>) {
                co_await future;
                if (self)
                    Q_EMIT self->tablesChanged(touched);
                co_return;
            } else {
                R result = co_await future;
                if (self)
                    Q_EMIT self->tablesChanged(touched);
                co_return result;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Worded here, on the interface thread, in the language shown now.
        throwWriteError(path, failure);
    }
    [[noreturn]] static void throwWriteError(const QString& path, const std::exception_ptr& failure);

    QString _path;
    DatabaseWorker _worker;
    std::unique_ptr<ProfilesDao> _profilesDao;
    std::unique_ptr<ScriptsDao> _scriptsDao;
    std::unique_ptr<RulesDao> _rulesDao;
};

// The process-wide database at "database.sqlite" in the home directory, created on first use.
Database& database();
// At the end of the process: runs what is still queued for the process-wide database, if it
// was ever opened.
void drainDatabase();

} // namespace karvo
