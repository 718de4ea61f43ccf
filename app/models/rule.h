#pragma once

// Routing rules of the core: one line such as "IP-CIDR,10.0.0.0/8,DIRECT,no-resolve", kept
// as a stored rule and taken apart into its parts for editing.

#include <optional>

#include <QList>
#include <QString>

#include "common/json_fwd.h"
#include "enum/enum.h"
#include "models/codecs.h"

namespace karvo {

// A rule the application keeps itself.
struct Rule
{
    qint64 id = 0;
    QString value; // the rule line
    std::optional<QString> order; // order key among its siblings; none on a new rule

    bool operator==(const Rule&) const = default;

    // A new rule for `line` with a fresh Snowflake id and no order.
    static Rule create(const QString& line);
};

// The parts of one rule line.
struct ParsedRule
{
    RuleAction ruleAction = RuleAction::DOMAIN;
    std::optional<QString> content; // none for RULE-SET
    std::optional<QString> ruleTarget; // none for SUB-RULE
    std::optional<QString> ruleProvider; // RULE-SET only
    std::optional<QString> subRule; // SUB-RULE only
    bool noResolve = false;
    bool src = false;

    bool operator==(const ParsedRule&) const = default;

    // Throws KarvoError when fewer than two tokens remain once the flags are removed.
    static ParsedRule parseString(const QString& line);
    // The rule line; the flags are written only for types that take them.
    QString value() const;
};

// A copy of `rules` with `rule` replacing the element of the same id in place, or put first
// when no element has that id.
QList<Rule> copyAndPut(const QList<Rule>& rules, const Rule& rule);

} // namespace karvo

KARVO_JSON_TYPE(karvo, Rule)
KARVO_JSON_TYPE(karvo, ParsedRule)
