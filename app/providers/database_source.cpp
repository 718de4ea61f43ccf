#include "providers/database_source.h"

#include "common/error.h"

namespace karvo {

QCoro::Task<QList<Script>> MemoryDatabaseSource::scripts()
{
    if (_scriptsFailure)
        throw KarvoError(*_scriptsFailure);
    co_return _scripts.value();
}

QCoro::Task<QList<Rule>> MemoryDatabaseSource::addedRules(qint64 profileId)
{
    co_return rulesOf(profileId).value();
}

void MemoryDatabaseSource::setScriptsFailure(std::optional<QString> failure)
{
    _scriptsFailure = std::move(failure);
    Q_EMIT _scripts.changed(); // readers of the list try again
}

Holder<QList<Rule>>& MemoryDatabaseSource::rulesOf(qint64 profileId)
{
    auto& slot = _rules[profileId];
    if (!slot)
        slot = std::make_unique<Holder<QList<Rule>>>();
    return *slot;
}

} // namespace karvo
