#pragma once

// Action chips drawn by list delegates, the same shape as CommonChip: rows are painted, not
// built from widgets, so their chips are painted too and hit-tested by the delegate.

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace karvo {

struct RowChip
{
    QString label;
    QRectF rect;
};

// Lays chips out from `origin` along one line, `gap` apart, each `height` tall; chips that do
// not fit before `right` are left out (the last one that fits may be cut with an ellipsis).
QList<RowChip> layoutRowChips(
    const QStringList& labels, const QFont& font, QPointF origin, double height, double right, double gap = 6);

// Lays every chip out at full width along one line from `origin`, shifted `offset` to the left:
// a line of chips that scrolls sideways. `contentWidth` receives the whole line's width.
QList<RowChip> layoutScrolledRowChips(const QStringList& labels, const QFont& font, QPointF origin, double height,
    double offset, double* contentWidth, double gap = 6);

void paintRowChip(QPainter& painter, const RowChip& chip, const QFont& font, const QColor& textColor, bool hovered);

// The index of the chip under `point`, or -1.
int rowChipAt(const QList<RowChip>& chips, QPointF point);

} // namespace karvo
