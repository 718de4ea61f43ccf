#include "ui/views/config/strict_int.h"

namespace karvo {

StrictInt parseStrictInt(const QString& text, qint64 minimum, qint64 maximum)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return { StrictInt::Status::empty, 0 };
    int i = 0;
    bool negative = false;
    if (trimmed[0] == u'+' || trimmed[0] == u'-') {
        negative = trimmed[0] == u'-';
        ++i;
    }
    if (i >= trimmed.size())
        return { StrictInt::Status::notNumber, 0 };
    // Accumulated as a magnitude; anything past this is out of range for every caller.
    constexpr qint64 limit = qint64(1) << 53;
    qint64 magnitude = 0;
    bool overflow = false;
    for (; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        if (c < u'0' || c > u'9')
            return { StrictInt::Status::notNumber, 0 };
        if (!overflow) {
            magnitude = magnitude * 10 + (c - u'0');
            overflow = magnitude > limit;
        }
    }
    if (overflow)
        return { StrictInt::Status::outOfRange, 0 };
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < minimum || value > maximum)
        return { StrictInt::Status::outOfRange, value };
    return { StrictInt::Status::ok, value };
}

} // namespace karvo
