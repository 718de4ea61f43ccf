#pragma once

// The HCT colour space: hue and chroma from the CAM16 appearance model, tone from CIE L*.
// Tone alone decides contrast, so schemes pick tones for legibility and hue/chroma for character.

#include <QRgb>

#include <array>

namespace karvo {

namespace colormath {

// Degrees folded into [0, 360).
double sanitizeDegrees(double degrees);

// The nearest integer, halves rounded up (-0.5 to 0): how hues, chromas and tones are compared.
int roundHalfUp(double x);

// Screen channel (0..255) to linear light (0..100) and back (rounded, clamped).
double linearized(int channel);
int delinearized(double linear);

// CIE L* (0..100) and relative luminance Y (0..100).
double lstarFromY(double y);
double yFromLstar(double lstar);
double lstarFromArgb(QRgb argb);
QRgb argbFromLstar(double lstar);

// CIE L*a*b* under D65.
std::array<double, 3> labFromArgb(QRgb argb);

} // namespace colormath

class Hct
{
public:
    Hct() = default;

    static Hct fromArgb(QRgb argb);
    // The in-gamut colour nearest to what was asked: hue and tone are kept, chroma is reduced to the
    // most the sRGB gamut allows at that hue and tone. Hue, chroma and tone read back are those of the
    // colour actually produced.
    static Hct from(double hue, double chroma, double tone);

    double hue() const { return _hue; }
    double chroma() const { return _chroma; }
    double tone() const { return _tone; }
    QRgb argb() const { return _argb; }

    bool operator==(const Hct&) const = default;

private:
    double _hue = 0;
    double _chroma = 0;
    double _tone = 0;
    QRgb _argb = 0xFF000000;
};

// CAM16 hue (degrees) and chroma of a colour, under the standard viewing conditions.
struct Cam16
{
    double hue = 0;
    double chroma = 0;
    double j = 0;
};
Cam16 cam16FromArgb(QRgb argb);

// The sRGB colour of the given hue, chroma and tone (see Hct::from).
QRgb solveHct(double hue, double chroma, double tone);

} // namespace karvo
