#pragma once

// Warm and cool: a colour's temperature from its L*a*b* hue and chroma, and the hues of the same
// chroma and tone ranked by it. Schemes that keep the seed's own colour use it to find a complement
// or an analogous colour that feels related.

#include "ui/theme/hct.h"

#include <vector>

namespace karvo {

class TemperatureCache
{
public:
    explicit TemperatureCache(const Hct& input);

    // The colour as far from the input's temperature as the hue circle allows, on the side of the
    // circle that runs from the input to the opposite extreme.
    Hct complement() const;
    // `count` colours around the input (the input in the middle), `divisions` steps of equal
    // temperature change around the circle apart.
    std::vector<Hct> analogous(int count = 5, int divisions = 12) const;

    // 0 for the coldest hue at this chroma and tone, 1 for the warmest.
    double relativeTemperature(const Hct& hct) const;
    static double rawTemperature(const Hct& hct);

private:
    Hct _input;
    std::vector<Hct> _hctsByHue; // one per whole degree, 0 to 360
    Hct _coldest;
    Hct _warmest;
    double _coldestTemp = 0;
    double _warmestTemp = 0;
};

} // namespace karvo
