#pragma once

#include <functional>
#include <vector>

#include <QString>

namespace karvo::host {

// One platform facility the application uses, and how the host makes it ready.
struct PlatformFacility
{
    QString name;
    std::function<void()> registerFacility;
};

// The facilities in the order the host registers them at start-up. Most are Qt's own and
// need nothing beyond the application object; the list still names each, so that start-up
// has one explicit place that says what the application relies on.
const std::vector<PlatformFacility>& platformFacilities();

// Registers every facility in order; answers their names in that order.
QStringList registerPlatformFacilities();

} // namespace karvo::host
