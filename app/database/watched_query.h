#pragma once

#include <exception>
#include <functional>

#include <QFutureWatcher>
#include <QList>
#include <QObject>

#include "database/database.h"

namespace karvo {

// Keeps a query running: once when started and again after every committed write that
// touched one of its tables. Deliveries arrive in the order the runs were issued; a run
// that ends after a later one is dropped. Destroying the object stops the watch.
class WatchedQueryBase : public QObject
{
    Q_OBJECT

public:
    WatchedQueryBase(Database& database, Tables tables, QObject* parent);

    // Runs the query now (and from then on after each relevant write).
    void start();

    // Runs issued so far, and the run whose outcome was delivered last.
    quint64 issued() const { return _issued; }
    quint64 delivered() const { return _delivered; }

protected:
    virtual void run() = 0;

    Database& _database;
    quint64 _issued = 0; // runs issued
    quint64 _delivered = 0; // latest run whose outcome was delivered

private:
    Tables _tables;
    bool _started = false;
};

template <typename T> class WatchedQuery : public WatchedQueryBase
{
public:
    using OnData = std::function<void(const QList<T>&)>;
    using OnError = std::function<void(std::exception_ptr)>;

    WatchedQuery(Database& database, Query<T> query, OnData onData, OnError onError, QObject* parent = nullptr)
        : WatchedQueryBase(database, query.tables, parent)
        , _query(std::move(query))
        , _onData(std::move(onData))
        , _onError(std::move(onError))
    { }

protected:
    void run() override
    {
        const quint64 run = ++_issued;
        auto* watcher = new QFutureWatcher<QList<T>>(this);
        QObject::connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run] {
            watcher->deleteLater();
            if (run < _delivered)
                return;
            _delivered = run;
            QList<T> list;
            try {
                list = watcher->result();
            } catch (...) {
                _onError(std::current_exception());
                return;
            }
            _onData(list);
        });
        watcher->setFuture(_database.submit(_query));
    }

private:
    Query<T> _query;
    OnData _onData;
    OnError _onError;
};

} // namespace karvo
