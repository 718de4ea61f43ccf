#pragma once

#include <optional>
#include <set>

#include <QDateTime>
#include <QMap>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include "enum/enum.h"
#include "models/common.h"
#include "models/profile.h"
#include "models/rule.h"

// The rows of the four tables as records, one field per column in column order, and their
// conversions to and from the model records. A row written from a model record carries
// every column, so an upsert replaces the whole stored row.
namespace karvo {

struct RawProfile
{
    qint64 id = 0;
    QString label;
    std::optional<QString> currentGroupName;
    QString url;
    std::optional<QDateTime> lastUpdateDate;
    OverwriteType overwriteType = OverwriteType::standard;
    std::optional<qint64> scriptId;
    qint64 autoUpdateDurationMillis = 0;
    std::optional<SubscriptionInfo> subscriptionInfo;
    bool autoUpdate = true;
    QMap<QString, QString> selectedMap;
    std::set<QString> unfoldSet;
    std::optional<qint64> order;

    bool operator==(const RawProfile&) const = default;

    // Reads the columns of "profiles" in table order (as "SELECT *" gives them).
    static RawProfile fromRow(const QSqlQuery& query);
    QVariantList toRow() const;
};

struct RawScript
{
    qint64 id = 0;
    QString label;
    QDateTime lastUpdateTime;

    bool operator==(const RawScript&) const = default;

    static RawScript fromRow(const QSqlQuery& query);
    QVariantList toRow() const;
};

struct RawRule
{
    qint64 id = 0;
    QString value;

    bool operator==(const RawRule&) const = default;

    QVariantList toRow() const;
};

struct RawProfileRuleLink
{
    QString id; // the link's key
    std::optional<qint64> profileId;
    qint64 ruleId = 0;
    std::optional<RuleScene> scene;
    std::optional<QString> order;

    bool operator==(const RawProfileRuleLink&) const = default;

    QVariantList toRow() const;
};

// RawProfilExt.toProfile: every field copied; the interval from its milliseconds.
Profile toProfile(const RawProfile& raw);
// RawScriptExt.toScript
Script toScript(const RawScript& raw);
// RawRuleExt.toRule: the rule with the order key of the link it was read through.
Rule toRule(const RawRule& raw, const std::optional<QString>& order);

// ProfilesCompanionExt.toCompanion: `order` when given, else the profile's own; the
// interval in whole milliseconds.
RawProfile toCompanion(const Profile& profile, std::optional<qint64> order = std::nullopt);
// ScriptsCompanionExt.toCompanion
RawScript toCompanion(const Script& script);
// RulesCompanionExt.toCompanion: the rule's order key lives on its links, not here.
RawRule toCompanion(const Rule& rule);
// ProfileRuleLinksCompanionExt.toCompanion: keyed by linkKey.
RawProfileRuleLink toCompanion(const ProfileRuleLink& link);

} // namespace karvo
