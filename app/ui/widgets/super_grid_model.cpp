#include "ui/widgets/super_grid_model.h"

#include <cmath>
#include <limits>

#include "ui/widgets/grid_placement.h"

namespace karvo {

std::vector<int> moveInPermutation(const std::vector<int>& indexList, int s, int t, int d)
{
    const int n = int(indexList.size());
    if (s < 0 || t < 0 || s >= n || t >= n)
        return indexList;
    std::vector<int> next = indexList;
    next[size_t(t)] = d;
    if (s > t) {
        for (int k = t + 1; k <= s; ++k)
            next[size_t(k)] = indexList[size_t(k - 1)];
    } else if (s < t) {
        for (int k = s; k < t; ++k)
            next[size_t(k)] = indexList[size_t(k + 1)];
    }
    return next;
}

int slotOf(const std::vector<int>& indexList, int item)
{
    const auto it = std::find(indexList.begin(), indexList.end(), item);
    return it == indexList.end() ? -1 : int(it - indexList.begin());
}

QPointF skylineNextOffset(const std::vector<QPointF>& skyline, QSizeF size, double width)
{
    QPointF best(0, std::numeric_limits<double>::infinity());
    double lowest = 0;
    for (const QPointF& level : skyline) {
        lowest = std::max(lowest, level.y());
        const double y = level.y();
        if (y > best.y() || std::abs(best.y() - y) < gridEpsilon)
            continue;
        double x = 0;
        double run = 0;
        for (const QPointF& strip : skyline) {
            if (run >= size.width())
                break;
            if (x + size.width() - width >= gridEpsilon)
                break;
            if (strip.y() - y >= gridEpsilon) {
                x = strip.x();
                run = 0;
            } else {
                run = strip.x() - x;
                if (run + gridEpsilon > size.width()) {
                    best = QPointF(x, y);
                    break;
                }
            }
        }
    }
    // Wider than the container: nothing fits at any level; keep it in view below the rest.
    if (std::isinf(best.y()))
        best = QPointF(0, lowest);
    return best;
}

std::vector<QPointF> packSkyline(const std::vector<int>& indexList, const std::vector<QSizeF>& sizes, QSizeF container,
    double mainAxisSpacing, double crossAxisSpacing)
{
    const double width = container.width();
    std::vector<QPointF> skyline { QPointF(width, 0) };
    std::vector<QPointF> next;
    next.reserve(indexList.size());
    for (const int item : indexList) {
        const QSizeF size = item >= 0 && item < int(sizes.size()) ? sizes[size_t(item)] : QSizeF();
        const QPointF p = skylineNextOffset(skyline, size, width);
        next.push_back(p);
        const double right = std::min(p.x() + size.width() + crossAxisSpacing, width);
        const double bottom = std::min(p.y() + size.height() + mainAxisSpacing, container.height());
        const auto firstAtLeast = [&skyline](double x) {
            size_t i = 0;
            while (i < skyline.size() && skyline[i].x() < x)
                ++i;
            return i;
        };
        const size_t a = firstAtLeast(p.x());
        size_t b = firstAtLeast(right);
        if (a != b && a < skyline.size() && skyline[a].x() != p.x())
            skyline[a] = QPointF(p.x(), skyline[a].y());
        if (b < skyline.size() && skyline[b].x() == right)
            skyline[b] = QPointF(right, bottom);
        else
            skyline.insert(skyline.begin() + std::ptrdiff_t(std::min(b, skyline.size())), QPointF(right, bottom));
        const size_t from = std::min(a + 1, b);
        if (from < b)
            skyline.erase(skyline.begin() + std::ptrdiff_t(from), skyline.begin() + std::ptrdiff_t(b));
    }
    return next;
}

namespace {

// Under-damped: ζ = c / (2√(mk)) = 0.5.
constexpr double springR = -DropSpring::damping / (2 * DropSpring::mass);
const double springW
    = std::sqrt(4 * DropSpring::mass * DropSpring::stiffness - DropSpring::damping * DropSpring::damping)
    / (2 * DropSpring::mass);
// Start 0, end 1, at rest: distance −1.
constexpr double springC1 = -1.0;
const double springC2 = (0.0 - springR * springC1) / springW;

} // namespace

double DropSpring::x(double t)
{
    return 1.0 + std::exp(springR * t) * (springC1 * std::cos(springW * t) + springC2 * std::sin(springW * t));
}

double DropSpring::dx(double t)
{
    const double power = std::exp(springR * t);
    const double cosine = std::cos(springW * t);
    const double sine = std::sin(springW * t);
    return power * (springC2 * springW * cosine - springC1 * springW * sine)
        + springR * power * (springC2 * sine + springC1 * cosine);
}

bool DropSpring::isDone(double t)
{
    return std::abs(x(t) - 1.0) < toleranceDistance && std::abs(dx(t)) < toleranceVelocity;
}

std::optional<double> AutoScrollStep::next(double pixels, double minExtent, double maxExtent, double viewportStart,
    double viewportEnd, double proxyStart, double proxyEnd)
{
    std::optional<double> to;
    if (proxyStart < viewportStart && pixels > minExtent)
        to = std::max(minExtent, pixels - std::min(viewportStart - proxyStart, overDragMax));
    else if (proxyEnd > viewportEnd && pixels < maxExtent)
        to = std::min(maxExtent, pixels + std::min(proxyEnd - viewportEnd, overDragMax));
    if (!to || std::abs(*to - pixels) < 1.0)
        return std::nullopt;
    return to;
}

} // namespace karvo
