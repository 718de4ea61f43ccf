#pragma once

// Declarative JSON reading and writing for value types.
//
// Each value type declares one field table; reading and writing both follow it, in its
// order, so a type can never read a key it does not write:
//
//   struct Profile { QString id; QString label; std::optional<qint64> lastUpdateDate; };
//   template <> struct karvo::json::Fields<Profile> {
//       static constexpr std::string_view name = "Profile";
//       static constexpr auto list = std::make_tuple(
//           field("id", &Profile::id, Required),
//           field("label", &Profile::label),
//           field("lastUpdateDate", &Profile::lastUpdateDate));
//   };
//
// Reading starts from the type's default value: a missing or null key keeps the default,
// a missing required key, a value of the wrong JSON type or an unknown enumeration text is
// a ReadError naming the key path. Types whose peers send numbers loosely (as strings or
// booleans) declare `static constexpr Strictness strictness = Strictness::Lenient;`.

#include <cmath>
#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDebug>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include "common/error.h"
#include "common/json_fwd.h"
#include "enum/enum_table.h"

namespace karvo {
enum class ResultType;
}

namespace karvo::json {

enum class Strictness
{
    Strict,
    Lenient
};

// Per-field flags.
enum FieldFlag : unsigned
{
    NoFlags = 0,
    Required = 1u << 0, // a missing or null key is an error
    OmitIfNull = 1u << 1, // an empty optional is left out instead of written as null
    DefaultOnError = 1u << 2, // a value that cannot be read keeps the default instead of failing
};

class ReadContext
{
public:
    explicit ReadContext(Strictness strictness = Strictness::Strict)
        : strictness(strictness)
    { }

    Strictness strictness;

    bool lenient() const { return strictness == Strictness::Lenient; }
    QString path() const;
    [[noreturn]] void fail(const QString& problem) const;

