#include "models/rule.h"

#include <QStringList>

#include "common/json.h"
#include "common/snowflake.h"

namespace karvo::json {

template <> struct Fields<karvo::Rule>
{
    using T = karvo::Rule;
    static constexpr std::string_view name = "Rule";
    static constexpr auto list = std::make_tuple(
        field("id", &T::id, Required), field("value", &T::value, Required), field("order", &T::order));
};

// Only for the text form ParsedRule(ruleAction: ..., ...); the parts have no stored form.
template <> struct Fields<karvo::ParsedRule>
{
    using T = karvo::ParsedRule;
    static constexpr std::string_view name = "ParsedRule";
    static constexpr auto list = std::make_tuple(field("ruleAction", &T::ruleAction), field("content", &T::content),
        field("ruleTarget", &T::ruleTarget), field("ruleProvider", &T::ruleProvider), field("subRule", &T::subRule),
        field("noResolve", &T::noResolve), field("src", &T::src));
};

} // namespace karvo::json

KARVO_JSON_TYPE_CODEC(karvo, Rule, WholeNumberCodec<karvo::Rule>)
KARVO_JSON_TYPE_CODEC(karvo, ParsedRule, FieldTableCodec<karvo::ParsedRule>)

namespace karvo {

namespace {

const QString srcFlag = QStringLiteral("src");
const QString noResolveFlag = QStringLiteral("no-resolve");

} // namespace

Rule Rule::create(const QString& line)
{
    return Rule { snowflake().id(), line, std::nullopt };
}

ParsedRule ParsedRule::parseString(const QString& line)
{
    ParsedRule parsed;
    QStringList tokens;
    // Blanks are kept and empty pieces are tokens too.
    for (const QString& token : line.split(u',')) {
        if (token == srcFlag)
            parsed.src = true;
        else if (token == noResolveFlag)
            parsed.noResolve = true;
        else
            tokens.append(token);
    }
    if (tokens.isEmpty())
        throw KarvoError(QStringLiteral("Bad state: No element"));
    if (tokens.size() < 2)
        throw KarvoError(QStringLiteral("RangeError: a rule needs a type and a target: ") + line);

    parsed.ruleAction = enumFromText<RuleAction>(tokens.first()).value_or(RuleAction::DOMAIN);
    const QString last = tokens.last();
    const QString middle = tokens.mid(1, tokens.size() - 2).join(u',');
    if (parsed.ruleAction == RuleAction::SUB_RULE)
        parsed.subRule = last;
    else
        parsed.ruleTarget = last;
    if (parsed.ruleAction == RuleAction::RULE_SET)
        parsed.ruleProvider = middle;
    else
        parsed.content = middle;
    return parsed;
}

QString ParsedRule::value() const
{
    // A missing part is written as empty, so the positions of the others stay put.
    QStringList parts {
        enumText(ruleAction),
        (ruleAction == RuleAction::RULE_SET ? ruleProvider : content).value_or(QString()),
        (ruleAction == RuleAction::SUB_RULE ? subRule : ruleTarget).value_or(QString()),
    };
    if (hasParams(ruleAction)) {
        if (src)
            parts.append(srcFlag);
        if (noResolve)
            parts.append(noResolveFlag);
    }
    return parts.join(u',');
}

QList<Rule> copyAndPut(const QList<Rule>& rules, const Rule& rule)
{
    QList<Rule> copy = rules;
    for (Rule& existing : copy) {
        if (existing.id == rule.id) {
            existing = rule;
            return copy;
        }
    }
    copy.prepend(rule);
    return copy;
}

} // namespace karvo
