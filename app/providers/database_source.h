#pragma once

// What the derived states read of the local database: the watched profile list, and the
// scripts and a profile's rules in force, which arrive asynchronously. The database layer
// implements it; MemoryDatabaseSource stands in where no database runs.

#include <map>
#include <optional>

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "models/common.h"
#include "models/profile.h"
#include "models/rule.h"
#include "providers/holder.h"

namespace karvo {

class DatabaseSource
{
public:
    virtual ~DatabaseSource() = default;

    // The current profiles; notifies when the list changes.
    virtual Holder<QList<Profile>>& profiles() = 0;

    // Notifies when the scripts list changes; scripts() gives the current list, waiting for
    // the first delivery, and throws when the list cannot be read.
    virtual const HolderBase& scriptsWatch() = 0;
    virtual QCoro::Task<QList<Script>> scripts() = 0;

    // The same for the rules in force of one profile.
    virtual const HolderBase& addedRulesWatch(qint64 profileId) = 0;
    virtual QCoro::Task<QList<Rule>> addedRules(qint64 profileId) = 0;
};

// Lists kept in memory, delivered at once.
class MemoryDatabaseSource : public DatabaseSource
{
public:
    Holder<QList<Profile>>& profiles() override { return _profiles; }
    const HolderBase& scriptsWatch() override { return _scripts; }
    QCoro::Task<QList<Script>> scripts() override;
    const HolderBase& addedRulesWatch(qint64 profileId) override { return rulesOf(profileId); }
    QCoro::Task<QList<Rule>> addedRules(qint64 profileId) override;

    void setScripts(QList<Script> scripts) { _scripts.setValue(std::move(scripts)); }
    void setAddedRules(qint64 profileId, QList<Rule> rules) { rulesOf(profileId).setValue(std::move(rules)); }
    // While set, reading the scripts fails with this text.
    void setScriptsFailure(std::optional<QString> failure);

private:
    Holder<QList<Rule>>& rulesOf(qint64 profileId);

    Holder<QList<Profile>> _profiles;
    Holder<QList<Script>> _scripts;
    std::map<qint64, std::unique_ptr<Holder<QList<Rule>>>> _rules;
    std::optional<QString> _scriptsFailure;
};

} // namespace karvo
