#include "ui/theme/color_temperature.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace karvo {

namespace {

bool isBetween(double angle, double a, double b)
{
    return a < b ? a <= angle && angle <= b : a <= angle || angle <= b;
}

} // namespace

TemperatureCache::TemperatureCache(const Hct& input)
    : _input(input)
{
    _hctsByHue.reserve(361);
    for (int hue = 0; hue <= 360; ++hue)
        _hctsByHue.push_back(Hct::from(hue, input.chroma(), input.tone()));

    std::vector<std::pair<double, Hct>> byTemp;
    byTemp.reserve(_hctsByHue.size() + 1);
    for (const Hct& hct : _hctsByHue)
        byTemp.emplace_back(rawTemperature(hct), hct);
    byTemp.emplace_back(rawTemperature(input), input);
    std::stable_sort(byTemp.begin(), byTemp.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    _coldestTemp = byTemp.front().first;
    _coldest = byTemp.front().second;
    _warmestTemp = byTemp.back().first;
    _warmest = byTemp.back().second;
}

double TemperatureCache::rawTemperature(const Hct& hct)
{
    const auto lab = colormath::labFromArgb(hct.argb());
    const double hue = colormath::sanitizeDegrees(std::atan2(lab[2], lab[1]) * 180.0 / std::numbers::pi);
    const double chroma = std::hypot(lab[1], lab[2]);
    return -0.5
        + 0.02 * std::pow(chroma, 1.07) * std::cos(colormath::sanitizeDegrees(hue - 50.0) * std::numbers::pi / 180.0);
}

double TemperatureCache::relativeTemperature(const Hct& hct) const
{
    const double range = _warmestTemp - _coldestTemp;
    if (range == 0.0)
        return 0.5;
    return (rawTemperature(hct) - _coldestTemp) / range;
}

Hct TemperatureCache::complement() const
{
    const double coldestHue = _coldest.hue();
    const double warmestHue = _warmest.hue();
    const double range = _warmestTemp - _coldestTemp;
    const bool startIsColdestToWarmest = isBetween(_input.hue(), coldestHue, warmestHue);
    const double startHue = startIsColdestToWarmest ? warmestHue : coldestHue;
    const double endHue = startIsColdestToWarmest ? coldestHue : warmestHue;
    double smallestError = 1000.0;
    Hct answer = _hctsByHue[std::size_t(colormath::roundHalfUp(_input.hue()))];
    const double complementRelativeTemp = 1.0 - relativeTemperature(_input);
    for (int addend = 0; addend <= 360; ++addend) {
        const double hue = colormath::sanitizeDegrees(startHue + addend);
        if (!isBetween(hue, startHue, endHue))
            continue;
        const Hct& candidate = _hctsByHue[std::size_t(colormath::roundHalfUp(hue))];
        const double relativeTemp = (rawTemperature(candidate) - _coldestTemp) / range;
        const double error = std::abs(complementRelativeTemp - relativeTemp);
        if (error < smallestError) {
            smallestError = error;
            answer = candidate;
        }
    }
    return answer;
}

std::vector<Hct> TemperatureCache::analogous(int count, int divisions) const
{
    const int startHue = colormath::roundHalfUp(_input.hue()) % 360;
    const Hct& startHct = _hctsByHue[std::size_t(startHue)];
    const auto at = [&](int offset) -> const Hct& { return _hctsByHue[std::size_t((startHue + offset) % 360)]; };

    // The whole circle's temperature change, walked a degree at a time.
    double lastTemp = relativeTemperature(startHct);
    double absoluteTotalTempDelta = 0.0;
    for (int i = 0; i < 360; ++i) {
        const double temp = relativeTemperature(at(i));
        absoluteTotalTempDelta += std::abs(temp - lastTemp);
        lastTemp = temp;
    }

    // Walk it again, taking a colour each time another equal share of that change is used up.
    std::vector<Hct> allColors { startHct };
    const double tempStep = absoluteTotalTempDelta / divisions;
    double totalTempDelta = 0.0;
    lastTemp = relativeTemperature(startHct);
    for (int addend = 1; int(allColors.size()) < divisions; ++addend) {
        const Hct& hct = at(addend);
        const double temp = relativeTemperature(hct);
        totalTempDelta += std::abs(temp - lastTemp);
        double desired = double(allColors.size()) * tempStep;
        bool satisfied = totalTempDelta >= desired;
        int indexAddend = 1;
        while (satisfied && int(allColors.size()) < divisions) {
            allColors.push_back(hct);
            desired = double(allColors.size() + std::size_t(indexAddend)) * tempStep;
            satisfied = totalTempDelta >= desired;
            ++indexAddend;
        }
        lastTemp = temp;
        if (addend >= 360) {
            while (int(allColors.size()) < divisions)
                allColors.push_back(hct);
            break;
        }
    }

    const int size = int(allColors.size());
    const auto wrapped = [&](int index) { return allColors[std::size_t(((index % size) + size) % size)]; };
    std::vector<Hct> answers { _input };
    const int increaseHueCount = (count - 1) / 2;
    for (int i = 1; i <= increaseHueCount; ++i)
        answers.insert(answers.begin(), wrapped(-i));
    const int decreaseHueCount = count - increaseHueCount - 1;
    for (int i = 1; i <= decreaseHueCount; ++i)
        answers.push_back(wrapped(i));
    return answers;
}

} // namespace karvo