    // Pushes one step of the key path for as long as it lives.
    class Scope
    {
    public:
        Scope(ReadContext& context, std::string_view key);
        Scope(ReadContext& context, size_t index);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& _context;
    };

private:
    std::vector<std::string> _steps;
};

// Text helpers between Qt and the JSON library (which holds UTF-8).
inline QString qstr(const std::string& text)
{
    return QString::fromStdString(text);
}
inline std::string str(const QString& text)
{
    return text.toStdString();
}
QString typeName(const Json& value);
// The value of a JSON integer that fits a qint64, none for anything else. The parser keeps an
// integer above that range unsigned, and `is_number_integer()` is true for it too: read through
// `get<qint64>()` it would wrap round to a negative number.
std::optional<qint64> int64Value(const Json& value);

// Parses a whole document; a syntax error becomes a ReadError.
Json parse(const QByteArray& text);
Json parse(const QString& text);
// Compact by default; the document's key order is kept.
QByteArray dump(const Json& value, int indent = -1);

// ---- codecs -------------------------------------------------------------------------

template <typename T> struct Codec;

template <typename T>
concept Readable = requires(const Json& j, T& v, ReadContext& c)
{
    Codec<T>::read(j, v, c);
};

template <> struct Codec<bool>
{
    static void read(const Json& j, bool& out, ReadContext& c);
    static Json write(bool v) { return v; }
};

void readIntegerValue(const Json& j, qint64& out, ReadContext& c);
void readDoubleValue(const Json& j, double& out, ReadContext& c);

template <std::integral T>
requires(!std::same_as<T, bool>) struct Codec<T>
{
    static void read(const Json& j, T& out, ReadContext& c)
    {
        qint64 wide = 0;
        readIntegerValue(j, wide, c);
        if (!std::in_range<T>(wide))
            c.fail(QStringLiteral("integer out of range"));
        out = T(wide);
    }
    static Json write(T v) { return v; }
};

template <std::floating_point T> struct Codec<T>
{
    static void read(const Json& j, T& out, ReadContext& c)
    {
        double wide = 0;
        readDoubleValue(j, wide, c);
        out = T(wide);
    }
    static Json write(T v) { return v; }
};

template <> struct Codec<QString>
{
    static void read(const Json& j, QString& out, ReadContext& c);
    static Json write(const QString& v) { return str(v); }
};

// A raw JSON value, kept as it came (key order included).
template <> struct Codec<Json>
{
    static void read(const Json& j, Json& out, ReadContext&) { out = j; }
    static Json write(const Json& v) { return v; }
};
template <> struct Codec<Value>
{
    static void read(const Json& j, Value& out, ReadContext&) { out = j; }
    static Json write(const Value& v) { return *v; }
};

template <TabledEnum E> struct Codec<E>
{
    static void read(const Json& j, E& out, ReadContext& c)
    {
        if (!j.is_string())
            c.fail(QStringLiteral("expected a string, got ") + typeName(j));
        const auto& text = j.get_ref<const std::string&>();
        const std::optional<E> value = enumFromText<E>(std::string_view(text));
        if (!value)
            c.fail(QStringLiteral("unknown value \"%1\"").arg(qstr(text)));
        out = *value;
    }
    static Json write(E v) { return std::string(enumWireText(v)); }
};

// ResultType travels as a number on the wire: 0 for success, -1 for an error.
template <> struct Codec<ResultType>
{
    static void read(const Json& j, ResultType& out, ReadContext& c);
    static Json write(ResultType v);
};

template <Readable V> struct Codec<std::optional<V>>
{
    static void read(const Json& j, std::optional<V>& out, ReadContext& c)
    {
        if (j.is_null()) {
            out.reset();
            return;
        }
        V value {};
        Codec<V>::read(j, value, c);
        out = std::move(value);
    }
    static Json write(const std::optional<V>& v) { return v ? Codec<V>::write(*v) : Json(nullptr); }
};

template <typename List, typename V> struct ListCodec
{
    static void read(const Json& j, List& out, ReadContext& c)
    {
        if (!j.is_array())
            c.fail(QStringLiteral("expected an array, got ") + typeName(j));
        out.clear();
        out.reserve(qsizetype(j.size()));
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope scope(c, i);
            V value {};
            if (!j[i].is_null())
                Codec<V>::read(j[i], value, c);
            out.push_back(std::move(value));
        }
    }
    static Json write(const List& v)
    {
        Json array = Json::array();
        for (const auto& item : v)
            array.push_back(Codec<V>::write(item));
        return array;
    }
};

template <Readable V> struct Codec<QList<V>> : ListCodec<QList<V>, V>
{
};
template <Readable V> struct Codec<std::vector<V>> : ListCodec<std::vector<V>, V>
{
};

template <typename Map, typename V> struct MapCodec
{
    static void read(const Json& j, Map& out, ReadContext& c)
    {
        if (!j.is_object())
            c.fail(QStringLiteral("expected an object, got ") + typeName(j));
        out.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            ReadContext::Scope scope(c, it.key());
            V value {};
            if (!it.value().is_null())
                Codec<V>::read(it.value(), value, c);
            insert(out, qstr(it.key()), std::move(value));
        }
    }
    static Json write(const Map& v)
    {
        Json object = Json::object();
        for (const auto& [key, value] : asPairs(v))
            object[str(key)] = Codec<V>::write(value);
        return object;
    }

private:
    static void insert(QMap<QString, V>& m, QString k, V v) { m.insert(std::move(k), std::move(v)); }
    static void insert(std::map<QString, V>& m, QString k, V v) { m.insert_or_assign(std::move(k), std::move(v)); }
    static void insert(QList<std::pair<QString, V>>& m, QString k, V v) { m.append({ std::move(k), std::move(v) }); }
    static auto asPairs(const QMap<QString, V>& m) { return m.asKeyValueRange(); }
    static const auto& asPairs(const std::map<QString, V>& m) { return m; }
    static const auto& asPairs(const QList<std::pair<QString, V>>& m) { return m; }
};

template <Readable V> struct Codec<QMap<QString, V>> : MapCodec<QMap<QString, V>, V>
{
};
template <Readable V> struct Codec<std::map<QString, V>> : MapCodec<std::map<QString, V>, V>
{
};
template <Readable V> struct Codec<OrderedMap<V>> : MapCodec<OrderedMap<V>, V>
{
};

