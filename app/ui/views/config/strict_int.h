#pragma once

// The one reading of a whole number typed by the user: surrounding blanks ignored, an optional
// sign, then ASCII decimal digits only, within a range. "08080" is 8080; "1e3", "0x10", "12.0"
// and digits of other scripts are not numbers.

#include <limits>
#include <optional>

#include <QString>

namespace karvo {

struct StrictInt
{
    enum class Status
    {
        ok,
        empty,
        notNumber,
        outOfRange
    };
    Status status = Status::empty;
    qint64 value = 0;

    bool ok() const { return status == Status::ok; }
};

StrictInt parseStrictInt(const QString& text, qint64 minimum = std::numeric_limits<int>::min(),
    qint64 maximum = std::numeric_limits<int>::max());

// The value when the text is a number in range, else none.
inline std::optional<int> strictInt(const QString& text, qint64 minimum = std::numeric_limits<int>::min(),
    qint64 maximum = std::numeric_limits<int>::max())
{
    const StrictInt parsed = parseStrictInt(text, minimum, maximum);
    return parsed.ok() ? std::optional<int>(int(parsed.value)) : std::nullopt;
}

} // namespace karvo
