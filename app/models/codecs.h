#pragma once

// Wire forms shared by the model records: ISO-8601 date-times, microsecond durations,
// sets of names, numbers kept as sent (integer or fractional), and field tables whose
// integers accept any JSON number and keep its integer part.

#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <type_traits>
#include <variant>

#include <QDateTime>
#include <QString>

#include "common/json.h"

namespace karvo {

// ISO-8601 text of a date-time, as the documents write it: "2024-05-01T13:05:09.000" for a
// local time, with a trailing "Z" for UTC (any fixed offset is written as UTC).
QString isoDateTimeText(const QDateTime& dateTime);
// Reads "2024-05-01", "2024-05-01T13:05:09", fractions of any length (kept to the
// millisecond), and "Z" or "+hh:mm" offsets (giving UTC); none for anything else.
std::optional<QDateTime> parseIsoDateTime(const QString& text);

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
    static Json write(const QDateTime& v) { return str(isoDateTimeText(v)); }
};

// A duration travels as its whole number of microseconds.
template <>
struct Codec<std::chrono::microseconds>
{
    static void read(const Json& j, std::chrono::microseconds& out, ReadContext& c);
    static Json write(std::chrono::microseconds v) { return qint64(v.count()); }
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
    static Json write(const karvo::Number& v) { return v.toJson(); }
};

template <typename M>
struct IsWholeNumberField : std::bool_constant<std::is_integral_v<M> && !std::is_same_v<M, bool>>
{
};
template <typename V>
struct IsWholeNumberField<std::optional<V>> : IsWholeNumberField<V>
{
};
template <>
struct IsWholeNumberField<std::chrono::microseconds> : std::true_type
{
};

// The field-table codec for records whose integers come from peers that may write them as
// fractions: a fractional number under an integer key is read as its integer part; text,
// booleans and every other key are read exactly as the plain field-table codec reads them.
// Use: template <> struct Codec<Record> : WholeNumberCodec<Record> {};
template <HasFields T>
struct WholeNumberCodec
{
    static void read(const Json& j, T& out, ReadContext& c)
    {
        if (!j.is_object())
            c.fail(QStringLiteral("expected an object, got ") + typeName(j));
        const Strictness saved = c.strictness;
        c.strictness = declaredStrictness<T>(saved);
        std::apply([&](const auto&... f) { (readField(j, out, c, f), ...); }, Fields<T>::list);
        c.strictness = saved;
    }

    static Json write(const T& v)
    {
        Json object = Json::object();
        std::apply([&](const auto&... f) { (writeField(object, v, f), ...); }, Fields<T>::list);
        return object;
    }

private:
    template <typename M>
    static void readField(const Json& j, T& out, ReadContext& c, const Field<T, M>& f)
    {
        ReadContext::Scope scope(c, f.key);
        const auto it = j.find(f.key);
        if (it == j.end() || it->is_null()) {
            if (f.flags & Required)
                c.fail(QStringLiteral("missing required key"));
            return;
        }
        const Json* value = &*it;
        Json whole;
        if constexpr (IsWholeNumberField<M>::value) {
            if (it->is_number_float()) {
                const double number = it->template get<double>();
                if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
                    c.fail(QStringLiteral("integer out of range"));
                whole = qint64(std::trunc(number));
                value = &whole;
            }
        }
        if (f.flags & DefaultOnError) {
            M read {};
            try {
                Codec<M>::read(*value, read, c);
                out.*(f.member) = std::move(read);
            } catch (const ReadError&) {
            }
            return;
        }
        Codec<M>::read(*value, out.*(f.member), c);
    }

    template <typename M>
    static void writeField(Json& object, const T& v, const Field<T, M>& f)
    {
        const M& value = v.*(f.member);
        if ((f.flags & OmitIfNull) && isEmptyOptional(value))
            return;
        object[std::string(f.key)] = Codec<M>::write(value);
    }
};

} // namespace karvo::json
