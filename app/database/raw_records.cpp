#include "database/raw_records.h"

#include <chrono>

#include "database/converters.h"

namespace karvo {

namespace {

template <typename T> QVariant nullable(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// Qt binds a null QString as SQL NULL; a NOT NULL text column wants the empty text instead.
QVariant text(const QString& value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

std::optional<QString> optionalText(const QVariant& value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

std::optional<qint64> optionalInteger(const QVariant& value)
{
    return value.isNull() ? std::nullopt : std::optional<qint64>(value.toLongLong());
}

} // namespace

RawProfile RawProfile::fromRow(const QSqlQuery& query)
{
    RawProfile raw;
    raw.id = query.value(0).toLongLong();
    raw.label = query.value(1).toString();
    raw.currentGroupName = optionalText(query.value(2));
    raw.url = query.value(3).toString();
    if (const QVariant date = query.value(4); !date.isNull())
        raw.lastUpdateDate = converters::dateTimeFromSql(date.toLongLong());
    raw.overwriteType = converters::enumFromSql<OverwriteType>(query.value(5).toString());
    raw.scriptId = optionalInteger(query.value(6));
    raw.autoUpdateDurationMillis = query.value(7).toLongLong();
    raw.subscriptionInfo = converters::subscriptionInfoFromSql(query.value(8));
    raw.autoUpdate = query.value(9).toLongLong() != 0;
    raw.selectedMap = converters::stringMapFromSql(query.value(10).toString());
    raw.unfoldSet = converters::stringSetFromSql(query.value(11).toString());
    raw.order = optionalInteger(query.value(12));
    return raw;
}

QVariantList RawProfile::toRow() const
{
    return {
        id,
        text(label),
        nullable(currentGroupName),
        text(url),
        lastUpdateDate ? QVariant(converters::dateTimeToSql(*lastUpdateDate)) : QVariant(),
        converters::enumToSql(overwriteType),
        nullable(scriptId),
        autoUpdateDurationMillis,
        converters::subscriptionInfoToSql(subscriptionInfo),
        autoUpdate ? 1 : 0,
        converters::stringMapToSql(selectedMap),
        converters::stringSetToSql(unfoldSet),
        nullable(order),
    };
}

RawScript RawScript::fromRow(const QSqlQuery& query)
{
    return { query.value(0).toLongLong(), query.value(1).toString(),
        converters::dateTimeFromSql(query.value(2).toLongLong()) };
}

QVariantList RawScript::toRow() const
{
    return { id, text(label), converters::dateTimeToSql(lastUpdateTime) };
}

QVariantList RawRule::toRow() const
{
    return { id, text(value) };
}

QVariantList RawProfileRuleLink::toRow() const
{
    return { text(id), nullable(profileId), ruleId, scene ? QVariant(converters::enumToSql(*scene)) : QVariant(),
        nullable(order) };
}

Profile toProfile(const RawProfile& raw)
{
    Profile profile;
    profile.id = raw.id;
    profile.label = raw.label;
    profile.currentGroupName = raw.currentGroupName;
    profile.url = raw.url;
    profile.lastUpdateDate = raw.lastUpdateDate;
    profile.autoUpdateDuration = std::chrono::milliseconds(raw.autoUpdateDurationMillis);
    profile.subscriptionInfo = raw.subscriptionInfo;
    profile.autoUpdate = raw.autoUpdate;
    profile.selectedMap = raw.selectedMap;
    profile.unfoldSet = raw.unfoldSet;
    profile.overwriteType = raw.overwriteType;
    profile.scriptId = raw.scriptId;
    profile.order = raw.order ? std::optional<int>(int(*raw.order)) : std::nullopt;
    return profile;
}

Script toScript(const RawScript& raw)
{
    return { raw.id, raw.label, raw.lastUpdateTime };
}

Rule toRule(const RawRule& raw, const std::optional<QString>& order)
{
    Rule rule;
    rule.id = raw.id;
    rule.value = raw.value;
    rule.order = order;
    return rule;
}

RawProfile toCompanion(const Profile& profile, std::optional<qint64> order)
{
    RawProfile raw;
    raw.id = profile.id;
    raw.label = profile.label;
    raw.currentGroupName = profile.currentGroupName;
    raw.url = profile.url;
    raw.lastUpdateDate = profile.lastUpdateDate;
    raw.overwriteType = profile.overwriteType;
    raw.scriptId = profile.scriptId;
    raw.autoUpdateDurationMillis
        = std::chrono::duration_cast<std::chrono::milliseconds>(profile.autoUpdateDuration).count();
    raw.subscriptionInfo = profile.subscriptionInfo;
    raw.autoUpdate = profile.autoUpdate;
    raw.selectedMap = profile.selectedMap;
    raw.unfoldSet = profile.unfoldSet;
    raw.order = order ? order : (profile.order ? std::optional<qint64>(*profile.order) : std::nullopt);
    return raw;
}

RawScript toCompanion(const Script& script)
{
    return { script.id, script.label, script.lastUpdateTime };
}

RawRule toCompanion(const Rule& rule)
{
    return { rule.id, rule.value };
}

RawProfileRuleLink toCompanion(const ProfileRuleLink& link)
{
    return { linkKey(link), link.profileId, link.ruleId, link.scene, link.order };
}

} // namespace karvo
