#include "ui/widgets/card_painter.h"

#include <QPainter>
#include <QPen>

#include "ui/theme/fixed_colors.h"
#include "ui/theme/theme.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/common_card.h"

namespace karvo {

CardLook raisedCardLook(const ColorScheme& s)
{
    CardLook look;
    look.fill = s.isDark() ? s.surfaceContainer : s.surface;
    look.border = tinted(s.outlineVariant, tints::cardOutline, s.isDark());
    look.shadow = tinted(shadowColor(s), tints::cardShadow, s.isDark());
    return look;
}

CardLook tonalCardLook(const ColorScheme& s)
{
    CardLook look;
    look.fill = s.isDark() ? s.surfaceContainerHigh : s.surfaceContainerLow;
    look.border = withOpacity(s.outlineVariant, 0.7);
    return look;
}

QColor shadowColor(const ColorScheme& scheme)
{
    return scheme.shadow.isValid() ? scheme.shadow : fixedColors::black;
}

QColor shadowOf(Tint elevation)
{
    return tinted(shadowColor(colorScheme()), elevation);
}

QPainterPath paintCard(QPainter& painter, const QRectF& rect, const CardLook& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.shadow.isValid())
        paintSoftShadow(painter, rect, look.radius, look.shadow, look.shadowBlur, look.shadowOffset);
    // Half a pixel in, so that the outline lies on whole pixels.
    QPainterPath card;
    card.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), look.radius, look.radius);
    painter.fillPath(card, look.fill);
    if (look.stateColor.isValid())
        paintStateLayer(painter, card, look.stateColor, look.state);
    if (look.header)
        painter.fillPath(roundedPath(look.header->adjusted(0.5, 0.5, -0.5, 0), look.radius, 0), look.headerFill);
    painter.setBrush(Qt::NoBrush);
    if (look.border.isValid()) {
        painter.setPen(QPen(look.border, 1));
        painter.drawPath(card);
    }
    if (look.focused) {
        painter.setPen(QPen(colorScheme().primary, 2));
        painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), look.radius - 1, look.radius - 1);
    }
    painter.restore();
    return card;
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
        painter.setBrush(withOpacity(color, 1.0 / steps));
        painter.drawRoundedRect(r, radius + grow, radius + grow);
    }
    painter.restore();
}

void paintDropShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& color, double offsetY)
{
    QPainterPath shadow;
    shadow.addRoundedRect(rect.translated(0, offsetY), radius, radius);
    painter.fillPath(shadow, color);
}

void paintDropShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, double offsetY)
{
    painter.fillPath(shape.translated(0, offsetY), color);
}

void paintRaisedShadow(
    QPainter& painter, const QRectF& rect, double radius, double blur, QPointF offset, const QColor& color)
{
    const int steps = 8;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = steps; i >= 1; --i) {
        const double grow = blur * i / steps;
        const QColor c = withOpacity(color, 1.0 / steps * (1.0 - double(i - 1) / steps) * 1.6);
        painter.setBrush(c);
        painter.drawRoundedRect(
            rect.translated(offset).adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    painter.restore();
}

} // namespace karvo
