#include "ui/views/dashboard/map/map_marker_dot.h"

#include <cmath>

#include <QImage>
#include <QPainterPath>
#include <QRadialGradient>

#include "ui/theme/fixed_colors.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/color_ext.h"

namespace karvo::map {

namespace {

// A blurred disc: full colour up to radius - blur, fading out by radius + blur.
void paintSoftDisc(QPainter& painter, QPointF center, double radius, double blur, const QColor& color)
{
    const double outer = radius + blur;
    QRadialGradient gradient(center, outer);
    const QColor clear = withOpacity(color, 0);
    gradient.setColorAt(0, color);
    gradient.setColorAt(std::max(0.0, (radius - blur) / outer), color);
    gradient.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(center, outer, outer);
}

} // namespace

MarkerStyle markerStyle(bool selected, bool anySelected)
{
    if (selected) {
        const QColor green = colorScheme().success;
        return { 10, green, 1.5, 18, withOpacity(green, 0.45), 6, 1, true, 1.0 };
    }
    const QColor blue = fixedColors::blue;
    return { 9, blue, 0.8, 16, withOpacity(blue, 0.28), 4, 0.5, false, anySelected ? 0.65 : 1.0 };
}

QColor markerBorderColor(bool dark)
{
    return tinted(fixedColors::white, tints::markerRim, dark);
}

void paintMarkerDot(QPainter& painter, QPointF center, bool selected, bool dark, bool anySelected)
{
    const MarkerStyle style = markerStyle(selected, anySelected);
    if (style.opacity < 1) {
        // The marker fades as a whole, not layer by layer.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const int side = int(std::ceil(markerSize * ratio));
        QImage layer(side, side, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        QPainter layerPainter(&layer);
        paintMarkerDot(layerPainter, QPointF(markerSize / 2, markerSize / 2), selected, dark, false);
        layerPainter.end();
        painter.save();
        painter.setOpacity(painter.opacity() * style.opacity);
        painter.drawImage(
            QRectF(center - QPointF(markerSize / 2, markerSize / 2), QSizeF(markerSize, markerSize)), layer);
        painter.restore();
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The layers share a square of the halo's size that clips them.
    const double half = style.haloDiameter / 2;
    painter.setClipRect(
        QRectF(center.x() - half, center.y() - half, style.haloDiameter, style.haloDiameter), Qt::IntersectClip);

    // Halo: its glow, then the disc itself.
    paintSoftDisc(painter, center, half + style.glowSpread, style.glowBlur, style.haloColor);
    painter.setBrush(style.haloColor);
    painter.drawEllipse(center, half, half);

    if (style.ring) {
        painter.setBrush(Qt::NoBrush);
        // The border lies inside the circle's edge.
        painter.setPen(QPen(withOpacity(style.dotColor, 0.6), 2));
        painter.drawEllipse(center, half - 1, half - 1);
    }

    const double radius = style.dotDiameter / 2;
    paintSoftDisc(painter, center + QPointF(0, 1), radius, 1.5, fixedColors::blackAt(0x42));
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.dotColor);
    painter.drawEllipse(center, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(markerBorderColor(dark), style.borderWidth));
    painter.drawEllipse(center, radius - style.borderWidth / 2, radius - style.borderWidth / 2);
    painter.restore();
}

} // namespace karvo::map
