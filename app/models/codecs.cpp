#include "models/codecs.h"

#include <cmath>

#include <QRegularExpression>
#include <QTimeZone>

#include "common/json.h"

namespace karvo {

QString isoDateTimeText(const QDateTime& dateTime)
{
    if (dateTime.timeSpec() == Qt::LocalTime)
        return dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return dateTime.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

std::optional<QDateTime> parseIsoDateTime(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d\d)-(\d\d)(?:[ T](\d\d)(?::(\d\d)(?::(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // The fraction may carry micro- or nanoseconds; milliseconds are what a date-time holds.
    const int millis = match.captured(7).isEmpty() ? 0 : match.captured(7).left(3).leftJustified(3, u'0').toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), millis);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (match.captured(8).isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    int offsetSeconds = 0;
    if (!match.captured(9).isEmpty()) {
        offsetSeconds = match.captured(10).toInt() * 3600 + match.captured(11).toInt() * 60;
        if (match.captured(9) == u"-")
            offsetSeconds = -offsetSeconds;
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

double Number::toDouble() const
{
    return std::visit([](auto value) { return double(value); }, _value);
}

qint64 Number::toInteger() const
{
    if (const auto* integer = std::get_if<qint64>(&_value))
        return *integer;
    return qint64(std::trunc(std::get<double>(_value)));
}

json::Json Number::toJson() const
{
    return std::visit([](auto value) { return json::Json(value); }, _value);
}

bool operator==(const Number& a, const Number& b)
{
    if (a.isInteger() && b.isInteger())
        return std::get<qint64>(a._value) == std::get<qint64>(b._value);
    return a.toDouble() == b.toDouble();
}

} // namespace karvo

namespace karvo::json {

Json Codec<QDateTime>::write(const QDateTime& v)
{
    return str(karvo::isoDateTimeText(v));
}

Json Codec<std::chrono::microseconds>::write(std::chrono::microseconds v)
{
    return qint64(v.count());
}

Json Codec<karvo::Number>::write(const karvo::Number& v)
{
    return v.toJson();
}

void Codec<QDateTime>::read(const Json& j, QDateTime& out, ReadContext& c)
{
    if (!j.is_string())
        c.fail(QStringLiteral("expected ISO-8601 text, got ") + typeName(j));
    const QString text = qstr(j.get_ref<const std::string&>());
    const std::optional<QDateTime> value = parseIsoDateTime(text);
    if (!value)
        c.fail(QStringLiteral("not an ISO-8601 date-time: \"%1\"").arg(text));
    out = *value;
}

void Codec<std::chrono::microseconds>::read(const Json& j, std::chrono::microseconds& out, ReadContext& c)
{
    qint64 count = 0;
    readIntegerValue(j, count, c);
    out = std::chrono::microseconds(count);
}

void Codec<std::set<QString>>::read(const Json& j, std::set<QString>& out, ReadContext& c)
{
    QStringList names;
    Codec<QStringList>::read(j, names, c);
    out = std::set<QString>(names.cbegin(), names.cend());
}

Json Codec<std::set<QString>>::write(const std::set<QString>& v)
{
    Json array = Json::array();
    for (const QString& name : v)
        array.push_back(str(name));
    return array;
}

void Codec<karvo::Number>::read(const Json& j, karvo::Number& out, ReadContext& c)
{
    if (j.is_number_integer() || j.is_number_unsigned()) {
        qint64 value = 0;
        readIntegerValue(j, value, c);
        out = karvo::Number(value);
        return;
    }
    double value = 0;
    readDoubleValue(j, value, c);
    out = karvo::Number(value);
}

} // namespace karvo::json
