#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSqlDatabase>
#include <QString>
#include <QThread>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace karvo {

// Owns the one SQLite connection and the thread it lives on. Jobs run on that thread one
// at a time, in the order they were submitted; callers await their results. The
// connection is opened by the first job, through the `open` step given at construction,
// which is tried again by later jobs as long as it fails. A file found damaged on opening is
// moved aside (kept as a copy beside it) and a fresh one is opened in its place.
class DatabaseWorker
{
public:
    using OpenStep = std::function<void(QSqlDatabase&)>;

    // A damaged file that was replaced by a fresh one: where it was, where its copy is, and why.
    struct Damage
    {
        QString path;
        QString copy;
        QString reason;
    };

    DatabaseWorker(QString path, OpenStep open);
    ~DatabaseWorker();

    DatabaseWorker(const DatabaseWorker&) = delete;
    DatabaseWorker& operator=(const DatabaseWorker&) = delete;

    // Queues `job` now (so submission order is run order, even when the caller never
    // awaits) and completes with its result or rethrows what it threw.
    template <typename R> QCoro::Task<R> run(std::function<R(QSqlDatabase&)> job)
    {
        return awaitFuture(submit(std::move(job)));
    }

    template <typename R> QFuture<R> submit(std::function<R(QSqlDatabase&)> job)
    {
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        post([this, promise, job = std::move(job)] {
            try {
                QSqlDatabase& db = connection();
                if constexpr (std::is_void_v<R>)
                    job(db);
                else
                    promise->addResult(job(db));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Closes the connection; a later job opens it again. Completes once closed.
    QCoro::Task<> close();
    // Blocks until every job submitted so far has run and the connection is closed; for the
    // end of the process, when no event loop is left to await with.
    void drain();

    // The damaged file replaced since the last call, if any; from any thread.
    std::optional<Damage> takeDamage();

private:
    template <typename R> static QCoro::Task<R> awaitFuture(QFuture<R> future) { co_return co_await future; }

    void post(std::function<void()> task);
    QSqlDatabase& connection();
    void openConnection();
    void closeConnection();

    QString _path;
    OpenStep _open;
    QString _connectionName;
    QThread _thread;
    QObject* _context; // lives on _thread; deleted there
    // Touched only on _thread.
    QSqlDatabase _db;
    bool _ready = false;
    std::mutex _damageMutex;
    std::optional<Damage> _damage;
};

} // namespace karvo
