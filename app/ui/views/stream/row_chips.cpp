#include "ui/views/stream/row_chips.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/widgets/state_layer.h"

namespace karvo {

namespace {
constexpr double padding = 12; // text inset on each side
}

QList<RowChip> layoutRowChips(
    const QStringList& labels, const QFont& font, QPointF origin, double height, double right, double gap)
{
    QList<RowChip> chips;
    const QFontMetricsF fm(font);
    double x = origin.x();
    for (const QString& label : labels) {
        const double want = fm.horizontalAdvance(label) + 2 * padding;
        const double room = right - x;
        if (room < 2 * padding + fm.horizontalAdvance(QStringLiteral("…")) + 8)
            break;
        const double width = std::min(want, room);
        chips.append(RowChip { label, QRectF(x, origin.y(), width, height) });
        x += width + gap;
        if (width < want)
            break;
    }
    return chips;
}

QList<RowChip> layoutScrolledRowChips(const QStringList& labels, const QFont& font, QPointF origin, double height,
    double offset, double* contentWidth, double gap)
{
    QList<RowChip> chips;
    const QFontMetricsF fm(font);
    double x = origin.x() - offset;
    for (const QString& label : labels) {
        const double width = std::ceil(fm.horizontalAdvance(label) + 2 * padding);
        chips.append(RowChip { label, QRectF(x, origin.y(), width, height) });
        x += width + gap;
    }
    if (contentWidth)
        *contentWidth = labels.isEmpty() ? 0 : x - gap - (origin.x() - offset);
    return chips;
}

void paintRowChip(QPainter& painter, const RowChip& chip, const QFont& font, const QColor& textColor, bool hovered)
{
    const ColorScheme& s = colorScheme();
    const QRectF box = chip.rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintStateLayer(painter, box, metrics::radiusSmall, s.onSurfaceVariant, { .hovered = hovered });
    painter.setPen(QPen(s.outlineVariant, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, metrics::radiusSmall, metrics::radiusSmall);
    painter.setFont(font);
    painter.setPen(textColor);
    const QRectF textRect = chip.rect.adjusted(padding, 0, -padding, 0);
    const QString text = QFontMetricsF(font).elidedText(chip.label, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignCenter, text);
    painter.restore();
}

int rowChipAt(const QList<RowChip>& chips, QPointF point)
{
    for (int i = 0; i < chips.size(); ++i) {
        if (chips.at(i).rect.contains(point))
            return i;
    }
    return -1;
}

} // namespace karvo
