#include "providers/database_providers_source.h"

namespace karvo {

DatabaseProvidersSource::DatabaseProvidersSource(DatabaseProviders& providers)
    : _providers(providers)
{
    Profiles& list = _providers.profilesProvider();
    _profiles.setValue(list.value());
    QObject::connect(&list, &Profiles::changed, &_profiles, [this, &list] { _profiles.setValue(list.value()); });
}

DatabaseProvidersSource::~DatabaseProvidersSource() = default;

DatabaseProvidersSource::Followed DatabaseProvidersSource::follow(std::shared_ptr<WatchedListBase> list)
{
    Followed followed { std::move(list), std::make_unique<Holder<quint64>>(0) };
    Holder<quint64>* version = followed.version.get();
    // Every change of state, a failure included, makes the readers read again.
    QObject::connect(followed.list.get(), &WatchedListBase::stateChanged, version,
        [version] { version->setValue(version->value() + 1); });
    return followed;
}

const HolderBase& DatabaseProvidersSource::scriptsWatch()
{
    if (!_scripts.list)
        _scripts = follow(_providers.scriptsProvider());
    return *_scripts.version;
}

QCoro::Task<QList<Script>> DatabaseProvidersSource::scripts()
{
    scriptsWatch();
    return static_cast<Scripts&>(*_scripts.list).future();
}

DatabaseProvidersSource::Followed& DatabaseProvidersSource::rulesOf(qint64 profileId)
{
    auto it = _rules.find(profileId);
    if (it == _rules.end()) {
        // The lists of profiles whose setup nobody watches any more stop their queries.
        std::erase_if(_rules, [](const auto& entry) { return !entry.second.version->isWatched(); });
        it = _rules.emplace(profileId, follow(_providers.addedRuleStreamProvider(profileId))).first;
    }
    return it->second;
}

const HolderBase& DatabaseProvidersSource::addedRulesWatch(qint64 profileId)
{
    return *rulesOf(profileId).version;
}

std::size_t DatabaseProvidersSource::followedRuleLists() const
{
    return _rules.size();
}

QCoro::Task<QList<Rule>> DatabaseProvidersSource::addedRules(qint64 profileId)
{
    return static_cast<AddedRuleStream&>(*rulesOf(profileId).list).future();
}

} // namespace karvo
