#pragma once

#include <utility>

#include <QList>

#include <qcoro/qcorotask.h>

#include "database/database_types.h"
#include "models/profile.h"
#include "models/rule.h"

namespace karvo {

class Database;

// Reads and writes the rules and their links. A rule line lives once in "rules"; a link
// without a profile makes it global, a link with a profile adds it to that profile
// ("added") or switches it off there ("disabled"). Order keys live on the links.
class RulesDao
{
public:
    explicit RulesDao(Database& database)
        : _database(database)
    { }

    // The global rules, by their link's order key descending (rules never moved last).
    Query<Rule> allGlobalAddedRules() const;
    // The rules in force for a profile: global ones first, then those added to it, each
    // group by order key descending; rules disabled for the profile left out.
    Query<Rule> allAddedRules(qint64 profileId) const;
    // Stores the rule and its global link in one transaction; the link takes the rule's order
    // key, so a rule edited after it was placed by a drag keeps its place.
    QCoro::Task<> putGlobalRule(Rule rule);
    // Deletes the rules, and with them their links.
    QCoro::Task<> delRules(QList<qint64> ids);
    // Sets the order key of the rule's global link; nothing else changes.
    QCoro::Task<> orderGlobalRule(qint64 id, QString order);
    // The same for several rules in one transaction, so no reader sees half of a move.
    QCoro::Task<> orderGlobalRules(QList<std::pair<qint64, QString>> orders);
    // Adds to `batch`: rules and links end up exactly as given.
    void restoreWithBatch(Batch& batch, const QList<Rule>& rules, const QList<ProfileRuleLink>& links) const;

private:
    Database& _database;
};

} // namespace karvo
