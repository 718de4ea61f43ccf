#pragma once

// One hue at one chroma across every tone: the ramp a scheme role picks its tone from.

#include "ui/theme/hct.h"

namespace karvo {

class TonalPalette
{
public:
    TonalPalette() = default;
    TonalPalette(double hue, double chroma)
        : _hue(hue)
        , _chroma(chroma)
    { }
    static TonalPalette fromHct(const Hct& hct) { return { hct.hue(), hct.chroma() }; }

    double hue() const { return _hue; }
    double chroma() const { return _chroma; }

    QRgb tone(double tone) const { return solveHct(_hue, _chroma, tone); }
    Hct hct(double tone) const { return Hct::from(_hue, _chroma, tone); }

private:
    double _hue = 0;
    double _chroma = 0;
};

} // namespace karvo
