#pragma once

#include <QString>

namespace karvo {

// A line for the proxies sheet's status bar.
struct MessageData
{
    enum Kind
    {
        success = 1,
        error = 2,
        progress = 3,
    };

    QString text;
    int kind = success;

    bool operator==(const MessageData&) const = default;
};

} // namespace karvo
