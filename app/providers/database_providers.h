#pragma once

// The lists of profiles, override scripts and rules that the rest of the application reads
// and writes. Each list follows a watched query of the database; a write changes the list at
// once and then the database, and the stored list replaces the value when the query delivers
// it after the commit. Every write is a task its caller awaits: when the database refuses it,
// the list shows what is stored again and the task throws the DatabaseWriteError, whose text
// says why in the user's words.

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QString>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include "common/error.h"
#include "database/database.h"
#include "database/watched_query.h"
#include "models/common.h"
#include "models/profile.h"
#include "models/rule.h"

namespace karvo {

// Awaits a database write. A failure is logged as "<what> ===> <cause>", then `showStored`
// puts the stored list back on screen (its own failure only logged), and the write's failure
// is thrown on.
QCoro::Task<> awaitWrite(QCoro::Task<> writing, QString what, std::function<QCoro::Task<>()> showStored);
template <typename R>
QCoro::Task<> awaitWrite(QCoro::Task<R> writing, QString what, std::function<QCoro::Task<>()> showStored)
{
    auto plain = [](QCoro::Task<R> inner) -> QCoro::Task<> { co_await std::move(inner); }(std::move(writing));
    return awaitWrite(std::move(plain), std::move(what), std::move(showStored));
}

// The state of a list fed by a query: loading, data or error. A loading or error state that
// follows data still carries the last list.
template <typename T> struct AsyncList
{
    enum class Status
    {
        loading,
        data,
        error
    };

    Status status = Status::loading;
    std::optional<QList<T>> list;
    std::exception_ptr error;
};

class WatchedListBase : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // The carried list differs from the one before (element by element); read `value()`.
    void changed();
    // Any change of state, including to loading or error with the same list.
    void stateChanged();
};

// A list that follows a watched query from the moment it is made until it is destroyed.
template <typename T> class WatchedList : public WatchedListBase
{
public:
    WatchedList(Database& database, Query<T> query, QString name, QObject* parent = nullptr)
        : WatchedListBase(parent)
        , _database(database)
        , _name(std::move(name))
        , _read(query)
        , _query(
              database, std::move(query), [this](const QList<T>& list) { deliver(list); },
              [this](std::exception_ptr error) { fail(error); })
    {
        _query.start();
    }

    ~WatchedList() override
    {
        for (auto& waiting : _waiting) {
            waiting->setException(std::make_exception_ptr(KarvoError(_name + QStringLiteral(" was disposed"))));
            waiting->finish();
        }
    }

    const QString& name() const { return _name; }
    const WatchedQueryBase& query() const { return _query; }
    const AsyncList<T>& state() const { return _state; }

    // The list the state carries; empty before the first delivery.
    QList<T> value() const { return _state.list.value_or(QList<T> {}); }

    // Shows `list` as data until the query delivers again.
    void setValue(QList<T> list)
    {
        AsyncList<T> next;
        next.status = AsyncList<T>::Status::data;
        next.list = std::move(list);
        setState(std::move(next));
    }

    // The latest list, or the first one delivered; a first delivery that failed throws.
    QCoro::Task<QList<T>> future()
    {
        if (_state.list)
            return ready(*_state.list);
        if (_state.status == AsyncList<T>::Status::error)
            return failed(_state.error);
        auto promise = std::make_shared<QPromise<QList<T>>>();
        promise->start();
        _waiting.push_back(promise);
        return awaitFuture(promise->future());
    }

protected:
    // Awaits a write of this list; when it fails, the stored list is read and shown again
    // before the failure goes on to the caller.
    template <typename R> QCoro::Task<> stored(QCoro::Task<R> writing, QString what)
    {
        std::function<QCoro::Task<>()> showStored
            = [self = QPointer<WatchedList>(this), database = &_database, read = _read] {
                  return showStoredOf(self, database, read);
              };
        auto awaiting = awaitWrite(std::move(writing), std::move(what), std::move(showStored));
        co_await std::move(awaiting);
    }

    Database& _database;

private:
    static QCoro::Task<> showStoredOf(QPointer<WatchedList> self, Database* database, Query<T> read)
    {
        auto reading = database->get(std::move(read));
        QList<T> list = co_await std::move(reading);
        if (self)
            self->setValue(std::move(list));
    }
    static QCoro::Task<QList<T>> ready(QList<T> list) { co_return list; }
    static QCoro::Task<QList<T>> failed(std::exception_ptr error)
    {
        std::rethrow_exception(error);
        co_return {};
    }
    static QCoro::Task<QList<T>> awaitFuture(QFuture<QList<T>> future) { co_return co_await future; }

    void deliver(const QList<T>& list)
    {
        setValue(list);
        for (auto& waiting : std::exchange(_waiting, {})) {
            waiting->addResult(list);
            waiting->finish();
        }
    }

    void fail(std::exception_ptr error)
    {
        AsyncList<T> next;
        next.status = AsyncList<T>::Status::error;
        next.list = _state.list;
        next.error = error;
        setState(std::move(next));
        if (_state.list)
            return;
        for (auto& waiting : std::exchange(_waiting, {})) {
            waiting->setException(error);
            waiting->finish();
        }
    }

    void setState(AsyncList<T> next)
    {
        const bool same = _state.list == next.list;
        _state = std::move(next);
        Q_EMIT stateChanged();
        if (!same)
            Q_EMIT changed();
    }

    QString _name;
    Query<T> _read;
    AsyncList<T> _state;
    WatchedQuery<T> _query;
    std::vector<std::shared_ptr<QPromise<QList<T>>>> _waiting;
};

