#include "ui/views/rules/rule_item_delegate.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/views/rules/rules_list_model.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/state_layer.h"

namespace karvo {

namespace {

constexpr int rulePaddingX = 16;
constexpr int checkSize = 24;
// A rule line has few blanks to break at: it breaks anywhere.
constexpr int lineFlags = Qt::TextWrapAnywhere;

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

QRectF RuleItemDelegate::textRect(const QRect& row)
{
    const QRectF card = cardRect(row);
    return QRectF(
        card.left() + rulePaddingX, card.top(), checkRect(row).left() - 12 - card.left() - rulePaddingX, card.height());
}

QSize RuleItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row is as wide as the list shows it; the line wraps to that width, so all of it can
    // be read however narrow the list.
    int width = option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(parent()); view && width <= 0)
        width = view->viewport()->width();
    if (width <= 0)
        width = 320;
    const QRectF text = textRect(QRect(0, 0, width, 0));
    const double lines = QFontMetricsF(lineFont())
                             .boundingRect(QRectF(0, 0, std::max(1.0, text.width()), 1e6), lineFlags,
                                 index.data(Qt::DisplayRole).toString())
                             .height();
    const double line = std::max(lines, QFontMetricsF(lineFont()).height());
    const int height = int(std::ceil(std::max(line, double(checkSize)) + 32)) + 2 * marginY;
    return { width, height };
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
        paintDropShadow(*painter, shape, shadowOf(tints::liftShadow));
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

    painter->setFont(lineFont());
    painter->setPen(selected ? colors.foreground : s.onSurface);
    painter->drawText(textRect(row), Qt::AlignLeft | Qt::AlignVCenter | lineFlags, line);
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
