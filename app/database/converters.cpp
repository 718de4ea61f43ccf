#include "database/converters.h"

#include "common/json.h"

using namespace Qt::StringLiterals;

namespace karvo::converters {

namespace {

json::Json parseColumn(const QString& text, const char* column)
{
    try {
        return json::parse(text);
    } catch (const KarvoError& e) {
        throw KarvoError(u"Unreadable \"%1\" in the database: %2"_s.arg(QLatin1StringView(column), e.message()));
    }
}

[[noreturn]] void wrongShape(const char* column, const QString& problem)
{
    throw KarvoError(u"Unreadable \"%1\" in the database: %2"_s.arg(QLatin1StringView(column), problem));
}

QString compact(const json::Json& value)
{
    return QString::fromUtf8(json::dump(value));
}

} // namespace

QString stringMapToSql(const QMap<QString, QString>& map)
{
    json::Json object = json::Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object[json::str(it.key())] = json::str(it.value());
    return compact(object);
}

QMap<QString, QString> stringMapFromSql(const QString& text)
{
    const json::Json decoded = parseColumn(text, "selected_map");
    if (!decoded.is_object())
        wrongShape("selected_map", u"expected an object"_s);
    QMap<QString, QString> map;
    for (auto it = decoded.begin(); it != decoded.end(); ++it) {
        if (!it.value().is_string())
            wrongShape("selected_map", u"the value of %1 is not text"_s.arg(json::qstr(it.key())));
        map.insert(json::qstr(it.key()), json::qstr(it.value().get<std::string>()));
    }
    return map;
}

QString stringSetToSql(const std::set<QString>& set)
{
    json::Json array = json::Json::array();
    for (const QString& member : set)
        array.push_back(json::str(member));
    return compact(array);
}

std::set<QString> stringSetFromSql(const QString& text)
{
    const json::Json decoded = parseColumn(text, "unfold_set");
    if (!decoded.is_array())
        wrongShape("unfold_set", u"expected an array"_s);
    std::set<QString> set;
    for (const json::Json& member : decoded) {
        if (!member.is_string())
            wrongShape("unfold_set", u"a member is not text"_s);
        set.insert(json::qstr(member.get<std::string>()));
    }
    return set;
}

QVariant subscriptionInfoToSql(const std::optional<SubscriptionInfo>& info)
{
    if (!info)
        return {};
    return compact(json::toJson(*info));
}

std::optional<SubscriptionInfo> subscriptionInfoFromSql(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    const json::Json decoded = parseColumn(value.toString(), "subscription_info");
    if (!decoded.is_object())
        wrongShape("subscription_info", u"expected an object"_s);
    try {
        return json::fromJson<SubscriptionInfo>(decoded);
    } catch (const KarvoError& e) {
        wrongShape("subscription_info", e.message());
    }
}

qint64 dateTimeToSql(const QDateTime& dateTime)
{
    // Integer division truncates toward zero, dropping the milliseconds.
    return dateTime.toMSecsSinceEpoch() / 1000;
}

QDateTime dateTimeFromSql(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
}

} // namespace karvo::converters