// profilesProvider: the profile list, kept for the whole run. It takes every list the
// stored-profiles query (profilesStreamProvider) delivers and keeps the last one while that
// query fails; empty until the first delivery. A query run issued before the latest write
// here read the table before that write, so its list is older than the one shown: it is
// passed over, and the run that the write's commit starts brings the stored list.
class Profiles : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* providerName = "profilesProvider";

    explicit Profiles(Database& database, QObject* parent = nullptr);

    const QList<Profile>& value() const { return _value; }
    void setValue(QList<Profile> profiles);

    // profilesStreamProvider
    WatchedList<Profile>& stream() { return *_stream; }

    // Replaces the profile with the same id in place or appends it, its label first made
    // unique; the database keeps the profile's own order.
    [[nodiscard]] QCoro::Task<> put(Profile profile);
    // Removes the profiles with that id (the database drops their links too); their files stay.
    [[nodiscard]] QCoro::Task<> del(qint64 id);
    // The list becomes `profiles`; stored orders become 0, 1, 2, ... and profiles missing
    // from the list are deleted.
    [[nodiscard]] QCoro::Task<> setAndReorder(QList<Profile> profiles);

Q_SIGNALS:
    void changed();

private:
    // Marks what the query has issued so far as older than the list shown now.
    void wrote() { _runsBeforeWrite = _stream->query().issued(); }
    template <typename R> QCoro::Task<> stored(QCoro::Task<R> writing, QString what);

    Database& _database;
    QList<Profile> _value;
    std::unique_ptr<WatchedList<Profile>> _stream;
    quint64 _runsBeforeWrite = 0;
};

// scriptsProvider
class Scripts : public WatchedList<Script>
{
public:
    static constexpr const char* providerName = "scriptsProvider";

    explicit Scripts(Database& database, QObject* parent = nullptr);

    // Replaces the script with the same id in place, or appends it.
    [[nodiscard]] QCoro::Task<> put(Script script);
    // Whether a script carries exactly this label (case-sensitive).
    bool isExits(const QString& label) const;
    // Removes the script; an unknown id changes nothing and touches no table. Its file stays.
    [[nodiscard]] QCoro::Task<> del(qint64 id);
};

// globalRulesProvider
class GlobalRules : public WatchedList<Rule>
{
public:
    static constexpr const char* providerName = "globalRulesProvider";

    explicit GlobalRules(Database& database, QObject* parent = nullptr);

    // Replaces the rule with the same id in place or puts a new one first; stored as global.
    [[nodiscard]] QCoro::Task<> put(Rule rule);
    [[nodiscard]] QCoro::Task<> delAll(QSet<qint64> ids);
    // Moves the rule at `oldIndex` to the drop position `newIndex` (a position in the list
    // before the rule is taken out) and stores a key between its new neighbours' (rules
    // without a key between the top keyed ones and the drop place get keys too, so the rule
    // stays where it was dropped). Throws a
    // KarvoError when no such key exists; the list then shows the move, nothing is stored,
    // and the stored order returns with the next delivery.
    [[nodiscard]] QCoro::Task<> order(int oldIndex, int newIndex);
};

// addedRuleStreamProvider(profileId): the rules in force for one profile.
class AddedRuleStream : public WatchedList<Rule>
{
public:
    static constexpr const char* familyName = "addedRuleStreamProvider";

    AddedRuleStream(Database& database, qint64 profileId, QObject* parent = nullptr);

    qint64 profileId() const { return _profileId; }

private:
    qint64 _profileId;
};

// Where the database lists live. The profile list lives as long as this object; the other
// lists live while someone holds them (dropping the last holder stops the query, and the
// next request starts a new one), and asking again while one is held gives the same list.
class DatabaseProviders
{
public:
    explicit DatabaseProviders(Database& database);
    ~DatabaseProviders();

    // The lists of the running application: the last one made that still exists (pages
    // opened from anywhere reach the database's lists through it); null when there is none.
    static DatabaseProviders* current();

    Profiles& profilesProvider();
    std::shared_ptr<Scripts> scriptsProvider();
    std::shared_ptr<GlobalRules> globalRulesProvider();
    std::shared_ptr<AddedRuleStream> addedRuleStreamProvider(qint64 profileId);

private:
    Database& _database;
    std::unique_ptr<Profiles> _profiles;
    std::weak_ptr<Scripts> _scripts;
    std::weak_ptr<GlobalRules> _globalRules;
    std::map<qint64, std::weak_ptr<AddedRuleStream>> _addedRules;
};

} // namespace karvo
