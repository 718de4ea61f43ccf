#pragma once

// The field readers of the service's records. The service types numbers loosely and not
// always the same way, so each record says per field how forgiving its reader is; these are
// the few flavours it chooses from. Included by the record sources and the money readers only.

#include <optional>
#include <type_traits>

#include <QString>
#include <QStringList>

#include "common/json.h"
#include "service/outside_text.h"
#include "service/record_fields.h"

namespace karvo::service {

using json::Json;
using json::ReadContext;

// An integer written as text: surrounding white space, an optional sign, then decimal digits
// or hexadecimal digits after "0x". A leading zero is no octal marker: "010" is ten.
std::optional<qint64> parseIntText(const QString& text);

// The text form of a scalar value: a string as is, a number or boolean as JSON writes it.
QString scalarText(const Json& value);

// A JSON number as a whole number, toward zero; none for a number out of range.
std::optional<qint64> truncatedNumber(const Json& value);

namespace detail {
template <typename M> void assign(M& out, std::optional<qint64> value, ReadContext& c)
{
    if constexpr (requires { out.reset(); }) {
        if (value && !std::in_range<typename M::value_type>(*value))
            c.fail(QStringLiteral("integer out of range"));
        out = value ? std::optional<typename M::value_type>(typename M::value_type(*value)) : std::nullopt;
    } else {
        if (!value)
            value = 0;
        if (!std::in_range<M>(*value))
            c.fail(QStringLiteral("integer out of range"));
        out = M(*value);
    }
}
} // namespace detail

// A JSON number, toward zero; anything else is a read failure.
struct StrictNumber
{
    template <typename M> static void read(const Json& j, M& out, ReadContext& c)
    {
        if (!j.is_number())
            c.fail(QStringLiteral("expected a number, got ") + json::typeName(j));
        const std::optional<qint64> value = truncatedNumber(j);
        if (!value)
            c.fail(QStringLiteral("integer out of range"));
        detail::assign(out, value, c);
    }
};

// Numbers toward zero, booleans as 1 and 0, integer texts parsed; anything else is 0 for a
// required field and none for an optional one. `WithBooleans` false reads booleans as
// anything else.
template <bool WithBooleans> struct LenientIntReading
{
    template <typename M> static void read(const Json& j, M& out, ReadContext& c)
    {
        std::optional<qint64> value;
        if (j.is_number())
            value = truncatedNumber(j);
        else if (j.is_boolean() && WithBooleans)
            value = j.get<bool>() ? 1 : 0;
        else if (j.is_string())
            value = parseIntText(json::qstr(j.get_ref<const std::string&>()));
        detail::assign(out, value, c);
    }
};
using LenientInt = LenientIntReading<true>;
using LenientIntNoBool = LenientIntReading<false>;

// The shared boolean-to-integer converter: booleans as 1 and 0, integers unchanged,
// integer texts parsed (0 otherwise); anything else, fractions included, is 0.
struct ConverterInt
{
    template <typename M> static void read(const Json& j, M& out, ReadContext& c)
    {
        std::optional<qint64> value = 0;
        if (j.is_boolean())
            value = j.get<bool>() ? 1 : 0;
        else if (j.is_number_integer() || j.is_number_unsigned())
            value = truncatedNumber(j);
        else if (j.is_string())
            value = parseIntText(json::qstr(j.get_ref<const std::string&>())).value_or(0);
        detail::assign(out, value.value_or(0), c);
    }
};

// Flags such as "show" and "renew": booleans as 1 and 0, numbers toward zero, else 0.
struct BoolToInt
{
    template <typename M> static void read(const Json& j, M& out, ReadContext& c)
    {
        std::optional<qint64> value = 0;
        if (j.is_boolean())
            value = j.get<bool>() ? 1 : 0;
        else if (j.is_number())
            value = truncatedNumber(j).value_or(0);
        detail::assign(out, value, c);
    }
};

// An amount of money in cents, rounded to the nearest cent (halves away from zero): the
// service sends cents as floating-point numbers with binary noise (1998.9999999999998 for
// 1999) and as texts. Integers as they are; decimal texts parsed; none for anything else or
// a number out of range. The one reading of money: every record and page reads amounts
// through it.
std::optional<qint64> roundedCents(const Json& value);

// Money in cents under another reading: a fractional or decimal-text amount is rounded to
// the nearest cent first, then the reading judges the whole number (a strict reading still
// refuses texts).
template <typename Reading> struct Cents
{
    template <typename M> static void read(const Json& j, M& out, ReadContext& c)
    {
        const bool readsText = !std::is_same_v<Reading, StrictNumber>;
        if (j.is_number_float() || (j.is_string() && readsText)) {
            if (const std::optional<qint64> cents = roundedCents(j)) {
                Reading::read(Json(*cents), out, c);
                return;
            }
        }
        Reading::read(j, out, c);
    }
};

// A string, nothing else.
struct Text
{
    template <typename M> static void read(const Json& j, M& out, ReadContext& c) { json::Codec<M>::read(j, out, c); }
};

// Any value as text: a string as is, anything else its JSON text.
struct AnyText
{
    static void read(const Json& j, QString& out, ReadContext&) { out = scalarText(j); }
    static void read(const Json& j, std::optional<QString>& out, ReadContext&) { out = scalarText(j); }
};

// A text read by another reading, then cut to `max` characters: names, titles and messages
// reach labels, which lay out all of their text (a runaway one freezes the window).
template <typename Reading, qsizetype max> struct Bounded
{
    template <typename M> static void read(const Json& j, M& out, ReadContext& c)
    {
        Reading::read(j, out, c);
        if constexpr (requires { out.reset(); }) {
            if (out)
                *out = boundedText(std::move(*out), max);
        } else {
            out = boundedText(std::move(out), max);
        }
    }
};
using Line = Bounded<Text, maxLineCharacters>;
using AnyLine = Bounded<AnyText, maxLineCharacters>;
using MessageText = Bounded<Text, maxMessageCharacters>;

// A value read by its own codec, or none (the default) when it cannot be read.
struct OrNothing
{
    template <typename M> static void read(const Json& j, std::optional<M>& out, ReadContext& c)
    {
        try {
            M value {};
            json::Codec<M>::read(j, value, c);
            out = std::move(value);
        } catch (const ReadError&) {
            out.reset();
        }
    }
};

// A list of integers, each read leniently, the unreadable ones dropped; none when the
// value is not a list.
struct IntListOrNothing
{
    static void read(const Json& j, std::optional<QList<qint64>>& out, ReadContext& c);
};

// A list of JSON numbers, each toward zero.
struct NumberList
{
    static void read(const Json& j, std::optional<QList<qint64>>& out, ReadContext& c);
};

// An address a user may open: anything but http(s) is dropped (read as empty).
struct WebLink
{
    static void read(const Json& j, QString& out, ReadContext& c);
};

// A list of strings and nothing else.
struct StringList
{
    static void read(const Json& j, QStringList& out, ReadContext& c);
};

// A list whose every element must be an object, each read by its type's codec.
struct ObjectList
{
    template <typename V> static void read(const Json& j, QList<V>& out, ReadContext& c)
    {
        if (!j.is_array())
            c.fail(QStringLiteral("expected an array, got ") + json::typeName(j));
        out.clear();
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope scope(c, i);
            if (!j[i].is_object())
                c.fail(QStringLiteral("expected an object, got ") + json::typeName(j[i]));
            V value {};
            json::Codec<V>::read(j[i], value, c);
            out.push_back(std::move(value));
        }
    }
    template <typename V> static void read(const Json& j, std::optional<QList<V>>& out, ReadContext& c)
    {
        QList<V> list;
        read(j, list, c);
        out = std::move(list);
    }
};

