#include "ui/widgets/motion.h"

#include <cmath>

namespace karvo {

namespace {

double bezier(double p1, double p2, double m)
{
    return 3 * p1 * (1 - m) * (1 - m) * m + 3 * p2 * (1 - m) * m * m + m * m * m;
}

} // namespace

double Cubic::transform(double t) const
{
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    // x(m) is monotonic on [0, 1]: bisect for the m whose x is t, then read y there.
    double lo = 0.0;
    double hi = 1.0;
    for (int i = 0; i < 64; ++i) {
        const double mid = (lo + hi) / 2;
        const double x = bezier(_a, _c, mid);
        if (std::abs(t - x) < 1e-7)
            return bezier(_b, _d, mid);
        if (x < t)
            lo = mid;
        else
            hi = mid;
    }
    return bezier(_b, _d, (lo + hi) / 2);
}

double interval(double t, double begin, double end, const Cubic& curve)
{
    if (t <= begin)
        return 0.0;
    if (t >= end)
        return 1.0;
    return curve.transform((t - begin) / (end - begin));
}

double fadeThroughOutOpacity(double t)
{
    return 1.0 - interval(t, 0.0, 0.3, Curves::accelerate);
}

FadeScaleValue fadeThroughIn(double t)
{
    const double v = interval(t, 0.3, 1.0, Curves::decelerate);
    return { v, 0.92 + 0.08 * v };
}

FadeRotationScaleValue fadeRotationScale(double t)
{
    return { std::clamp(0.6 + 0.4 * t, 0.0, 1.0), std::max(0.0, t), 0.8 + 0.2 * t };
}

FadeScaleValue fadeScale(double t)
{
    return { std::clamp(t, 0.0, 1.0), std::max(0.0, 0.4 + 0.6 * t) };
}

FadeScaleValue fadeScaleEnter(double t)
{
    return { interval(t, 0.0, 0.3), 0.7 + 0.3 * Curves::decelerate.transform(t) };
}

TweenSequence<double> openContainerOpenOpacity()
{
    return TweenSequence<double>({ { 0, 0, 0.2 }, { 0, 1, 0.2 }, { 1, 1, 0.6 } });
}

TweenSequence<double> openContainerClosedOpacity()
{
    return TweenSequence<double>({ { 1, 1, 1.0 } });
}

TweenSequence<QColor> openContainerColor(const QColor& closed, const QColor& open)
{
    return TweenSequence<QColor>({ { closed, closed, 0.2 }, { closed, open, 0.2 }, { open, open, 0.6 } });
}

double popupRouteValue(double t)
{
    return Curves::backOut.transform(t);
}

} // namespace karvo
