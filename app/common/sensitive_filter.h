#pragma once

#include <QString>

namespace karvo {

// Masks suspicious host names in DNS lines and public IPv4 / bracketed IPv6 addresses, for
// log text about to be shown. What is stored stays unchanged.
QString filterSensitiveDomains(const QString& text);

} // namespace karvo