// ---- field tables -------------------------------------------------------------------

template <typename T, typename M> struct Field
{
    std::string_view key;
    M T::*member;
    unsigned flags;
};

template <typename T, typename M>
constexpr Field<T, M> field(std::string_view key, M T::*member, unsigned flags = NoFlags)
{
    return { key, member, flags };
}

template <typename T> struct Fields;

template <typename T>
concept HasFields = requires
{
    Fields<T>::list;
};

template <typename T> constexpr Strictness declaredStrictness(Strictness inherited)
{
    if constexpr (requires { Fields<T>::strictness; })
        return Fields<T>::strictness;
    else
        return inherited;
}

template <typename M> bool isEmptyOptional(const M&)
{
    return false;
}
template <typename V> bool isEmptyOptional(const std::optional<V>& v)
{
    return !v.has_value();
}

// Integer fields that a peer may write as fractions: with a whole-number field table, a
// fractional number under such a key is read as its integer part.
template <typename M> struct IsWholeNumberField : std::bool_constant<std::is_integral_v<M> && !std::is_same_v<M, bool>>
{
};
template <typename V> struct IsWholeNumberField<std::optional<V>> : IsWholeNumberField<V>
{
};

// Reads and writes a type by its field table. `WholeNumbers` makes its integer fields take
// fractional numbers (their integer part); every other key reads exactly as usual.
template <HasFields T, bool WholeNumbers = false> struct FieldTableCodec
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
    template <typename M> static void readField(const Json& j, T& out, ReadContext& c, const Field<T, M>& f)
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
        if constexpr (WholeNumbers && IsWholeNumberField<M>::value) {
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
            } catch (const ReadError&) { }
            return;
        }
        Codec<M>::read(*value, out.*(f.member), c);
    }

    template <typename M> static void writeField(Json& object, const T& v, const Field<T, M>& f)
    {
        const M& value = v.*(f.member);
        if ((f.flags & OmitIfNull) && isEmptyOptional(value))
            return;
        object[std::string(f.key)] = Codec<M>::write(value);
    }
};

template <HasFields T> struct Codec<T> : FieldTableCodec<T>
{
};

// Use: template <> struct Codec<Record> : WholeNumberCodec<Record> {};
template <HasFields T> using WholeNumberCodec = FieldTableCodec<T, true>;

// ---- entry points -------------------------------------------------------------------

template <Readable T> T fromJson(const Json& j, Strictness strictness = Strictness::Strict)
{
    ReadContext context(strictness);
    T value {};
    Codec<T>::read(j, value, context);
    return value;
}

template <Readable T> Json toJson(const T& value)
{
    return Codec<T>::write(value);
}

// The text form of a value type: its name and its fields with their values in parentheses,
// such as `Profile(id: 1, label: home)`. Types declared with KARVO_JSON_TYPE have their own
// `describe` overload (defined next to their field table); this one serves the rest.
template <typename T> QString describeFields(const T& value)
{
    QStringList parts;
    const Json j = Codec<T>::write(value);
    std::apply(
        [&](const auto&... f) {
            ((parts << qstr(std::string(f.key)) + QStringLiteral(": ")
                     + describeJson(j.contains(f.key) ? j.at(std::string(f.key)) : Json(nullptr))),
                ...);
        },
        Fields<T>::list);
    const std::string_view name = Fields<T>::name;
    return QString::fromUtf8(name.data(), qsizetype(name.size())) + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

template <HasFields T> QString describe(const T& value)
{
    return describeFields(value);
}

// Prints a text form to qDebug() as it is (no quotes).
QDebug debugText(QDebug debug, const QString& text);

} // namespace karvo::json

// Any value type with a field table in sight prints its text form to qDebug().
template <karvo::json::HasFields T> QDebug operator<<(QDebug debug, const T& value)
{
    return karvo::json::debugText(debug, karvo::json::describe(value));
}