// Reads a record by its field table, starting from `initial` (for defaults that are not the
// type's own, such as catalog texts).
template <typename T> T readRecord(const Json& j, T initial = T {})
{
    ReadContext context;
    RecordCodec<T>::read(j, initial, context);
    return initial;
}

// Equal values write equal JSON, so the hash follows equality.
template <typename T> size_t hashRecord(const T& value, size_t seed)
{
    return qHash(QByteArray(RecordFields<T>::name.data(), qsizetype(RecordFields<T>::name.size()))
            + json::dump(RecordCodec<T>::write(value)),
        seed);
}

} // namespace karvo::service

// Makes a record readable wherever a codec is looked up (lists of records).
#define KARVO_RECORD_CODEC(Type)                                                                                       \
    template <> struct karvo::json::Codec<Type> : karvo::service::RecordCodec<Type>                                    \
    {                                                                                                                  \
    };

// The writer, text form and hash of a record with a field table and a reader of its own.
#define KARVO_SERVICE_RECORD_WITHOUT_READER(Type)                                                                      \
    karvo::json::Json Type::toJson() const                                                                             \
    {                                                                                                                  \
        return karvo::service::RecordCodec<Type>::write(*this);                                                        \
    }                                                                                                                  \
    QString Type::toString() const                                                                                     \
    {                                                                                                                  \
        return karvo::service::describeRecord(*this);                                                                  \
    }                                                                                                                  \
    size_t qHash(const Type& value, size_t seed)                                                                       \
    {                                                                                                                  \
        return karvo::service::hashRecord(value, seed);                                                                \
    }

// The reader, writer, text form and hash of a record with a field table.
#define KARVO_SERVICE_RECORD(Type)                                                                                     \
    Type Type::fromJson(const karvo::json::Json& j)                                                                    \
    {                                                                                                                  \
        return karvo::service::readRecord<Type>(j);                                                                    \
    }                                                                                                                  \
    karvo::json::Json Type::toJson() const                                                                             \
    {                                                                                                                  \
        return karvo::service::RecordCodec<Type>::write(*this);                                                        \
    }                                                                                                                  \
    QString Type::toString() const                                                                                     \
    {                                                                                                                  \
        return karvo::service::describeRecord(*this);                                                                  \
    }                                                                                                                  \
    size_t qHash(const Type& value, size_t seed)                                                                       \
    {                                                                                                                  \
        return karvo::service::hashRecord(value, seed);                                                                \
    }
