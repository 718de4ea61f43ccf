#include "providers/database_providers.h"

#include "common/indexing.h"
#include "common/print.h"
#include "database/profiles_dao.h"
#include "database/raw_records.h"
#include "database/rules_dao.h"
#include "database/scripts_dao.h"
#include "database/table_info.h"

using namespace Qt::StringLiterals;

namespace karvo {

QCoro::Task<> awaitWrite(QCoro::Task<> writing, QString what, std::function<QCoro::Task<>()> showStored)
{
    std::exception_ptr failure;
    try {
        co_await std::move(writing);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    const auto cause = [](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const DatabaseWriteError& written) {
            return written.cause();
        } catch (...) {
            return errorText(error);
        }
    };
    commonPrint().log(what + u" ===> "_s + cause(failure), LogLevel::warning);
    try {
        auto showing = showStored();
        co_await std::move(showing);
    } catch (...) {
        commonPrint().log(what + u": the stored list could not be read ===> "_s + errorText(std::current_exception()),
            LogLevel::warning);
    }
    std::rethrow_exception(failure);
}

// ---- Profiles ----------------------------------------------------------------------------

Profiles::Profiles(Database& database, QObject* parent)
    : QObject(parent)
    , _database(database)
    , _stream(
          std::make_unique<WatchedList<Profile>>(database, database.profilesDao().all(), u"profilesStreamProvider"_s))
{
    // A failed query keeps the last list: only deliveries of data reach the value, and only
    // from runs that read the table after the latest write here.
    connect(_stream.get(), &WatchedListBase::stateChanged, this, [this] {
        if (_stream->state().status != AsyncList<Profile>::Status::data
            || _stream->query().delivered() <= _runsBeforeWrite)
            return;
        setValue(*_stream->state().list);
    });
}

void Profiles::setValue(QList<Profile> profiles)
{
    if (_value == profiles)
        return;
    _value = std::move(profiles);
    Q_EMIT changed();
}

template <typename R> QCoro::Task<> Profiles::stored(QCoro::Task<R> writing, QString what)
{
    std::function<QCoro::Task<>()> showStored = [self = QPointer<Profiles>(this), database = &_database] {
        return [](QPointer<Profiles> self, Database* database) -> QCoro::Task<> {
            auto reading = database->get(database->profilesDao().all());
            QList<Profile> list = co_await std::move(reading);
            if (self)
                self->setValue(std::move(list));
        }(self, database);
    };
    auto awaiting = awaitWrite(std::move(writing), std::move(what), std::move(showStored));
    co_await std::move(awaiting);
}

QCoro::Task<> Profiles::put(Profile profile)
{
    wrote();
    auto [profiles, stored] = copyAndAddProfile(_value, profile);
    setValue(std::move(profiles));
    auto writing = this->stored(_database.put(tables::profiles(), toCompanion(stored).toRow()), u"Profiles.put"_s);
    co_await std::move(writing);
}

QCoro::Task<> Profiles::del(qint64 id)
{
    wrote();
    QList<Profile> profiles = _value;
    profiles.removeIf([id](const Profile& profile) { return profile.id == id; });
    setValue(std::move(profiles));
    auto writing = stored(_database.remove(tables::profiles(), columnEquals(u"id"_s, id)), u"Profiles.del"_s);
    co_await std::move(writing);
}

QCoro::Task<> Profiles::setAndReorder(QList<Profile> profiles)
{
    wrote();
    setValue(profiles);
    auto writing = stored(_database.profilesDao().setAll(std::move(profiles)), u"Profiles.setAndReorder"_s);
    co_await std::move(writing);
}

// ---- Scripts -----------------------------------------------------------------------------

Scripts::Scripts(Database& database, QObject* parent)
    : WatchedList<Script>(database, database.scriptsDao().all(), QString::fromLatin1(providerName), parent)
{ }

QCoro::Task<> Scripts::put(Script script)
{
    QList<Script> scripts = value();
    auto it = std::find_if(scripts.begin(), scripts.end(), [&](const Script& s) { return s.id == script.id; });
    if (it != scripts.end())
        *it = script;
    else
        scripts.append(script);
    setValue(std::move(scripts));
    auto writing = stored(_database.put(tables::scripts(), toCompanion(script).toRow()), u"Scripts.put"_s);
    co_await std::move(writing);
}

bool Scripts::isExits(const QString& label) const
{
    const QList<Script> scripts = value();
    return std::any_of(scripts.begin(), scripts.end(), [&](const Script& s) { return s.label == label; });
}

QCoro::Task<> Scripts::del(qint64 id)
{
    QList<Script> scripts = value();
    if (scripts.removeIf([id](const Script& s) { return s.id == id; }) == 0)
        co_return;
    setValue(std::move(scripts));
    auto writing = stored(_database.remove(tables::scripts(), columnEquals(u"id"_s, id)), u"Scripts.del"_s);
    co_await std::move(writing);
}

// ---- GlobalRules -------------------------------------------------------------------------

GlobalRules::GlobalRules(Database& database, QObject* parent)
    : WatchedList<Rule>(database, database.rulesDao().allGlobalAddedRules(), QString::fromLatin1(providerName), parent)
{ }

QCoro::Task<> GlobalRules::put(Rule rule)
{
    setValue(copyAndPut(value(), rule));
    auto writing = stored(_database.rulesDao().putGlobalRule(rule), u"GlobalRules.put"_s);
    co_await std::move(writing);
}

QCoro::Task<> GlobalRules::delAll(QSet<qint64> ids)
{
    QList<Rule> rules = value();
    rules.removeIf([&](const Rule& rule) { return ids.contains(rule.id); });
    setValue(std::move(rules));
    auto writing
        = stored(_database.rulesDao().delRules(QList<qint64>(ids.begin(), ids.end())), u"GlobalRules.delAll"_s);
    co_await std::move(writing);
}

QCoro::Task<> GlobalRules::order(int oldIndex, int newIndex)
{
    QList<Rule> rules = value();
    if (oldIndex < 0 || oldIndex >= rules.size() || newIndex < 0 || newIndex > rules.size())
        co_return;
    const int target = oldIndex < newIndex ? newIndex - 1 : newIndex;
    const Rule moved = rules.takeAt(oldIndex);
    rules.insert(target, moved);
    setValue(rules);

    // The list runs by descending key, and rules without a key follow all keyed ones. A rule
    // dropped below keyless rules would float back above them with a key of its own, so the
    // keyless rules from the first one down to the drop place get keys too, in their order.
    int first = target;
    for (int i = 0; i < target; ++i) {
        if (!rules[i].order) {
            first = i;
            break;
        }
    }
    std::optional<QString> above = first > 0 ? rules[first - 1].order : std::nullopt;
    const std::optional<QString> below
        = first == target && target + 1 < rules.size() ? rules[target + 1].order : std::nullopt;
    QList<std::pair<qint64, QString>> orders;
    for (int i = first; i <= target; ++i) {
        const std::optional<QString> key = indexing().generateKeyBetween(i == target ? below : std::nullopt, above);
        if (!key)
            throw KarvoError(
                u"No order key is left between %1 and %2"_s.arg(below.value_or(u"-"_s), above.value_or(u"-"_s)));
        rules[i].order = key;
        orders.append({ rules[i].id, *key });
        above = key;
    }
    setValue(rules);
    auto writing = stored(_database.rulesDao().orderGlobalRules(std::move(orders)), u"GlobalRules.order"_s);
    co_await std::move(writing);
}

// ---- AddedRuleStream ---------------------------------------------------------------------

AddedRuleStream::AddedRuleStream(Database& database, qint64 profileId, QObject* parent)
    : WatchedList<Rule>(database, database.rulesDao().allAddedRules(profileId),
        u"%1(%2)"_s.arg(QString::fromLatin1(familyName)).arg(profileId), parent)
    , _profileId(profileId)
{ }

// ---- DatabaseProviders -------------------------------------------------------------------

namespace {

DatabaseProviders*& currentProviders()
{
    static DatabaseProviders* providers = nullptr;
    return providers;
}

} // namespace

DatabaseProviders::DatabaseProviders(Database& database)
    : _database(database)
{
    currentProviders() = this;
}

DatabaseProviders::~DatabaseProviders()
{
    if (currentProviders() == this)
        currentProviders() = nullptr;
}

DatabaseProviders* DatabaseProviders::current()
{
    return currentProviders();
}

Profiles& DatabaseProviders::profilesProvider()
{
    if (!_profiles)
        _profiles = std::make_unique<Profiles>(_database);
    return *_profiles;
}

namespace {

template <typename T, typename Make> std::shared_ptr<T> sharedWhileHeld(std::weak_ptr<T>& slot, Make make)
{
    std::shared_ptr<T> held = slot.lock();
    if (!held) {
        held = make();
        slot = held;
    }
    return held;
}

} // namespace

std::shared_ptr<Scripts> DatabaseProviders::scriptsProvider()
{
    return sharedWhileHeld(_scripts, [this] { return std::make_shared<Scripts>(_database); });
}

std::shared_ptr<GlobalRules> DatabaseProviders::globalRulesProvider()
{
    return sharedWhileHeld(_globalRules, [this] { return std::make_shared<GlobalRules>(_database); });
}

std::shared_ptr<AddedRuleStream> DatabaseProviders::addedRuleStreamProvider(qint64 profileId)
{
    // Forget the lists nobody holds any more, so the map does not grow with every profile seen.
    std::erase_if(_addedRules, [](const auto& entry) { return entry.second.expired(); });
    return sharedWhileHeld(
        _addedRules[profileId], [this, profileId] { return std::make_shared<AddedRuleStream>(_database, profileId); });
}

} // namespace karvo

#include "moc_database_providers.cpp"
