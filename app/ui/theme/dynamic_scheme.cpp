#include "ui/theme/dynamic_scheme.h"

#include <algorithm>
#include <cmath>

#include "ui/theme/color_temperature.h"

namespace karvo {

namespace contrast {

namespace {

double ratioOfYs(double y1, double y2)
{
    const double lighter = std::max(y1, y2);
    const double darker = std::min(y1, y2);
    return (lighter + 5.0) / (darker + 5.0);
}

} // namespace

double ratioOfTones(double a, double b)
{
    return ratioOfYs(
        colormath::yFromLstar(std::clamp(a, 0.0, 100.0)), colormath::yFromLstar(std::clamp(b, 0.0, 100.0)));
}

// Both directions overshoot by 0.4 of a tone so that rounding to 8-bit channels keeps the ratio.
double lighter(double tone, double ratio)
{
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double darkY = colormath::yFromLstar(tone);
    const double lightY = ratio * (darkY + 5.0) - 5.0;
    const double realContrast = ratioOfYs(lightY, darkY);
    if (realContrast < ratio && std::abs(realContrast - ratio) > 0.04)
        return -1.0;
    const double result = colormath::lstarFromY(lightY) + 0.4;
    return result < 0.0 || result > 100.0 ? -1.0 : result;
}

double darker(double tone, double ratio)
{
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double lightY = colormath::yFromLstar(tone);
    const double darkY = (lightY + 5.0) / ratio - 5.0;
    const double realContrast = ratioOfYs(lightY, darkY);
    if (realContrast < ratio && std::abs(realContrast - ratio) > 0.04)
        return -1.0;
    const double result = colormath::lstarFromY(darkY) - 0.4;
    return result < 0.0 || result > 100.0 ? -1.0 : result;
}

} // namespace contrast

namespace {

using Role = SchemeRole;
using Variant = DynamicSchemeVariant;

double lighterUnsafe(double tone, double ratio)
{
    const double result = contrast::lighter(tone, ratio);
    return result < 0.0 ? 100.0 : result;
}

double darkerUnsafe(double tone, double ratio)
{
    const double result = contrast::darker(tone, ratio);
    return result < 0.0 ? 0.0 : result;
}

// Mid tones (50 to 59) read poorly with either black or white text on them.
bool tonePrefersLightForeground(double tone)
{
    return colormath::roundHalfUp(tone) < 60;
}

// The tone of a foreground on `backgroundTone` with at least `ratio`, on the side that reads best.
double foregroundTone(double backgroundTone, double ratio)
{
    const double lighterTone = lighterUnsafe(backgroundTone, ratio);
    const double darkerTone = darkerUnsafe(backgroundTone, ratio);
    const double lighterRatio = contrast::ratioOfTones(lighterTone, backgroundTone);
    const double darkerRatio = contrast::ratioOfTones(darkerTone, backgroundTone);
    if (tonePrefersLightForeground(backgroundTone)) {
        const bool negligibleDifference
            = std::abs(lighterRatio - darkerRatio) < 0.1 && lighterRatio < ratio && darkerRatio < ratio;
        return lighterRatio >= ratio || lighterRatio >= darkerRatio || negligibleDifference ? lighterTone : darkerTone;
    }
    return darkerRatio >= ratio || darkerRatio >= lighterRatio ? darkerTone : lighterTone;
}

// The contrast a role needs at the four contrast levels -1, 0, 0.5 and 1, interpolated between.
struct ContrastCurve
{
    double low, normal, medium, high;

