#pragma once

// The JSON names a header needs, without the JSON library itself: the value type by forward
// declaration, a boxed value a record can hold as a member, and the declaration of a value
// type's reader, writer and text form (KARVO_JSON_TYPE). The field table and the codec live
// in the type's source, which includes common/json.h; a header stays cheap to include.
//
//   // profile.h, after the struct
//   KARVO_JSON_TYPE(karvo, Profile)
//   // profile.cpp
//   template <> struct karvo::json::Fields<karvo::Profile> { ... };
//   KARVO_JSON_TYPE_CODEC(karvo::Profile, WholeNumberCodec<karvo::Profile>)
//
// A declared type always reads and writes through its one out-of-line codec, whatever its
// user includes; a user that does not include common/json.h cannot call it (the JSON type is
// incomplete there), which is a compile error rather than a different codec.

#include <memory>
#include <string_view>
#include <utility>

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include "common/ordered_map.h"

class QDebug;

namespace karvo::json {

using Json = nlohmann::ordered_json;

class ReadContext;
template <typename T> struct Codec;
template <typename T> struct Fields;
template <typename M> struct IsWholeNumberField;

// The name a declared type gives itself in its text form.
template <typename T> struct TypeName;

// Maps: QMap and std::map sort their keys; an ordered map keeps the document's order.
using karvo::OrderedMap;

// The text form of any JSON value, as the value types print their fields.
QString describeJson(const Json& value);

// A JSON value kept as it came, held by pointer so that a record in a header can carry one.
// It is null when default-made and compares by value.
class Value
{
public:
    Value();
    Value(const Json& value);
    Value(Json&& value);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    // An empty object.
    static Value object();

    Json& operator*() { return *_value; }
    const Json& operator*() const { return *_value; }
    Json* operator->() { return _value.get(); }
    const Json* operator->() const { return _value.get(); }

    friend bool operator==(const Value& a, const Value& b);

private:
    std::unique_ptr<Json> _value; // never null
};

} // namespace karvo::json

// Declares the codec, the type name and the text form of `Namespace::Type`; used after the
// type, outside any namespace.
#define KARVO_JSON_TYPE(Namespace, Type)                                                                               \
    template <> struct karvo::json::Codec<Namespace::Type>                                                            \
    {                                                                                                                  \
        static void read(const karvo::json::Json& j, Namespace::Type& out, karvo::json::ReadContext& c);              \
        static karvo::json::Json write(const Namespace::Type& value);                                                 \
    };                                                                                                                 \
    template <> struct karvo::json::TypeName<Namespace::Type>                                                         \
    {                                                                                                                  \
        static constexpr std::string_view name = #Type;                                                                \
    };                                                                                                                 \
    namespace karvo::json {                                                                                            \
    QString describe(const Namespace::Type& value);                                                                    \
    }                                                                                                                  \
    namespace Namespace {                                                                                              \
    QDebug operator<<(QDebug debug, const Type& value);                                                                \
    }

// Defines what KARVO_JSON_TYPE declared: reading and writing through `Impl` (a codec over
// the type's field table, such as WholeNumberCodec<T>; named as seen from karvo::json, and
// through an alias when it holds a comma), the text form from the field table. Used in the
// type's source after its field table.
#define KARVO_JSON_TYPE_CODEC(Namespace, Type, Impl)                                                                   \
    KARVO_JSON_TYPE_READ(Namespace, Type, Impl)                                                                        \
    KARVO_JSON_TYPE_WRITE(Namespace, Type, Impl)                                                                       \
    KARVO_JSON_TYPE_TEXT(Namespace, Type)

#define KARVO_JSON_TYPE_READ(Namespace, Type, Impl)                                                                    \
    void karvo::json::Codec<Namespace::Type>::read(                                                                    \
        const karvo::json::Json& j, Namespace::Type& out, karvo::json::ReadContext& c)                                 \
    {                                                                                                                  \
        Impl::read(j, out, c);                                                                                         \
    }

#define KARVO_JSON_TYPE_WRITE(Namespace, Type, Impl)                                                                   \
    karvo::json::Json karvo::json::Codec<Namespace::Type>::write(const Namespace::Type& value)                        \
    {                                                                                                                  \
        return Impl::write(value);                                                                                     \
    }

// The text form alone: its name and its fields with their values, `Profile(id: 1, ...)`.
#define KARVO_JSON_TYPE_TEXT(Namespace, Type)                                                                          \
    KARVO_JSON_TYPE_DESCRIBE(Namespace, Type)                                                                          \
    QDebug Namespace::operator<<(QDebug debug, const Type& value)                                                      \
    {                                                                                                                  \
        return karvo::json::debugText(debug, karvo::json::describe(value));                                            \
    }

#define KARVO_JSON_TYPE_DESCRIBE(Namespace, Type)                                                                      \
    static_assert(karvo::json::Fields<Namespace::Type>::name == karvo::json::TypeName<Namespace::Type>::name);         \
    QString karvo::json::describe(const Namespace::Type& value)                                                        \
    {                                                                                                                  \
        return describeFields(value);                                                                                  \
    }
