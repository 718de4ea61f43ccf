#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <QString>

namespace karvo {

// One table per enumeration gives each value its wire text; parsing and printing both go
// through it, so the two can never disagree.
//
//   template <> struct EnumTable<Mode> {
//       static constexpr std::array<EnumEntry<Mode>, 3> entries{{{Mode::rule, "rule"}, ...}};
//       static constexpr std::optional<Mode> fallback = std::nullopt; // optional member
//   };
template <typename E> struct EnumEntry
{
    E value;
    std::string_view text;
    std::string_view name {}; // the value's own name, where it differs from the wire text
};

template <typename E> struct EnumTable;

template <typename E>
concept TabledEnum = std::is_enum_v<E> && requires
{
    EnumTable<E>::entries;
};

template <TabledEnum E> constexpr std::optional<E> enumFallback()
{
    if constexpr (requires { EnumTable<E>::fallback; })
        return EnumTable<E>::fallback;
    else
        return std::nullopt;
}

template <TabledEnum E> constexpr std::string_view enumWireText(E value)
{
    for (const auto& entry : EnumTable<E>::entries) {
        if (entry.value == value)
            return entry.text;
    }
    return {};
}

// The value's own name (not its wire text), as in `DnsMode.fakeIp`.
template <TabledEnum E> constexpr std::string_view enumValueName(E value)
{
    for (const auto& entry : EnumTable<E>::entries) {
        if (entry.value == value)
            return entry.name.empty() ? entry.text : entry.name;
    }
    return {};
}

template <TabledEnum E> QString enumText(E value)
{
    const std::string_view text = enumWireText(value);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The value whose wire text is `text`; the table's fallback, or none, for an unknown text.
template <TabledEnum E> constexpr std::optional<E> enumFromText(std::string_view text)
{
    for (const auto& entry : EnumTable<E>::entries) {
        if (entry.text == text)
            return entry.value;
    }
    return enumFallback<E>();
}

template <TabledEnum E> std::optional<E> enumFromText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return enumFromText<E>(std::string_view(utf8.constData(), size_t(utf8.size())));
}

template <TabledEnum E> constexpr auto enumValues()
{
    std::array<E, EnumTable<E>::entries.size()> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = EnumTable<E>::entries[i].value;
    return values;
}

} // namespace karvo
