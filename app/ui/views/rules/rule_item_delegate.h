#pragma once

// Paints one rule row: a filled card with the rule line in the code font, wrapped to the row's
// width, and a round check box at its end that shows whether the rule is selected.

#include "ui/widgets/card_row_delegate.h"

namespace karvo {

class RuleItemDelegate : public CardRowDelegate
{
    Q_OBJECT

public:
    // Space around each card: 16 at the sides, 4 above and below.
    static constexpr int marginX = 16;
    static constexpr int marginY = 4;
    static constexpr double radius = 18;

    explicit RuleItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The card inside a row's rectangle, and the check box inside the card.
    static QRectF cardRect(const QRect& row);
    static QRectF checkRect(const QRect& row);
    // Where the rule line is drawn, wrapped to its width.
    static QRectF textRect(const QRect& row);
    // The card and its content, as drawn; `lifted` is the card being dragged.
    static void paintCard(QPainter* painter, const QRect& row, const QString& line, bool selected, bool hovered,
        bool focused, bool lifted = false);
};

} // namespace karvo
