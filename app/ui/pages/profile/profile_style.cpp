#include "ui/pages/profile/profile_style.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/theme/theme.h"

namespace karvo {

QFont profileFont(double pixelSize, int weight, double letterSpacing)
{
    QFont font = textTheme().bodyMedium;
    font.setPixelSize(std::max(1, int(std::lround(theme().ap(pixelSize)))));
    font.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return color;
}

void setLabelColor(QLabel* label, const QColor& color)
{
    const QString sheet = QStringLiteral("color: rgba(%1, %2, %3, %4);")
                              .arg(color.red())
                              .arg(color.green())
                              .arg(color.blue())
                              .arg(color.alpha());
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
}

void paintSoftShadow(
    QPainter& painter, const QRectF& rect, double radius, const QColor& color, double blur, double offsetY)
{
    if (color.alpha() == 0 || blur <= 0)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    constexpr int steps = 4;
    for (int i = steps; i >= 1; --i) {
        const double grow = blur * i / steps / 2;
        const QRectF r = rect.adjusted(-grow, -grow + offsetY, grow, grow + offsetY);
        painter.setBrush(faded(color, 1.0 / steps));
        painter.drawRoundedRect(r, radius + grow, radius + grow);
    }
    painter.restore();
}

} // namespace karvo
