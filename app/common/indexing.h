#pragma once

#include <optional>

#include <QString>

namespace karvo {

// Fractional order keys over base-62 digits: texts whose plain character order is the wanted
// order, so an item goes between two others by taking a key between theirs. The first key
// ever handed out is "a0".
class Indexing
{
public:
    static const QString digits;

    // A key strictly between a and b (none: unbounded on that side); none at the very ends
    // of the key space. Throws KarvoError for an invalid key or when a is not below b.
    std::optional<QString> generateKeyBetween(const std::optional<QString>& a, const std::optional<QString>& b) const;
};

const Indexing& indexing();

} // namespace karvo
