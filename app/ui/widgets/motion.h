#pragma once

// The easing curves and tween sequences the animated widgets share. Plain functions of the
// animation value, so every frame of a transition can be checked without a display.

#include <algorithm>
#include <vector>

#include <QColor>
#include <QPointF>

#include "ui/widgets/color_ext.h"

namespace karvo {

// A cubic Bézier easing curve through (0, 0) and (1, 1) with two control points.
class Cubic
{
public:
    constexpr Cubic(double a, double b, double c, double d)
        : _a(a)
        , _b(b)
        , _c(c)
        , _d(d)
    { }

    // The eased value at t in [0, 1]; the ends map onto themselves exactly.
    double transform(double t) const;
    double operator()(double t) const { return transform(t); }

    // The same curve run backwards in time: flipped(t) = 1 − transform(1 − t).
    double flippedTransform(double t) const { return 1.0 - transform(1.0 - t); }

private:
    double _a, _b, _c, _d;
};

namespace Curves {
inline constexpr Cubic linear { 0.0, 0.0, 1.0, 1.0 };
inline constexpr Cubic ease { 0.25, 0.1, 0.25, 1.0 };
inline constexpr Cubic easeIn { 0.42, 0.0, 1.0, 1.0 };
inline constexpr Cubic easeOut { 0.0, 0.0, 0.58, 1.0 };
inline constexpr Cubic easeInOut { 0.42, 0.0, 0.58, 1.0 };
inline constexpr Cubic fastOutSlowIn { 0.4, 0.0, 0.2, 1.0 };
inline constexpr Cubic decelerate { 0.0, 0.0, 0.2, 1.0 };
inline constexpr Cubic accelerate { 0.4, 0.0, 1.0, 1.0 };
inline constexpr Cubic backOut { 0.175, 0.885, 0.32, 1.275 };
inline constexpr Cubic backIn { 0.6, -0.28, 0.735, 0.045 };
// The side sheet's slide: quick start, long settle.
inline constexpr Cubic sideSheet { 0.0, 0.0, 0.0, 1.0 };
// The reorder grid's glide of the items making room.
inline constexpr Cubic gridShift { 0.3, 0.0, 0.8, 0.15 };
} // namespace Curves

// The cubic power curves (1 − (1 − t)³ and t³) of the quick slides and fades.
inline double easeOutCubic(double t)
{
    const double u = 1.0 - t;
    return 1.0 - u * u * u;
}
inline double easeInCubic(double t)
{
    return t * t * t;
}

// The curve applied to the part of t inside [begin, end]: 0 before, 1 after.
double interval(double t, double begin, double end, const Cubic& curve = Curves::linear);

inline double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}
inline QColor lerp(const QColor& a, const QColor& b, double t)
{
    return lerpColor(a, b, t);
}
inline QPointF lerp(const QPointF& a, const QPointF& b, double t)
{
    return a + (b - a) * t;
}

// A chain of tweens, each owning a share of the animation proportional to its weight.
template <typename T> class TweenSequence
{
public:
    struct Item
    {
        T begin;
        T end;
        double weight;
    };

    TweenSequence() = default;
    explicit TweenSequence(std::vector<Item> items)
        : _items(std::move(items))
    { }

    T transform(double t) const
    {
        if (_items.empty())
            return T {};
        t = std::clamp(t, 0.0, 1.0);
        double total = 0;
        for (const Item& item : _items)
            total += item.weight;
        if (t >= 1.0 || total <= 0)
            return _items.back().end;
        double start = 0;
        for (const Item& item : _items) {
            const double end = start + item.weight / total;
            if (t < end || &item == &_items.back()) {
                const double local = end > start ? (t - start) / (end - start) : 1.0;
                return lerp(item.begin, item.end, std::clamp(local, 0.0, 1.0));
            }
            start = end;
        }
        return _items.back().end;
    }

    // The same tweens in the same order, each taking the weight of its mirror position, so a
    // reversed run keeps the forward run's timing from the end.
    TweenSequence flipped() const
    {
        std::vector<Item> items = _items;
        const size_t n = items.size();
        for (size_t i = 0; i < n; ++i)
            items[i].weight = _items[n - 1 - i].weight;
        return TweenSequence(std::move(items));
    }

    const std::vector<Item>& items() const { return _items; }

private:
    std::vector<Item> _items;
};

// ---- Values of the transitions, by the animation value of the child shown ----------------

struct FadeScaleValue
{
    double opacity = 1;
    double scale = 1;
};

// Fade-through: the old child fades out over the first 30 %; the new one then fades in and
// grows from 92 %. `t` runs 0 → 1 over the switch for both.
double fadeThroughOutOpacity(double t);
FadeScaleValue fadeThroughIn(double t);

struct FadeRotationScaleValue
{
    double opacity = 1;
    double scale = 1;
    double turns = 1;
};
// `t` is the child's curved value (back-out coming in, back-in going out).
FadeRotationScaleValue fadeRotationScale(double t);
// Opacity t and scale 0.4 + 0.6 t.
FadeScaleValue fadeScale(double t);
// The one-time entrance: opaque after the first 30 %, growing from 70 %.
FadeScaleValue fadeScaleEnter(double t);

// The container transform's three sequences over the linear route value.
TweenSequence<double> openContainerOpenOpacity();
TweenSequence<double> openContainerClosedOpacity();
TweenSequence<QColor> openContainerColor(const QColor& closed, const QColor& open);

// The popup's entrance and exit: a back-overshoot value for fade, scale and slide.
double popupRouteValue(double t);

} // namespace karvo
