#pragma once

#include <optional>

#include <QString>

namespace karvo {

// A point on the map in decimal degrees, latitude first.
struct LatLng
{
    double latitude = 0;
    double longitude = 0;
    bool operator==(const LatLng&) const = default;
};

// Coordinates by country code, country name or city name.
class CountryCoordinates
{
public:
    // None for the empty text; otherwise the country row of the text in upper case.
    static std::optional<LatLng> getByCode(const QString& code);
    // A whole country name (as written, then in lower case), else a country code.
    static std::optional<LatLng> getByNameOrCode(const QString& text);
    // The longest city name the text contains.
    static std::optional<LatLng> getByRegionName(const QString& text);
};

// Where a proxy is, from the free text of its name ("香港 01", "US-LA 2", "Tokyo IPLC").
class ProxyCountryParser
{
public:
    static std::optional<LatLng> getCoordinateForProxyName(const QString& name);

    // Only the proxy's name is read.
    template <typename Proxy> static std::optional<LatLng> getCoordinateForProxy(const Proxy& proxy)
    {
        return getCoordinateForProxyName(proxy.name);
    }
};

} // namespace karvo
