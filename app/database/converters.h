#pragma once

#include <optional>
#include <set>

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariant>

#include "common/error.h"
#include "enum/enum_table.h"
#include "models/profile.h"

// How model values are written into columns and read back. A stored value that does not
// decode, or decodes to the wrong shape, is a KarvoError: the read of its row fails.
namespace karvo::converters {

// "selected_map": a compact JSON object of text values.
QString stringMapToSql(const QMap<QString, QString>& map);
QMap<QString, QString> stringMapFromSql(const QString& text);

// "unfold_set": a compact JSON array of texts, in the set's order.
QString stringSetToSql(const std::set<QString>& set);
std::set<QString> stringSetFromSql(const QString& text);

// "subscription_info": NULL for none, else the quota's JSON object.
QVariant subscriptionInfoToSql(const std::optional<SubscriptionInfo>& info);
std::optional<SubscriptionInfo> subscriptionInfoFromSql(const QVariant& value);

// Date-times are whole seconds since the epoch; the sub-second part is dropped, and the
// value reads back as local time.
qint64 dateTimeToSql(const QDateTime& dateTime);
QDateTime dateTimeFromSql(qint64 seconds);

template <TabledEnum E> QString enumToSql(E value)
{
    return enumText(value);
}

template <TabledEnum E> E enumFromSql(const QString& text)
{
    // The stored name must match exactly: a fallback would hide damaged data.
    for (const auto& entry : EnumTable<E>::entries) {
        if (QString::fromUtf8(entry.text.data(), qsizetype(entry.text.size())) == text)
            return entry.value;
    }
    throw KarvoError(
        QStringLiteral("Unknown %1 value in the database: %2")
            .arg(QString::fromUtf8(EnumTable<E>::name.data(), qsizetype(EnumTable<E>::name.size())), text));
}

} // namespace karvo::converters
