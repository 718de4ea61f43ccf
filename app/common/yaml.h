#pragma once

#include <string>

#include <QByteArray>

#include "common/json_fwd.h"

namespace karvo {

// The one YAML encoder of the application: block style, two blanks per level, every text
// double-quoted (multi-line texts as literal blocks), keys plain unless they could be misread.
// Whatever it writes reads back, with any YAML reader, as the value it was given.
class Yaml
{
public:
    static const Yaml& instance();

    std::string encode(const json::Json& value) const;
    QByteArray encodeBytes(const json::Json& value) const;

    // Whether a map key must be quoted to be read back as the same text.
    static bool keyNeedsQuotes(std::string_view key);

private:
    Yaml() = default;
};

inline const Yaml& yaml()
{
    return Yaml::instance();
}

} // namespace karvo
