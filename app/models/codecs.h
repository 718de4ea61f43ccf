#pragma once

// Wire forms shared by the model records: ISO-8601 date-times, microsecond durations,
// sets of names, numbers kept as sent (integer or fractional), and field tables whose
// integers accept any JSON number and keep its integer part.

#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>
#include <variant>

#include <QDateTime>
#include <QString>

#include "common/json_fwd.h"

namespace karvo {

// ISO-8601 text of a date-time, as the documents write it: "2024-05-01T13:05:09.000" for a
// local time, with a trailing "Z" for UTC (any fixed offset is written as UTC).
QString isoDateTimeText(const QDateTime& dateTime);
// Reads "2024-05-01", "2024-05-01T13:05:09", fractions of any length (kept to the
// millisecond), and "Z" or "+hh:mm" offsets (giving UTC); none for anything else.
std::optional<QDateTime> parseIsoDateTime(const QString& text);
// The same from UTF-8 bytes; the common "2024-05-01T13:05:09.123Z" form is read without a
// detour through UTF-16 text and a pattern match.
std::optional<QDateTime> parseIsoDateTime(std::string_view utf8);

// A JSON number kept as it came: an integer stays an integer and a fraction a fraction, so
// writing it back gives the same text. Equal when the values are equal (1 equals 1.0).
class Number
{
public:
    constexpr Number() = default;
    constexpr Number(qint64 value)
        : _value(value)
    {
    }
    constexpr Number(int value)
        : _value(qint64(value))
    {
    }
    constexpr Number(double value)
        : _value(value)
    {
    }

    bool isInteger() const { return std::holds_alternative<qint64>(_value); }
    double toDouble() const;
    // The integer part (a fraction truncated toward zero).
    qint64 toInteger() const;
    json::Json toJson() const;

    friend bool operator==(const Number& a, const Number& b);

private:
    std::variant<qint64, double> _value { qint64(0) };
};

} // namespace karvo

namespace karvo::json {

template <>
struct Codec<QDateTime>
{
    static void read(const Json& j, QDateTime& out, ReadContext& c);
    static Json write(const QDateTime& v);
};

// A duration travels as its whole number of microseconds.
template <>
struct Codec<std::chrono::microseconds>
{
    static void read(const Json& j, std::chrono::microseconds& out, ReadContext& c);
    static Json write(std::chrono::microseconds v);
};

// A set of names travels as an array; the set keeps them sorted, so the written order is stable.
template <>
struct Codec<std::set<QString>>
{
    static void read(const Json& j, std::set<QString>& out, ReadContext& c);
    static Json write(const std::set<QString>& v);
};

template <>
struct Codec<karvo::Number>
{
    static void read(const Json& j, karvo::Number& out, ReadContext& c);
    static Json write(const karvo::Number& v);
};

// Durations are whole numbers of microseconds on the wire.
template <>
struct IsWholeNumberField<std::chrono::microseconds> : std::true_type
{
};

} // namespace karvo::json
