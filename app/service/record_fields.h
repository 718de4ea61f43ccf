#pragma once

// The field tables of the service's records. Like the value types' tables (common/json.h),
// one table per record drives both its reader and its writer; here each field also names
// the reader it is read with, because the service types its numbers loosely and not the same
// way in every record, and the field's own name for the text form ("inviteUserId" for
// "invite_user_id").
//
//   template <> struct karvo::service::RecordFields<Order> {
//       static constexpr std::string_view name = "Order";
//       static constexpr auto list = std::make_tuple(
//           field<StrictNumber>("plan_id", "planId", &Order::planId), ...);
//   };
//   template <> struct karvo::json::Codec<Order> : karvo::service::RecordCodec<Order> {};

#include <string_view>
#include <tuple>

#include <QStringList>

#include "common/json.h"

namespace karvo::service {

template <typename T, typename M, typename Reader> struct RecordField
{
    std::string_view key;
    std::string_view label;
    M T::*member;
    unsigned flags;
};

template <typename Reader, typename T, typename M>
constexpr RecordField<T, M, Reader> field(
    std::string_view key, std::string_view label, M T::*member, unsigned flags = json::NoFlags)
{
    return { key, label, member, flags };
}

template <typename T> struct RecordFields;

// Reads from an object, key by key in table order: a missing or null key keeps the value
// the record started with (its default), unless the field is Required.
template <typename T> struct RecordCodec
{
    static void read(const json::Json& j, T& out, json::ReadContext& c)
    {
        if (!j.is_object())
            c.fail(QStringLiteral("expected an object, got ") + json::typeName(j));
        std::apply([&](const auto&... f) { (readField(j, out, c, f), ...); }, RecordFields<T>::list);
    }

    static json::Json write(const T& value)
    {
        json::Json object = json::Json::object();
        std::apply([&](const auto&... f) { (writeField(object, value, f), ...); }, RecordFields<T>::list);
        return object;
    }

private:
    template <typename M, typename Reader>
    static void readField(const json::Json& j, T& out, json::ReadContext& c, const RecordField<T, M, Reader>& f)
    {
        json::ReadContext::Scope scope(c, f.key);
        const auto it = j.find(f.key);
        if (it == j.end() || it->is_null()) {
            if (f.flags & json::Required)
                c.fail(QStringLiteral("missing required key"));
            return;
        }
        Reader::read(*it, out.*(f.member), c);
    }

    template <typename M, typename Reader>
    static void writeField(json::Json& object, const T& value, const RecordField<T, M, Reader>& f)
    {
        if constexpr (requires { Reader::write(value.*(f.member)); })
            object[std::string(f.key)] = Reader::write(value.*(f.member));
        else
            object[std::string(f.key)] = json::Codec<M>::write(value.*(f.member));
    }
};

// "Order(inviteUserId: 1, planId: 2, ...)": the record's name and each field's own name.
template <typename T> QString describeRecord(const T& value)
{
    const json::Json j = RecordCodec<T>::write(value);
    QStringList parts;
    std::apply(
        [&](const auto&... f) {
            ((parts << QString::fromUtf8(f.label.data(), qsizetype(f.label.size())) + QStringLiteral(": ")
                     + json::describeJson(j.at(std::string(f.key)))),
                ...);
        },
        RecordFields<T>::list);
    const std::string_view name = RecordFields<T>::name;
    return QString::fromUtf8(name.data(), qsizetype(name.size())) + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

} // namespace karvo::service
