#include "ui/theme/hct.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace karvo {

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double pi = std::numbers::pi;

Vec3 mul(const Mat3& m, const Vec3& v)
{
    return { m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
        m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2] };
}

Mat3 inverse(const Mat3& m)
{
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return { Vec3 { (e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det },
        Vec3 { (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det },
        Vec3 { (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det } };
}

// Linear sRGB (0..100) to CIE XYZ under D65.
constexpr Mat3 srgbToXyz { Vec3 { 0.41233895, 0.35762064, 0.18051042 }, Vec3 { 0.2126, 0.7152, 0.0722 },
    Vec3 { 0.01932141, 0.11916382, 0.95034478 } };
constexpr Vec3 whitePointD65 { 95.047, 100.0, 108.883 };

// The CAM16 chromatic adaptation matrix (XYZ to cone-like responses).
constexpr Mat3 cat16 { Vec3 { 0.401288, 0.650173, -0.051461 }, Vec3 { -0.250268, 1.204414, 0.045854 },
    Vec3 { -0.002079, 0.048952, 0.953127 } };

double labF(double t)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

double labInvf(double ft)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    return ft3 > e ? ft3 : (116.0 * ft - 16.0) / kappa;
}

double signum(double x)
{
    return x < 0 ? -1.0 : x > 0 ? 1.0 : 0.0;
}

Vec3 linearRgbFromArgb(QRgb argb)
{
    return { colormath::linearized(qRed(argb)), colormath::linearized(qGreen(argb)),
        colormath::linearized(qBlue(argb)) };
}

QRgb argbFromLinearRgb(const Vec3& rgb)
{
    return qRgb(colormath::delinearized(rgb[0]), colormath::delinearized(rgb[1]), colormath::delinearized(rgb[2]));
}

// The standard viewing conditions: a D65 white, an average surround, a mid-grey (L* 50)
// background and the adapting luminance of a 200 lux room.
struct ViewingConditions
{
    double n, aw, nbb, ncb, c, nc, fl, z;
    Vec3 rgbD;
    Mat3 xyzToSrgb, cat16Inverse, compressedInverse;

    static const ViewingConditions& standard()
    {
        static const ViewingConditions vc = make();
        return vc;
    }

private:
    static ViewingConditions make()
    {
        ViewingConditions vc {};
        const double adaptingLuminance = (200.0 / pi) * colormath::yFromLstar(50.0) / 100.0;
        const double backgroundLstar = 50.0;
        const double surround = 2.0;
        const Vec3 w = mul(cat16, whitePointD65);
        const double f = 0.8 + surround / 10.0;
        vc.c = f >= 0.9 ? std::lerp(0.59, 0.69, (f - 0.9) * 10.0) : std::lerp(0.525, 0.59, (f - 0.8) * 10.0);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        vc.nc = f;
        for (int i = 0; i < 3; ++i)
            vc.rgbD[i] = d * (100.0 / w[i]) + 1.0 - d;
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        vc.n = colormath::yFromLstar(backgroundLstar) / whitePointD65[1];
        vc.z = 1.48 + std::sqrt(vc.n);
        vc.nbb = 0.725 / std::pow(vc.n, 0.2);
        vc.ncb = vc.nbb;
        Vec3 rgbA;
        for (int i = 0; i < 3; ++i) {
            const double factor = std::pow(vc.fl * vc.rgbD[i] * w[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * factor / (factor + 27.13);
        }
        vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;
        vc.xyzToSrgb = inverse(srgbToXyz);
        vc.cat16Inverse = inverse(cat16);
        // The opponent signals (p2, a, b) are linear in the compressed responses; inverting that map
        // takes a hue and its strength back to responses.
        vc.compressedInverse = inverse(Mat3 { Vec3 { 2.0, 1.0, 1.0 / 20.0 }, Vec3 { 1.0, -12.0 / 11.0, 1.0 / 11.0 },
            Vec3 { 1.0 / 9.0, 1.0 / 9.0, -2.0 / 9.0 } });
        return vc;
    }
};

double eccentricity(double hueRadians)
{
    return 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
}

Cam16 cam16FromXyz(const Vec3& xyz)
{
    const auto& vc = ViewingConditions::standard();
    const Vec3 cone = mul(cat16, xyz);
    Vec3 compressed;
    for (int i = 0; i < 3; ++i) {
        const double adapted = vc.rgbD[i] * cone[i];
        const double af = std::pow(vc.fl * std::abs(adapted) / 100.0, 0.42);
        compressed[i] = signum(adapted) * 400.0 * af / (af + 27.13);
    }
    const auto [rA, gA, bA] = compressed;
    const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
    const double hue = colormath::sanitizeDegrees(std::atan2(b, a) * 180.0 / pi);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double p1 = 50000.0 / 13.0 * eccentricity(hue * pi / 180.0) * vc.nc * vc.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    return { hue, alpha * std::sqrt(j / 100.0), j };
}

// Only the hue, for searching the gamut boundary.
double hueOfLinearRgb(const Vec3& rgb)
{
    const auto& vc = ViewingConditions::standard();
    const Vec3 cone = mul(cat16, mul(srgbToXyz, rgb));
    Vec3 compressed;
    for (int i = 0; i < 3; ++i) {
        const double adapted = vc.rgbD[i] * cone[i];
        const double af = std::pow(vc.fl * std::abs(adapted) / 100.0, 0.42);
        compressed[i] = signum(adapted) * 400.0 * af / (af + 27.13);
    }
    const double a = (11.0 * compressed[0] - 12.0 * compressed[1] + compressed[2]) / 11.0;
    const double b = (compressed[0] + compressed[1] - 2.0 * compressed[2]) / 9.0;
    return colormath::sanitizeDegrees(std::atan2(b, a) * 180.0 / pi);
}

// The XYZ colour of lightness J, chroma and hue (given as cosine and sine).
Vec3 xyzFromCam16(double j, double chroma, double hueCos, double hueSin, double eHue)
{
    const auto& vc = ViewingConditions::standard();
    const double alpha = (chroma == 0.0 || j <= 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double ac = vc.aw * std::pow(std::max(j, 0.0) / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    // u = p2 + ka*a + kb*b, and t = p1*gamma/(u + 0.305) gives the strength gamma of the (a, b) vector.
    const auto& m = vc.compressedInverse;
    const Vec3 uRow { 1.0, 1.0, 21.0 / 20.0 };
    const double ka = uRow[0] * m[0][1] + uRow[1] * m[1][1] + uRow[2] * m[2][1];
    const double kb = uRow[0] * m[0][2] + uRow[1] * m[1][2] + uRow[2] * m[2][2];
    const double gamma = t * (p2 + 0.305) / (p1 - t * (ka * hueCos + kb * hueSin));
    const Vec3 compressed = mul(m, Vec3 { p2, gamma * hueCos, gamma * hueSin });
    Vec3 cone;
    for (int i = 0; i < 3; ++i) {
        const double abs = std::abs(compressed[i]);
        const double base = std::max(0.0, 27.13 * abs / (400.0 - abs));
        cone[i] = signum(compressed[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
    }
    return mul(vc.cat16Inverse, cone);
}

// The colour of exactly this hue, chroma and luminance, when it lies inside the sRGB gamut.
std::optional<QRgb> solveInGamut(double hueDegrees, double chroma, double y)
{
    const double hueRadians = hueDegrees * pi / 180.0;
    const double hueCos = std::cos(hueRadians);
    const double hueSin = std::sin(hueRadians);
    const double eHue = eccentricity(hueRadians);
    const auto luminance = [&](double j) { return xyzFromCam16(j, chroma, hueCos, hueSin, eHue)[1]; };

    // Luminance grows with J at a fixed hue and chroma: Newton's method inside a shrinking bracket.
    double lo = 0.0;
    double hi = 100.0;
    while (luminance(hi) < y) {
        hi *= 1.5;
        if (hi > 400.0)
            return std::nullopt;
    }
    double j = std::clamp(std::sqrt(y) * 11.0, lo, hi);
    for (int i = 0; i < 60; ++i) {
        const double f = luminance(j) - y;
        if (!std::isfinite(f))
            return std::nullopt;
        if (std::abs(f) < 1e-10)
            break;
        (f > 0 ? hi : lo) = j;
        if (hi - lo < 1e-12)
            break;
        constexpr double step = 1e-6;
        const double slope = (luminance(j + step) - (f + y)) / step;
        double next = j - f / slope;
        if (!(next > lo && next < hi))
            next = (lo + hi) / 2.0;
        j = next;
    }
    const Vec3 xyz = xyzFromCam16(j, chroma, hueCos, hueSin, eHue);
    if (std::abs(xyz[1] - y) > 1e-6)
        return std::nullopt;
    const Vec3 rgb = mul(ViewingConditions::standard().xyzToSrgb, xyz);
    constexpr double tolerance = 1e-7;
    for (double channel : rgb) {
        if (!(channel >= -tolerance && channel <= 100.0 + tolerance))
            return std::nullopt;
    }
    return argbFromLinearRgb(rgb);
}

// Signed angle from a to b, in (-180, 180].
double hueDelta(double from, double to)
{
    const double d = colormath::sanitizeDegrees(to - from);
    return d > 180.0 ? d - 360.0 : d;
}

// The most chromatic colour of a hue at luminance y: where the hue meets the edge of the polygon that
// the plane of that luminance cuts from the sRGB cube. Near white even sRGB white has a hue and
// chroma of its own, so the polygon may not surround the neutral axis and some hues are out of reach:
// such a hue has no colour at that tone, and the grey of the tone stands in.
QRgb solveOnBoundary(double hueDegrees, double y)
{
    const Vec3 weights = srgbToXyz[1];
    struct Vertex
    {
        Vec3 rgb;
        double hue;
        double angle; // around the polygon's centre, for walking its edges in order
    };
    std::vector<Vertex> vertices;
    for (int axis = 0; axis < 3; ++axis) {
        const int p = (axis + 1) % 3;
        const int q = (axis + 2) % 3;
        for (double vp : { 0.0, 100.0 }) {
            for (double vq : { 0.0, 100.0 }) {
                const double v = (y - weights[p] * vp - weights[q] * vq) / weights[axis];
                if (v < 0.0 || v > 100.0)
                    continue;
                Vec3 rgb;
                rgb[axis] = v;
                rgb[p] = vp;
                rgb[q] = vq;
                vertices.push_back({ rgb, hueOfLinearRgb(rgb), 0.0 });
            }
        }
    }
    if (vertices.empty())
        return colormath::argbFromLstar(colormath::lstarFromY(y));

    // Two directions in the plane (red-green and green-blue with the luminance kept) order the corners.
    Vec3 centre {};
    for (const auto& v : vertices) {
        for (int i = 0; i < 3; ++i)
            centre[i] += v.rgb[i] / double(vertices.size());
    }
    const Vec3 u { weights[1], -weights[0], 0.0 };
    const Vec3 w { 0.0, weights[2], -weights[1] };
    for (auto& v : vertices) {
        double du = 0.0;
        double dw = 0.0;
        for (int i = 0; i < 3; ++i) {
            du += (v.rgb[i] - centre[i]) * u[i];
            dw += (v.rgb[i] - centre[i]) * w[i];
        }
        v.angle = std::atan2(dw, du);
    }
    std::sort(vertices.begin(), vertices.end(), [](const Vertex& a, const Vertex& b) { return a.angle < b.angle; });

    const auto point = [](const Vertex& a, const Vertex& b, double s) {
        return Vec3 { std::lerp(a.rgb[0], b.rgb[0], s), std::lerp(a.rgb[1], b.rgb[1], s),
            std::lerp(a.rgb[2], b.rgb[2], s) };
    };
    std::optional<Vec3> best;
    double bestChroma = -1.0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& a = vertices[i];
        const Vertex& b = vertices[(i + 1) % vertices.size()];
        // Along a straight edge the hue turns one way, by less than half a circle.
        const double span = hueDelta(a.hue, b.hue);
        const double target = hueDelta(a.hue, hueDegrees);
        if (span == 0.0 || target * span < 0.0 || std::abs(target) > std::abs(span))
            continue;
        double lo = 0.0;
        double hi = 1.0;
        for (int step = 0; step < 60 && hi - lo > 1e-12; ++step) {
            const double mid = (lo + hi) / 2.0;
            const double reached = hueDelta(a.hue, hueOfLinearRgb(point(a, b, mid)));
            ((span > 0 ? reached < target : reached > target) ? lo : hi) = mid;
        }
        const Vec3 rgb = point(a, b, (lo + hi) / 2.0);
        const double chroma = cam16FromXyz(mul(srgbToXyz, rgb)).chroma;
        if (chroma > bestChroma) {
            bestChroma = chroma;
            best = rgb;
        }
    }
    if (!best)
        return colormath::argbFromLstar(colormath::lstarFromY(y));
    return argbFromLinearRgb(*best);
}

} // namespace

namespace colormath {

int roundHalfUp(double x)
{
    return int(std::floor(x + 0.5));
}

double sanitizeDegrees(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0)
        degrees += 360.0;
    return degrees >= 360.0 ? 0.0 : degrees;
}

double linearized(int channel)
{
    const double normalized = channel / 255.0;
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

int delinearized(double linear)
{
    const double normalized = linear / 100.0;
    const double encoded
        = normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return std::clamp(int(std::floor(encoded * 255.0 + 0.5)), 0, 255);
}

double lstarFromY(double y)
{
    return labF(y / 100.0) * 116.0 - 16.0;
}

double yFromLstar(double lstar)
{
    return 100.0 * labInvf((lstar + 16.0) / 116.0);
}

double lstarFromArgb(QRgb argb)
{
    return lstarFromY(mul(srgbToXyz, linearRgbFromArgb(argb))[1]);
}

QRgb argbFromLstar(double lstar)
{
    const int c = delinearized(yFromLstar(lstar));
    return qRgb(c, c, c);
}

std::array<double, 3> labFromArgb(QRgb argb)
{
    const Vec3 xyz = mul(srgbToXyz, linearRgbFromArgb(argb));
    const double fx = labF(xyz[0] / whitePointD65[0]);
    const double fy = labF(xyz[1] / whitePointD65[1]);
    const double fz = labF(xyz[2] / whitePointD65[2]);
    return { 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz) };
}

} // namespace colormath

Cam16 cam16FromArgb(QRgb argb)
{
    return cam16FromXyz(mul(srgbToXyz, linearRgbFromArgb(argb)));
}

QRgb solveHct(double hue, double chroma, double tone)
{
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return colormath::argbFromLstar(tone);
    hue = colormath::sanitizeDegrees(hue);
    const double y = colormath::yFromLstar(tone);
    if (const auto exact = solveInGamut(hue, chroma, y))
        return *exact;
    return solveOnBoundary(hue, y);
}

Hct Hct::fromArgb(QRgb argb)
{
    Hct hct;
    hct._argb = argb | 0xFF000000u;
    const Cam16 cam = cam16FromArgb(hct._argb);
    hct._hue = cam.hue;
    hct._chroma = cam.chroma;
    hct._tone = colormath::lstarFromArgb(hct._argb);
    return hct;
}

Hct Hct::from(double hue, double chroma, double tone)
{
    return fromArgb(solveHct(hue, chroma, tone));
}

} // namespace karvo
