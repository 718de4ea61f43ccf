#include "ui/shell/app_icon_image.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/theme/fixed_colors.h"

namespace karvo {

QPixmap karvoMark(int size, bool trayWhite)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    if (!trayWhite) {
        QLinearGradient tile(0, 0, s, s);
        tile.setColorAt(0, fixedColors::iconTileStart);
        tile.setColorAt(1, fixedColors::iconTileEnd);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, s, s), s * 0.24, s * 0.24);
        painter.fillPath(shape, tile);
    }
    // A "K" whose arms open like a route fanning out.
    QPen pen(fixedColors::white, s * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    const double inset = trayWhite ? 0.16 : 0.28;
    const double left = s * (inset + 0.04);
    const double top = s * inset;
    const double bottom = s * (1 - inset);
    const double right = s * (1 - inset);
    const double middle = s * 0.5;
    painter.drawLine(QPointF(left, top), QPointF(left, bottom));
    painter.drawLine(QPointF(left + s * 0.04, middle), QPointF(right, top));
    painter.drawLine(QPointF(left + s * 0.18, middle - s * 0.06), QPointF(right, bottom));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fixedColors::white);
    painter.drawEllipse(QPointF(right, top), s * 0.085, s * 0.085);
    painter.end();
    // Icons are kept: without the engine that drew them.
    return pixmap.copy();
}

QIcon karvoIcon(bool trayWhite)
{
    QIcon icon;
    // A tray shows its icons small; a window's icon is drawn at most at task-switcher size (the
    // installed desktop entry's icon stands in larger). Each size is kept for the process's life.
    const QList<int> sizes = trayWhite ? QList<int> { 16, 22, 24, 32, 48, 64 } : QList<int> { 16, 24, 32, 48, 64, 128 };
    for (const int size : sizes)
        icon.addPixmap(karvoMark(size, trayWhite));
    return icon;
}

} // namespace karvo
