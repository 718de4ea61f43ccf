#pragma once

#include <QString>

#include "models/core_data.h"

namespace karvo {

// A byte count in the largest unit (up to TB) that keeps it at or above 1, as `fixed` text.
TrafficShow traffic(double bytes);
// The same scaling, rounded to a whole number, the unit with a leading blank (" MB").
TrafficShow shortTraffic(double bytes);
// One decimal at most, without trailing zeros: 1.0 gives "1", 2.34 gives "2.3".
QString fixed(double value);

// Interface sizes follow half the user's text scale: value × (1 + (textScale − 1) / 2).
double ap(double value, double textScale);
// The same, but never above the value itself.
double mAp(double value, double textScale);

} // namespace karvo
