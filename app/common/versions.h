#pragma once

#include <QString>

namespace karvo {

// Orders "major.minor.patch[+build]" texts: negative, zero or positive as a is below, equal to
// or above b. Parts past the third are ignored; a missing part counts as 0. A part that is not
// a decimal integer throws KarvoError.
int compareVersions(const QString& a, const QString& b);

} // namespace karvo
