#include "ui/widgets/context_ext.h"

#include <algorithm>

#include "models/num_ext.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace BuildContextExtension {

void showNotifier(const QWidget* context, const QString& text, std::optional<MessageActionState> actionState)
{
    if (auto* target = findAncestor<StatusMessageTarget>(context))
        target->message(text, std::move(actionState));
}

} // namespace BuildContextExtension

double defaultTextScaleFactor()
{
    // Qt carries the system's text size in the application font, not as a separate factor.
    return 1.0;
}

QMarginsF baseInfoEdgeInsets(double textScale)
{
    const double side = mAp(16, textScale);
    return { side, side, side, side };
}

QMarginsF listHeaderPadding(double textScale)
{
    return { mAp(16, textScale), mAp(24, textScale), mAp(8, textScale), mAp(8, textScale) };
}

double getWidgetHeight(double n, double textScale)
{
    return std::max(0.0, n * (ap(80, textScale) + mAp(14, textScale)) - mAp(14, textScale));
}

Measure::Measure(Fonts fonts, double textScale)
    : _fonts(std::move(fonts))
    , _textScale(textScale)
{ }

QSizeF Measure::computeTextSize(const QString& text, const QFont& font, std::optional<int> maxLines) const
{
    QFont scaled = font;
    if (font.pointSizeF() > 0)
        scaled.setPointSizeF(font.pointSizeF() * _textScale);
    else if (font.pixelSize() > 0)
        scaled.setPixelSize(int(std::lround(font.pixelSize() * _textScale)));
    const QFontMetricsF metrics(scaled);
    QStringList lines = text.split(u'\n');
    if (maxLines && *maxLines > 0 && lines.size() > *maxLines)
        lines = lines.mid(0, *maxLines);
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return { width, metrics.lineSpacing() * lines.size() };
}

double Measure::lineHeight(const QString& name, const QFont& font)
{
    auto it = _cache.find(name);
    if (it == _cache.end())
        it = _cache.emplace(name, computeTextSize(u"X"_s, font).height()).first;
    return it->second;
}

double Measure::bodySmallHeight()
{
    return lineHeight(u"bodySmallHeight"_s, _fonts.bodySmall);
}

double Measure::bodyMediumHeight()
{
    return lineHeight(u"bodyMediumHeight"_s, _fonts.bodyMedium);
}

double Measure::labelSmallHeight()
{
    return lineHeight(u"labelSmallHeight"_s, _fonts.labelSmall);
}

double Measure::titleSmallHeight()
{
    return lineHeight(u"titleSmallHeight"_s, _fonts.titleSmall);
}

} // namespace karvo
