#include "database/watched_query.h"

namespace karvo {

WatchedQueryBase::WatchedQueryBase(Database& database, Tables tables, QObject* parent)
    : QObject(parent)
    , _database(database)
    , _tables(tables)
{
    connect(&_database, &Database::tablesChanged, this, [this](Tables touched) {
        if (_started && touched.testAnyFlags(_tables))
            run();
    });
}

void WatchedQueryBase::start()
{
    _started = true;
    run();
}

} // namespace karvo

#include "moc_watched_query.cpp"