    double get(double level) const
    {
        if (level <= -1.0)
            return low;
        if (level < 0.0)
            return std::lerp(low, normal, level + 1.0);
        if (level < 0.5)
            return std::lerp(normal, medium, level / 0.5);
        if (level < 1.0)
            return std::lerp(medium, high, (level - 0.5) / 0.5);
        return high;
    }
};

enum class Polarity
{
    darker,
    lighter,
    nearer,
    farther
};

// Two roles kept at least `delta` tones apart, with `a` placed as the polarity says.
struct ToneDeltaPair
{
    Role a, b;
    double delta;
    Polarity polarity;
    bool stayTogether;
};

bool isFidelity(Variant v)
{
    return v == Variant::fidelity || v == Variant::content;
}

// Seed hues that tend to look like bile or mud when dark: a yellow-green at low tone.
bool isDisliked(const Hct& hct)
{
    const int hue = colormath::roundHalfUp(hct.hue());
    return hue >= 90 && hue <= 111 && colormath::roundHalfUp(hct.chroma()) > 16
        && colormath::roundHalfUp(hct.tone()) < 65;
}

Hct fixIfDisliked(const Hct& hct)
{
    return isDisliked(hct) ? Hct::from(hct.hue(), hct.chroma(), 70.0) : hct;
}

// The tone nearest `tone` (walking one way) where the palette reaches the chroma it asks for, so a
// container keeps the seed's colourfulness.
double findDesiredChromaByTone(double hue, double chroma, double tone, bool byDecreasingTone)
{
    double answer = tone;
    Hct closest = Hct::from(hue, chroma, tone);
    if (closest.chroma() < chroma) {
        double chromaPeak = closest.chroma();
        while (closest.chroma() < chroma) {
            answer += byDecreasingTone ? -1.0 : 1.0;
            const Hct candidate = Hct::from(hue, chroma, answer);
            if (chromaPeak > candidate.chroma())
                break;
            if (std::abs(candidate.chroma() - chroma) < 0.4)
                break;
            if (std::abs(candidate.chroma() - chroma) < std::abs(closest.chroma() - chroma))
                closest = candidate;
            chromaPeak = std::max(chromaPeak, candidate.chroma());
        }
    }
    return answer;
}

// The hue of a source rotated by the amount given for the range its hue falls in.
double rotatedHue(double sourceHue, const std::array<double, 9>& hues, const std::array<double, 9>& rotations)
{
    for (std::size_t i = 0; i + 1 < hues.size(); ++i) {
        if (hues[i] < sourceHue && sourceHue < hues[i + 1])
            return colormath::sanitizeDegrees(sourceHue + rotations[i]);
    }
    return sourceHue;
}

enum class PaletteId
{
    primary,
    secondary,
    tertiary,
    neutral,
    neutralVariant,
    error
};

constexpr ContrastCurve textCurve { 4.5, 7, 11, 21 };
constexpr ContrastCurve onContainerCurve { 3, 4.5, 7, 11 };
constexpr ContrastCurve accentCurve { 3, 4.5, 7, 7 };
constexpr ContrastCurve containerCurve { 1, 1, 3, 4.5 };

} // namespace

struct DynamicScheme::RoleRule
{
    PaletteId palette;
    double tone;
    bool isBackground = false;
    std::optional<Role> background = std::nullopt;
    std::optional<Role> secondBackground = std::nullopt;
    ContrastCurve curve { 1, 1, 1, 1 };
    std::optional<ToneDeltaPair> pair = std::nullopt;
};

DynamicScheme::DynamicScheme(const Hct& source, DynamicSchemeVariant variant, bool isDark, double contrastLevel)
    : _source(source)
    , _variant(variant)
    , _isDark(isDark)
    , _contrastLevel(contrastLevel)
    , _error(25.0, 84.0)
{
    const double hue = source.hue();
    const double chroma = source.chroma();
    const auto rotate = [&](double degrees) { return colormath::sanitizeDegrees(hue + degrees); };
    switch (variant) {
    case Variant::tonalSpot:
        _primary = { hue, 36 };
        _secondary = { hue, 16 };
        _tertiary = { rotate(60), 24 };
        _neutral = { hue, 6 };
        _neutralVariant = { hue, 8 };
        break;
    case Variant::neutral:
        _primary = { hue, 12 };
        _secondary = { hue, 8 };
        _tertiary = { hue, 16 };
        _neutral = { hue, 2 };
        _neutralVariant = { hue, 2 };
        break;
    case Variant::monochrome:
        _primary = { hue, 0 };
        _secondary = { hue, 0 };
        _tertiary = { hue, 0 };
        _neutral = { hue, 0 };
        _neutralVariant = { hue, 0 };
        break;
    case Variant::vibrant: {
        constexpr std::array<double, 9> hues { 0, 41, 61, 101, 131, 181, 251, 301, 360 };
        _primary = { hue, 200 };
        _secondary = { rotatedHue(hue, hues, { 18, 15, 10, 12, 15, 18, 15, 12, 12 }), 24 };
        _tertiary = { rotatedHue(hue, hues, { 35, 30, 20, 25, 30, 35, 30, 25, 25 }), 32 };
        _neutral = { hue, 10 };
        _neutralVariant = { hue, 12 };
        break;
    }
    case Variant::expressive: {
        constexpr std::array<double, 9> hues { 0, 21, 51, 121, 151, 191, 271, 321, 360 };
        _primary = { rotate(240), 40 };
        _secondary = { rotatedHue(hue, hues, { 45, 95, 45, 20, 45, 90, 45, 45, 45 }), 24 };
        _tertiary = { rotatedHue(hue, hues, { 120, 120, 20, 45, 20, 15, 20, 120, 120 }), 32 };
        _neutral = { rotate(15), 8 };
        _neutralVariant = { rotate(15), 12 };
        break;
    }
    case Variant::fidelity:
    case Variant::content: {
        _primary = { hue, chroma };
        _secondary = { hue, std::max(chroma - 32.0, chroma * 0.5) };
        const TemperatureCache temperatures(source);
        const Hct tertiary = variant == Variant::fidelity ? temperatures.complement() : temperatures.analogous(3, 6)[2];
        _tertiary = TonalPalette::fromHct(Hct::fromArgb(fixIfDisliked(tertiary).argb()));
        _neutral = { hue, chroma / 8.0 };
        _neutralVariant = { hue, chroma / 8.0 + 4.0 };
        break;
    }
    case Variant::rainbow:
        _primary = { hue, 48 };
        _secondary = { hue, 16 };
        _tertiary = { rotate(60), 24 };
        _neutral = { hue, 0 };
        _neutralVariant = { hue, 0 };
        break;
    case Variant::fruitSalad:
        _primary = { rotate(-50), 48 };
        _secondary = { rotate(-50), 36 };
        _tertiary = { hue, 36 };
        _neutral = { hue, 10 };
        _neutralVariant = { hue, 16 };
        break;
    }
}

const TonalPalette& DynamicScheme::palette(SchemeRole role) const
{
    switch (rule(role).palette) {
    case PaletteId::primary:
        return _primary;
    case PaletteId::secondary:
        return _secondary;
    case PaletteId::tertiary:
        return _tertiary;
    case PaletteId::neutral:
        return _neutral;
    case PaletteId::neutralVariant:
        return _neutralVariant;
    case PaletteId::error:
        return _error;
    }
    return _neutral;
}

DynamicScheme::RoleRule DynamicScheme::rule(SchemeRole role) const
{
    const bool dark = _isDark;
    const bool mono = _variant == Variant::monochrome;
    const bool fidelity = isFidelity(_variant);
    const double level = _contrastLevel;
    const auto pick = [dark](double darkTone, double lightTone) { return dark ? darkTone : lightTone; };
    const Role highestSurface = dark ? Role::surfaceBright : Role::surfaceDim;
    const auto accent = [&](PaletteId palette, double tone, Role container, Role self) {
        return RoleRule { palette, tone, true, highestSurface, {}, accentCurve,
            ToneDeltaPair { container, self, 10, Polarity::nearer, false } };
    };
    const auto container = [&](PaletteId palette, double tone, Role self, Role accentRole) {
        return RoleRule { palette, tone, true, highestSurface, {}, containerCurve,
            ToneDeltaPair { self, accentRole, 10, Polarity::nearer, false } };
    };
    const auto onColor = [&](PaletteId palette, double tone, Role background, ContrastCurve curve = textCurve) {
        return RoleRule { palette, tone, false, background, {}, curve, {} };
    };
    // The fixed roles keep one tone in light and dark; the Dim one is the lighter-polarity partner.
    const auto fixed = [&](PaletteId palette, double tone, Role fixedRole, Role dimRole) {
        return RoleRule { palette, tone, true, highestSurface, {}, containerCurve,
            ToneDeltaPair { fixedRole, dimRole, 10, Polarity::lighter, true } };
    };
    const auto onFixed = [&](PaletteId palette, double tone, Role dimRole, Role fixedRole, ContrastCurve curve) {
        return RoleRule { palette, tone, false, dimRole, fixedRole, curve, {} };
    };
    const auto surface = [&](PaletteId palette, double tone) {
        return RoleRule { palette, tone, true, {}, {}, { 1, 1, 1, 1 }, {} };
    };

    switch (role) {
    case Role::surface:
        return surface(PaletteId::neutral, pick(6, 98));
    case Role::surfaceDim:
        return surface(PaletteId::neutral, pick(6, ContrastCurve { 87, 87, 80, 75 }.get(level)));
    case Role::surfaceBright:
        return surface(PaletteId::neutral, pick(ContrastCurve { 24, 24, 29, 34 }.get(level), 98));
    case Role::surfaceContainerLowest:
        return surface(PaletteId::neutral, pick(ContrastCurve { 4, 4, 2, 0 }.get(level), 100));
    case Role::surfaceContainerLow:
        return surface(PaletteId::neutral,
            pick(ContrastCurve { 10, 10, 11, 12 }.get(level), ContrastCurve { 96, 96, 96, 95 }.get(level)));
    case Role::surfaceContainer:
        return surface(PaletteId::neutral,
            pick(ContrastCurve { 12, 12, 16, 20 }.get(level), ContrastCurve { 94, 94, 92, 90 }.get(level)));
    case Role::surfaceContainerHigh:
        return surface(PaletteId::neutral,
            pick(ContrastCurve { 17, 17, 21, 25 }.get(level), ContrastCurve { 92, 92, 88, 85 }.get(level)));
    case Role::surfaceContainerHighest:
        return surface(PaletteId::neutral,
            pick(ContrastCurve { 22, 22, 26, 30 }.get(level), ContrastCurve { 90, 90, 84, 80 }.get(level)));
    case Role::onSurface:
        return onColor(PaletteId::neutral, pick(90, 10), highestSurface, ContrastCurve { 4.5, 7, 11, 21 });
    case Role::surfaceVariant:
        return surface(PaletteId::neutralVariant, pick(30, 90));
    case Role::onSurfaceVariant:
        return onColor(PaletteId::neutralVariant, pick(80, 30), highestSurface, ContrastCurve { 3, 4.5, 7, 11 });
    case Role::inverseSurface:
        return RoleRule { PaletteId::neutral, pick(90, 20), false, {}, {}, { 1, 1, 1, 1 }, {} };
    case Role::onInverseSurface:
        return onColor(PaletteId::neutral, pick(20, 95), Role::inverseSurface);
    case Role::outline:
        return onColor(PaletteId::neutralVariant, pick(60, 50), highestSurface, ContrastCurve { 1.5, 3, 4.5, 7 });
    case Role::outlineVariant:
        return onColor(PaletteId::neutralVariant, pick(30, 80), highestSurface, ContrastCurve { 1, 1, 3, 4.5 });
    case Role::shadow:
    case Role::scrim:
        return RoleRule { PaletteId::neutral, 0, false, {}, {}, { 1, 1, 1, 1 }, {} };
    case Role::surfaceTint:
        return surface(PaletteId::primary, pick(80, 40));

    case Role::primary:
        return accent(PaletteId::primary, mono ? pick(100, 0) : pick(80, 40), Role::primaryContainer, Role::primary);
    case Role::onPrimary:
        return onColor(PaletteId::primary, mono ? pick(10, 90) : pick(20, 100), Role::primary);
    case Role::primaryContainer:
        return container(PaletteId::primary,
            fidelity   ? _source.tone()
                : mono ? pick(85, 25)
                       : pick(30, 90),
            Role::primaryContainer, Role::primary);
    case Role::onPrimaryContainer:
        return onColor(PaletteId::primary,
            fidelity   ? foregroundTone(rule(Role::primaryContainer).tone, 4.5)
                : mono ? pick(0, 100)
                       : pick(90, 30),
            Role::primaryContainer, onContainerCurve);
    case Role::inversePrimary:
        return onColor(PaletteId::primary, pick(40, 80), Role::inverseSurface, accentCurve);

    case Role::secondary:
        return accent(PaletteId::secondary, pick(80, 40), Role::secondaryContainer, Role::secondary);
    case Role::onSecondary:
        return onColor(PaletteId::secondary, mono ? pick(10, 100) : pick(20, 100), Role::secondary);
    case Role::secondaryContainer: {
        double tone = pick(30, 90);
        if (mono)
            tone = pick(30, 85);
        else if (fidelity)
            tone = findDesiredChromaByTone(_secondary.hue(), _secondary.chroma(), tone, !dark);
        return container(PaletteId::secondary, tone, Role::secondaryContainer, Role::secondary);
    }
    case Role::onSecondaryContainer:
        return onColor(PaletteId::secondary,
            mono           ? pick(90, 10)
                : fidelity ? foregroundTone(rule(Role::secondaryContainer).tone, 4.5)
                           : pick(90, 30),
            Role::secondaryContainer, onContainerCurve);

    case Role::tertiary:
        return accent(PaletteId::tertiary, mono ? pick(90, 25) : pick(80, 40), Role::tertiaryContainer, Role::tertiary);
    case Role::onTertiary:
        return onColor(PaletteId::tertiary, mono ? pick(10, 90) : pick(20, 100), Role::tertiary);
    case Role::tertiaryContainer: {
        double tone = pick(30, 90);
        if (mono)
            tone = pick(60, 49);
        else if (fidelity)
            tone = fixIfDisliked(_tertiary.hct(_source.tone())).tone();
        return container(PaletteId::tertiary, tone, Role::tertiaryContainer, Role::tertiary);
    }
    case Role::onTertiaryContainer:
        return onColor(PaletteId::tertiary,
            mono           ? pick(0, 100)
                : fidelity ? foregroundTone(rule(Role::tertiaryContainer).tone, 4.5)
                           : pick(90, 30),
            Role::tertiaryContainer, onContainerCurve);

    case Role::error:
        return accent(PaletteId::error, pick(80, 40), Role::errorContainer, Role::error);
    case Role::onError:
        return onColor(PaletteId::error, pick(20, 100), Role::error);
    case Role::errorContainer:
        return container(PaletteId::error, pick(30, 90), Role::errorContainer, Role::error);
    case Role::onErrorContainer:
        return onColor(PaletteId::error, mono ? pick(90, 10) : pick(90, 30), Role::errorContainer, onContainerCurve);

    case Role::primaryFixed:
        return fixed(PaletteId::primary, mono ? 40 : 90, Role::primaryFixed, Role::primaryFixedDim);
    case Role::primaryFixedDim:
        return fixed(PaletteId::primary, mono ? 30 : 80, Role::primaryFixed, Role::primaryFixedDim);
    case Role::onPrimaryFixed:
        return onFixed(PaletteId::primary, mono ? 100 : 10, Role::primaryFixedDim, Role::primaryFixed, textCurve);
    case Role::onPrimaryFixedVariant:
        return onFixed(PaletteId::primary, mono ? 90 : 30, Role::primaryFixedDim, Role::primaryFixed, onContainerCurve);
    case Role::secondaryFixed:
        return fixed(PaletteId::secondary, mono ? 80 : 90, Role::secondaryFixed, Role::secondaryFixedDim);
    case Role::secondaryFixedDim:
        return fixed(PaletteId::secondary, mono ? 70 : 80, Role::secondaryFixed, Role::secondaryFixedDim);
    case Role::onSecondaryFixed:
        return onFixed(PaletteId::secondary, 10, Role::secondaryFixedDim, Role::secondaryFixed, textCurve);
    case Role::onSecondaryFixedVariant:
        return onFixed(
            PaletteId::secondary, mono ? 25 : 30, Role::secondaryFixedDim, Role::secondaryFixed, onContainerCurve);
    case Role::tertiaryFixed:
        return fixed(PaletteId::tertiary, mono ? 40 : 90, Role::tertiaryFixed, Role::tertiaryFixedDim);
    case Role::tertiaryFixedDim:
        return fixed(PaletteId::tertiary, mono ? 30 : 80, Role::tertiaryFixed, Role::tertiaryFixedDim);
    case Role::onTertiaryFixed:
        return onFixed(PaletteId::tertiary, mono ? 100 : 10, Role::tertiaryFixedDim, Role::tertiaryFixed, textCurve);
    case Role::onTertiaryFixedVariant:
        return onFixed(
            PaletteId::tertiary, mono ? 90 : 30, Role::tertiaryFixedDim, Role::tertiaryFixed, onContainerCurve);
    }
    return surface(PaletteId::neutral, 50);
}

double DynamicScheme::tone(SchemeRole role) const
{
    auto& memo = _tones[std::size_t(role)];
    if (memo)
        return *memo;
    const RoleRule r = rule(role);
    const bool decreasingContrast = _contrastLevel < 0;
    double answer = r.tone;

    if (r.pair && r.background) {
        // Keep the pair `delta` apart and both legible on their background, moving the farther one
        // first and never landing in the murky mid tones.
        const ToneDeltaPair& pair = *r.pair;
        const double backgroundTone = tone(*r.background);
        const bool aIsNearer = pair.polarity == Polarity::nearer || (pair.polarity == Polarity::lighter && !_isDark)
            || (pair.polarity == Polarity::darker && _isDark);
        const Role nearer = aIsNearer ? pair.a : pair.b;
        const Role farther = aIsNearer ? pair.b : pair.a;
        const RoleRule nearerRule = rule(nearer);
        const RoleRule fartherRule = rule(farther);
        const double delta = pair.delta;
        const double expansionDir = _isDark ? 1.0 : -1.0;
        const double nContrast = nearerRule.curve.get(_contrastLevel);
        const double fContrast = fartherRule.curve.get(_contrastLevel);
        double nTone = contrast::ratioOfTones(backgroundTone, nearerRule.tone) >= nContrast
            ? nearerRule.tone
            : foregroundTone(backgroundTone, nContrast);
        double fTone = contrast::ratioOfTones(backgroundTone, fartherRule.tone) >= fContrast
            ? fartherRule.tone
            : foregroundTone(backgroundTone, fContrast);
        if (decreasingContrast) {
            nTone = foregroundTone(backgroundTone, nContrast);
            fTone = foregroundTone(backgroundTone, fContrast);
        }
        if ((fTone - nTone) * expansionDir < delta) {
            fTone = std::clamp(nTone + delta * expansionDir, 0.0, 100.0);
            if ((fTone - nTone) * expansionDir < delta)
                nTone = std::clamp(fTone - delta * expansionDir, 0.0, 100.0);
        }
        if (50.0 <= nTone && nTone < 60.0) {
            if (expansionDir > 0) {
                nTone = 60.0;
                fTone = std::max(fTone, nTone + delta * expansionDir);
            } else {
                nTone = 49.0;
                fTone = std::min(fTone, nTone + delta * expansionDir);
            }
        } else if (50.0 <= fTone && fTone < 60.0) {
            if (pair.stayTogether) {
                if (expansionDir > 0) {
                    nTone = 60.0;
                    fTone = std::max(fTone, nTone + delta * expansionDir);
                } else {
                    nTone = 49.0;
                    fTone = std::min(fTone, nTone + delta * expansionDir);
                }
            } else {
                fTone = expansionDir > 0 ? 60.0 : 49.0;
            }
        }
        answer = role == nearer ? nTone : fTone;
    } else if (r.background) {
        const double backgroundTone = tone(*r.background);
        const double desiredRatio = r.curve.get(_contrastLevel);
        if (contrast::ratioOfTones(backgroundTone, answer) < desiredRatio || decreasingContrast)
            answer = foregroundTone(backgroundTone, desiredRatio);
        if (r.isBackground && 50.0 <= answer && answer < 60.0)
            answer = contrast::ratioOfTones(49.0, backgroundTone) >= desiredRatio ? 49.0 : 60.0;
        if (r.secondBackground) {
            // Legible on both backgrounds at once: light or dark beyond the pair's extremes.
            const double tone1 = backgroundTone;
            const double tone2 = tone(*r.secondBackground);
            const double upper = std::max(tone1, tone2);
            const double lower = std::min(tone1, tone2);
            if (contrast::ratioOfTones(upper, answer) < desiredRatio
                || contrast::ratioOfTones(lower, answer) < desiredRatio) {
                const double lightOption = contrast::lighter(upper, desiredRatio);
                const double darkOption = contrast::darker(lower, desiredRatio);
                const int available = (lightOption != -1.0 ? 1 : 0) + (darkOption != -1.0 ? 1 : 0);
                if (tonePrefersLightForeground(tone1) || tonePrefersLightForeground(tone2))
                    answer = lightOption < 0 ? 100.0 : lightOption;
                else if (available == 1)
                    answer = lightOption != -1.0 ? lightOption : darkOption;
                else
                    answer = darkOption < 0 ? 0.0 : darkOption;
            }
        }
    }
    memo = answer;
    return answer;
}

QRgb DynamicScheme::argb(SchemeRole role) const
{
    return palette(role).tone(tone(role));
}

} // namespace karvo
