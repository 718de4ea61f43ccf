#include "models/num_ext.h"

#include <algorithm>
#include <cmath>

#include "enum/enum.h"

namespace karvo {

namespace {
std::pair<double, TrafficUnit> scaleTraffic(double bytes)
{
    const auto units = enumValues<TrafficUnit>();
    double value = bytes;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < units.size()) {
        value /= 1024;
        ++unit;
    }
    return { value, units[unit] };
}
} // namespace

TrafficShow traffic(double bytes)
{
    const auto [value, unit] = scaleTraffic(bytes);
    return TrafficShow { fixed(value), enumText(unit) };
}

TrafficShow shortTraffic(double bytes)
{
    const auto [value, unit] = scaleTraffic(bytes);
    // Halves round up, as the tray title has always shown them.
    return TrafficShow { QString::number(qint64(std::round(value))), QStringLiteral(" ") + enumText(unit) };
}

QString fixed(double value)
{
    QString text = QString::number(value, 'f', 1);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text;
}

double ap(double value, double textScale)
{
    return value * (1 + (textScale - 1) / 2);
}

double mAp(double value, double textScale)
{
    return value * std::min(1 + (textScale - 1) / 2, 1.0);
}

} // namespace karvo
