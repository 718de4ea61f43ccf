#pragma once

// The derived states' view of the database lists: the profile list mirrored into a holder,
// and the scripts and each profile's rules in force, held (and so kept watched) for as long
// as this object lives. Writes go through the lists themselves, never through the mirror.

#include <map>
#include <memory>

#include "providers/database_providers.h"
#include "providers/database_source.h"

namespace karvo {

class DatabaseProvidersSource : public DatabaseSource
{
public:
    explicit DatabaseProvidersSource(DatabaseProviders& providers);
    ~DatabaseProvidersSource() override;

    Holder<QList<Profile>>& profiles() override { return _profiles; }
    const HolderBase& scriptsWatch() override;
    QCoro::Task<QList<Script>> scripts() override;
    const HolderBase& addedRulesWatch(qint64 profileId) override;
    QCoro::Task<QList<Rule>> addedRules(qint64 profileId) override;

    // How many profiles' rule lists are followed now.
    std::size_t followedRuleLists() const;

private:
    struct Followed
    {
        std::shared_ptr<WatchedListBase> list;
        std::unique_ptr<Holder<quint64>> version; // counts the list's changes of state
    };

    Followed& rulesOf(qint64 profileId);
    static Followed follow(std::shared_ptr<WatchedListBase> list);

    DatabaseProviders& _providers;
    Holder<QList<Profile>> _profiles;
    Followed _scripts;
    std::map<qint64, Followed> _rules;
};

} // namespace karvo
