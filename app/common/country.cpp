#include "common/country.h"

#include <algorithm>
#include <vector>

#include "common/country_tables.h"

namespace karvo {

namespace {

using namespace country_tables;

QString text(const char16_t* literal)
{
    return QString::fromUtf16(literal);
}

bool isAscii(const QString& name)
{
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
}

struct Region
{
    QString name;
    bool ascii;
    QString lowerName;
    LatLng coordinate;
};

// Longest names first, so "美国洛杉矶" wins over "洛杉矶" and "San Jose" over any country.
const std::vector<Region>& sortedRegions()
{
    static const std::vector<Region> regions = [] {
        std::vector<Region> list;
        list.reserve(kRegions.size());
        for (const RegionRow& row : kRegions) {
            const QString name = text(row.name);
            list.push_back({ name, isAscii(name), name.toLower(), row.coordinate });
        }
        std::stable_sort(
            list.begin(), list.end(), [](const Region& a, const Region& b) { return a.name.size() > b.name.size(); });
        return list;
    }();
    return regions;
}

std::optional<QString> codeForName(const QString& name)
{
    for (const NameRow& row : kNames) {
        if (name == QStringView(row.name))
            return text(row.code);
    }
    return std::nullopt;
}

bool isSeparator(QChar c)
{
    const char16_t unit = c.unicode();
    return unit <= 0x20 || unit == u'-' || unit == u'_' || unit == u'|' || (unit >= u'0' && unit <= u'9');
}

std::optional<LatLng> byCodeWindow(const QString& name)
{
    const QString upper = name.toUpper();
    for (qsizetype i = 0; i + 1 < upper.size(); ++i) {
        const QString candidate = upper.mid(i, 2);
        if (!CountryCoordinates::getByCode(candidate))
            continue;
        const QChar before = i == 0 ? QChar(u' ') : upper[i - 1];
        const QChar after = i + 2 < upper.size() ? upper[i + 2] : QChar(u' ');
        if (isSeparator(before) && isSeparator(after))
            return CountryCoordinates::getByCode(candidate);
    }
    return std::nullopt;
}

std::optional<LatLng> byKeyword(const QString& name)
{
    for (const NameRow& row : kKeywords) {
        if (name.contains(QStringView(row.name)))
            return CountryCoordinates::getByCode(text(row.code));
    }
    return std::nullopt;
}

} // namespace

std::optional<LatLng> CountryCoordinates::getByCode(const QString& code)
{
    if (code.isEmpty())
        return std::nullopt;
    const QString upper = code.toUpper();
    for (const CodeRow& row : kCountries) {
        if (upper == QStringView(row.code))
            return row.coordinate;
    }
    return std::nullopt;
}

std::optional<LatLng> CountryCoordinates::getByNameOrCode(const QString& input)
{
    if (input.isEmpty())
        return std::nullopt;
    const QString trimmed = input.trimmed();
    auto code = codeForName(trimmed);
    if (!code)
        code = codeForName(trimmed.toLower());
    if (code)
        return getByCode(*code);
    return getByCode(trimmed);
}

std::optional<LatLng> CountryCoordinates::getByRegionName(const QString& input)
{
    if (input.isEmpty())
        return std::nullopt;
    const QString trimmed = input.trimmed();
    const QString lower = trimmed.toLower();
    for (const Region& region : sortedRegions()) {
        const bool matches = region.ascii ? lower.contains(region.lowerName) : trimmed.contains(region.name);
        if (matches)
            return region.coordinate;
    }
    return std::nullopt;
}

std::optional<LatLng> ProxyCountryParser::getCoordinateForProxyName(const QString& proxyName)
{
    const QString name = proxyName.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    if (auto coordinate = CountryCoordinates::getByRegionName(name))
        return coordinate;
    if (auto coordinate = CountryCoordinates::getByNameOrCode(name))
        return coordinate;
    if (auto coordinate = byCodeWindow(name))
        return coordinate;
    return byKeyword(name);
}

} // namespace karvo
