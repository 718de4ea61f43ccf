#include "ui/views/rules/rule_item_delegate.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/views/rules/rules_list_model.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/state_layer.h"

namespace karvo {

namespace {

constexpr int rulePaddingX = 16;
constexpr int checkSize = 24;

// The rule line: body-medium size (14, scaled with the text) in the code font.
QFont lineFont()
{
    return theme().codeFont(14);
}

} // namespace

RuleItemDelegate::RuleItemDelegate(QObject* parent)
    : CardRowDelegate(parent)
{ }

QRectF RuleItemDelegate::cardRect(const QRect& row)
{
    return QRectF(row).adjusted(marginX, marginY, -marginX, -marginY);
}

QRectF RuleItemDelegate::checkRect(const QRect& row)
{
    const QRectF card = cardRect(row);
    return QRectF(card.right() - rulePaddingX - checkSize, card.center().y() - checkSize / 2.0, checkSize, checkSize);
}

QSize RuleItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const double line = QFontMetricsF(lineFont()).height();
    const int height = int(std::max(line, double(checkSize)) + 32) + 2 * marginY;
    return { option.rect.width() > 0 ? option.rect.width() : 320, height };
}

void RuleItemDelegate::paintCard(
    QPainter* painter, const QRect& row, const QString& line, bool selected, bool hovered, bool focused, bool lifted)
{
    const ColorScheme& s = colorScheme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect(row);
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    const CardColors colors = commonCardColors(s, CommonCardType::filled, selected, hovered || lifted);
    if (lifted) {
        // The picked-up card floats one tone above the list, with a soft rim.
        painter->fillPath(shape.translated(0, 2), withOpacity(s.shadow, 0.16));
        painter->fillPath(shape, s.surfaceContainerHighest);
    } else {
        painter->fillPath(shape, colors.background);
    }
    // The picked-up card shows its lift instead.
    if (!lifted)
        paintStateLayer(*painter, shape, s.onSurface, { .hovered = hovered, .focused = focused });
    if (focused) {
        painter->setPen(QPen(s.primary, 2));
        painter->drawPath(shape);
    }

    // The check box, as the shared round check box draws it.
    const QRectF box = checkRect(row).adjusted(3, 3, -3, -3);
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(s.primary);
        painter->drawEllipse(box);
        paintIcon(*painter, box.adjusted(2, 2, -2, -2), Icons::check, s.onPrimary);
    } else {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(s.onSurfaceVariant, 2));
        painter->drawEllipse(box);
    }

    const QRectF text(
        card.left() + rulePaddingX, card.top(), checkRect(row).left() - 12 - card.left() - rulePaddingX, card.height());
    painter->setFont(lineFont());
    painter->setPen(selected ? colors.foreground : s.onSurface);
    const QString shown = QFontMetricsF(painter->font()).elidedText(line, Qt::ElideRight, text.width());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter->restore();
}

void RuleItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const RowState row = rowState(option, index);
    // The focus ring only when the keyboard moved the focus, not after a click.
    paintCard(painter, option.rect, index.data(Qt::DisplayRole).toString(),
        index.data(RulesListModel::SelectedRole).toBool(), row.hovered,
        row.focused && option.state.testFlag(QStyle::State_KeyboardFocusChange));
}

} // namespace karvo

#include "moc_rule_item_delegate.cpp"
