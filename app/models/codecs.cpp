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

namespace {
std::optional<QDateTime> isoDateTime(const QDate& date, const QTime& time, bool hasZone, int offsetSeconds)
{
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (!hasZone)
        return QDateTime(date, time, Qt::LocalTime);
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}
} // namespace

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
    int offsetSeconds = 0;
    if (!match.captured(9).isEmpty()) {
        offsetSeconds = match.captured(10).toInt() * 3600 + match.captured(11).toInt() * 60;
        if (match.captured(9) == u"-")
            offsetSeconds = -offsetSeconds;
    }
    return isoDateTime(date, time, !match.captured(8).isEmpty(), offsetSeconds);
}

std::optional<QDateTime> parseIsoDateTime(std::string_view utf8)
{
    // Exactly "yyyy-MM-ddTHH:mm:ss", an optional fraction, then "Z", "+hh:mm", "-hh:mm" or
    // nothing; any other form goes the general way.
    const auto digits = [utf8](size_t at, size_t count, int& out) {
        if (at + count > utf8.size())
            return false;
        out = 0;
        for (size_t i = at; i < at + count; ++i) {
            if (utf8[i] < '0' || utf8[i] > '9')
                return false;
            out = out * 10 + (utf8[i] - '0');
        }
        return true;
    };
    const auto at = [utf8](size_t i, char c) { return i < utf8.size() && utf8[i] == c; };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (digits(0, 4, year) && at(4, '-') && digits(5, 2, month) && at(7, '-') && digits(8, 2, day) && at(10, 'T')
        && digits(11, 2, hour) && at(13, ':') && digits(14, 2, minute) && at(16, ':') && digits(17, 2, second)) {
        size_t i = 19;
        int millis = 0;
        if (at(i, '.') || at(i, ',')) {
            const size_t first = ++i;
            while (i < utf8.size() && utf8[i] >= '0' && utf8[i] <= '9')
                ++i;
            for (size_t k = 0; k < 3; ++k)
                millis = millis * 10 + (first + k < i ? utf8[first + k] - '0' : 0);
            if (i == first)
                i = utf8.size() + 1; // a point without digits: not this form
        }
        int offsetHours = 0, offsetMinutes = 0;
        if (i == utf8.size())
            return isoDateTime(QDate(year, month, day), QTime(hour, minute, second, millis), false, 0);
        if ((at(i, 'Z') || at(i, 'z')) && i + 1 == utf8.size())
            return isoDateTime(QDate(year, month, day), QTime(hour, minute, second, millis), true, 0);
        if ((at(i, '+') || at(i, '-')) && i + 6 == utf8.size() && digits(i + 1, 2, offsetHours) && at(i + 3, ':')
            && digits(i + 4, 2, offsetMinutes)) {
            const int offset = (offsetHours * 3600 + offsetMinutes * 60) * (utf8[i] == '-' ? -1 : 1);
            return isoDateTime(QDate(year, month, day), QTime(hour, minute, second, millis), true, offset);
        }
    }
    return parseIsoDateTime(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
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
