#include "database/database_worker.h"

#include <atomic>

#include <QSqlError>

#include "common/damaged_file.h"
#include "common/error.h"
#include "common/print.h"
#include "database/sql.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

QString nextConnectionName()
{
    static std::atomic<int> counter { 0 };
    return u"karvo-database-%1"_s.arg(counter.fetch_add(1));
}

} // namespace

DatabaseWorker::DatabaseWorker(QString path, OpenStep open)
    : _path(std::move(path))
    , _open(std::move(open))
    , _connectionName(nextConnectionName())
    , _context(new QObject)
{
    _thread.setObjectName(u"database"_s);
    _context->moveToThread(&_thread);
    QObject::connect(&_thread, &QThread::finished, _context, &QObject::deleteLater);
    _thread.start();
}

DatabaseWorker::~DatabaseWorker()
{
    // Runs after every job already queued, so nothing submitted is dropped; quitting from
    // inside the thread keeps the loop from ending before the queue is drained.
    post([this] {
        closeConnection();
        QThread::currentThread()->quit();
    });
    _thread.wait();
}

void DatabaseWorker::post(std::function<void()> task)
{
    // Queued calls to one receiver are delivered in the order they were posted.
    QMetaObject::invokeMethod(_context, std::move(task), Qt::QueuedConnection);
}

QSqlDatabase& DatabaseWorker::connection()
{
    if (_ready)
        return _db;
    try {
        openConnection();
    } catch (const sql::SqlError& error) {
        // Only damage: a file that is busy, locked, full or not readable stays where it is.
        if (!error.isDamage())
            throw;
        closeConnection();
        const std::optional<QString> copy = moveDamagedAside(_path, { u"-journal"_s, u"-wal"_s, u"-shm"_s });
        if (!copy)
            throw KarvoError(u"The database %1 is damaged (%2) and could not be moved aside"_s.arg(_path, error.message()));
        commonPrint().log(u"The database %1 is damaged (%2); it was moved to %3 and a fresh one is used"_s.arg(
                              _path, error.message(), *copy),
            LogLevel::error);
        {
            const std::lock_guard lock(_damageMutex);
            _damage = Damage { _path, *copy, error.message() };
        }
        openConnection();
    }
    return _db;
}

std::optional<DatabaseWorker::Damage> DatabaseWorker::takeDamage()
{
    const std::lock_guard lock(_damageMutex);
    return std::exchange(_damage, std::nullopt);
}

void DatabaseWorker::openConnection()
{
    if (!_db.isValid())
        _db = QSqlDatabase::addDatabase(u"QSQLITE"_s, _connectionName);
    _db.setDatabaseName(_path);
    if (!_db.isOpen() && !_db.open()) {
        bool known = false;
        const int code = _db.lastError().nativeErrorCode().toInt(&known);
        throw sql::SqlError(u"Cannot open the database %1: %2"_s.arg(_path, _db.lastError().text()), known ? code : -1);
    }
    try {
        _open(_db);
    } catch (...) {
        _db.close();
        throw;
    }
    _ready = true;
}

void DatabaseWorker::closeConnection()
{
    _ready = false;
    if (!_db.isValid())
        return;
    _db.close();
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_connectionName);
}

void DatabaseWorker::drain()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    post([this, promise] {
        closeConnection();
        promise->finish();
    });
    future.waitForFinished();
}

QCoro::Task<> DatabaseWorker::close()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    post([this, promise] {
        closeConnection();
        promise->finish();
    });
    co_await future;
}

} // namespace karvo
