#include "ui/pages/orders/order_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/pages/kit/page_format.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/state_layer.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr int sideInset = 16;
constexpr int orderGap = 12;

struct StatusLook
{
    QColor color;
    QColor background;
    char32_t icon;
};

StatusLook statusLook(qint64 status)
{
    const ColorScheme& s = colorScheme();
    switch (status) {
    case 0:
        return { s.tertiary, withOpacity(s.tertiaryContainer, 0.5), Icons::hourglassEmpty };
    case 1:
        return { s.primary, withOpacity(s.secondaryContainer, 0.5), Icons::sync };
    case 2:
        return { s.onSurfaceVariant, s.surfaceContainerHighest, Icons::cancel };
    case 3:
        return { s.primary, withOpacity(s.primaryContainer, 0.5), Icons::checkCircleCompleted };
    case 4:
        return { s.onSurfaceVariant, withOpacity(s.secondaryContainer, 0.5), Icons::sync };
    default:
        return { s.error, withOpacity(s.errorContainer, 0.5), Icons::sync };
    }
}

QFont boldOf(QFont font, QFont::Weight weight = QFont::Bold)
{
    font.setWeight(weight);
    return font;
}

// Where everything of one card goes.
struct CardLayout
{
    QRect card, header, body;
    QRect statusIcon, name, chip;
    QRect periodIcon, periodText, amount;
    QRect tradeLine, created, paid;
    QRect cancel, pay;
};

int orderLineHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

int cardHeight(const Order& order)
{
    const TextTheme& t = textTheme();
    int height = 10 + qMax(20, orderLineHeight(boldOf(t.titleMedium))) + 10; // header
    height += 16 + qMax(orderLineHeight(t.bodyMedium), orderLineHeight(boldOf(t.titleLarge))); // period and amount
    height += 12 + 6 + qMax(16, orderLineHeight(t.bodySmall)) + 6; // trade number
    height += 8 + qMax(14, orderLineHeight(t.bodySmall)); // created
    if (order.paidAt)
        height += 4 + qMax(14, orderLineHeight(t.bodySmall));
    if (order.status == 0)
        height += 12 + 40;
    return height + 16;
}

CardLayout layoutCard(const Order& order, const QRect& rect, bool first)
{
    const TextTheme& t = textTheme();
    CardLayout l;
    const int top = rect.top() + (first ? 16 : 0);
    l.card = QRect(rect.left() + sideInset, top, rect.width() - 2 * sideInset, cardHeight(order));
    const int headerHeight = 10 + qMax(20, orderLineHeight(boldOf(t.titleMedium))) + 10;
    l.header = QRect(l.card.left(), l.card.top(), l.card.width(), headerHeight);
    l.body = QRect(l.card.left(), l.header.bottom() + 1, l.card.width(), l.card.height() - headerHeight);
    const QRect headerInner = l.header.adjusted(16, 10, -16, -10);
    l.statusIcon = QRect(headerInner.left(), headerInner.center().y() - 10, 20, 20);
    const QFont chipFont = boldOf(t.bodySmall, QFont::DemiBold);
    const int chipWidth = QFontMetrics(chipFont).horizontalAdvance(orderStatusText(order.status)) + 20;
    const int chipHeight = orderLineHeight(chipFont) + 8;
    l.chip
        = QRect(headerInner.right() - chipWidth + 1, headerInner.center().y() - chipHeight / 2, chipWidth, chipHeight);
    l.name = QRect(l.statusIcon.right() + 9, headerInner.top(), l.chip.left() - 8 - (l.statusIcon.right() + 9),
        headerInner.height());

    const QRect inner = l.body.adjusted(16, 16, -16, -16);
    int y = inner.top();
    const int rowHeight = qMax(orderLineHeight(t.bodyMedium), orderLineHeight(boldOf(t.titleLarge)));
    const QString amountText = formatMoney(order.totalAmount);
    const int amountWidth = QFontMetrics(boldOf(t.titleLarge)).horizontalAdvance(amountText) + 2;
    l.amount = QRect(inner.right() - amountWidth + 1, y, amountWidth, rowHeight);
    l.periodIcon = QRect(inner.left(), y + (rowHeight - 16) / 2, 16, 16);
    l.periodText = QRect(l.periodIcon.right() + 7, y, l.amount.left() - 8 - (l.periodIcon.right() + 7), rowHeight);
    y += rowHeight + 12;
    const int tradeHeight = 6 + qMax(16, orderLineHeight(t.bodySmall)) + 6;
    l.tradeLine = QRect(inner.left(), y, inner.width(), tradeHeight);
    y += tradeHeight + 8;
    const int smallLine = qMax(14, orderLineHeight(t.bodySmall));
    l.created = QRect(inner.left(), y, inner.width(), smallLine);
    y += smallLine;
    if (order.paidAt) {
        y += 4;
        l.paid = QRect(inner.left(), y, inner.width(), smallLine);
        y += smallLine;
    }
    if (order.status == 0) {
        y += 12;
        const QFont label = t.labelLarge;
        const int payWidth = 20 + 18 + 8 + QFontMetrics(label).horizontalAdvance(l10n().pay()) + 20;
        const int cancelWidth = 16 + 18 + 8 + QFontMetrics(label).horizontalAdvance(l10n().cancel()) + 16;
        l.pay = QRect(inner.right() - payWidth + 1, y, payWidth, 40);
        l.cancel = QRect(l.pay.left() - 12 - cancelWidth, y, cancelWidth, 40);
    }
    return l;
}

void drawButton(QPainter& painter, const QRect& rect, const QString& label, char32_t icon, bool filled, bool enabled,
    bool hovered, bool busy, double spinnerPhase)
{
    const ColorScheme& s = colorScheme();
    QPainterPath path;
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QColor foreground = filled ? s.onPrimary : s.onSurfaceVariant;
    if (filled) {
        painter.fillPath(path, enabled ? s.primary : withOpacity(s.onSurface, 0.12));
        paintStateLayer(painter, path, s.onPrimary, { .enabled = enabled, .hovered = hovered });
    } else {
        paintStateLayer(painter, path, s.onSurfaceVariant, { .enabled = enabled, .hovered = hovered });
        painter.setPen(QPen(enabled ? s.outline : withOpacity(s.onSurface, 0.12), 1));
        painter.drawPath(path);
    }
    if (!enabled)
        foreground = withOpacity(s.onSurface, 0.38);
    const QFont font = textTheme().labelLarge;
    const QFontMetrics metrics(font);
    const int contentWidth = 18 + 8 + metrics.horizontalAdvance(label);
    const int left = rect.left() + (rect.width() - contentWidth) / 2;
    const QRectF iconRect(left, rect.center().y() - 9 + 1, 18, 18);
    if (busy) {
        paintCircularProgress(painter, iconRect.adjusted(1, 1, -1, -1), s.primary, 2, spinnerPhase);
    } else {
        paintIcon(painter, iconRect, icon, foreground);
    }
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(
        QRect(left + 26, rect.top(), contentWidth, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
}

void drawLine(
    QPainter& painter, const QRect& rect, char32_t icon, int iconSize, const QString& text, const QColor& color)
{
    paintIcon(painter, QRectF(rect.left(), rect.center().y() - iconSize / 2.0 + 1, iconSize, iconSize), icon, color);
    painter.setFont(textTheme().bodySmall);
    painter.setPen(color);
    const QRect textRect = rect.adjusted(iconSize + 6, 0, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
}

} // namespace

QString orderStatusText(qint64 status)
{
    const AppLocalizations& l = l10n();
    switch (status) {
    case 0:
        return l.waitingPayment();
    case 1:
        return l.openingService();
    case 2:
        return l.canceled();
    case 3:
        return l.completed();
    case 4:
        return l.deduction();
    default:
        return l.unknownStatus();
    }
}

QString orderPeriodText(const QString& periodKey)
{
    const AppLocalizations& l = l10n();
    if (periodKey == u"month_price"_s)
        return l.monthPrice();
    if (periodKey == u"quarter_price"_s)
        return l.quarterPrice();
    if (periodKey == u"half_year_price"_s)
        return l.halfYearPrice();
    if (periodKey == u"year_price"_s)
        return l.yearPrice();
    if (periodKey == u"two_year_price"_s)
        return l.twoYearPrice();
    if (periodKey == u"three_year_price"_s)
        return l.threeYearPrice();
    if (periodKey == u"onetime_price"_s)
        return l.oneTimePrice();
    if (periodKey == u"reset_price"_s)
        return l.resetPrice();
    return l.unknownPeriod();
}

// ---- model ---------------------------------------------------------------------------------

void OrderListModel::setOrders(QList<Order> orders)
{
    beginResetModel();
    _orders = std::move(orders);
    endResetModel();
}

void OrderListModel::setCancelling(const QSet<QString>& tradeNos)
{
    _cancelling = tradeNos;
    if (!_orders.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(_orders.size()) - 1), { CancellingRole });
}

int OrderListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_orders.size());
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _orders.size())
        return {};
    const Order& order = _orders.at(index.row());
    switch (role) {
    case OrderRole:
        return QVariant::fromValue(order);
    case CancellingRole:
        return _cancelling.contains(order.tradeNo);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return order.plan.name + u", "_s + orderStatusText(order.status) + u", "_s + formatMoney(order.totalAmount);
    default:
        return {};
    }
}

// ---- delegate ------------------------------------------------------------------------------

OrderCardDelegate::OrderCardDelegate(QObject* parent)
    : CardRowDelegate(parent)
{ }

QSize OrderCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Order order = index.data(OrderListModel::OrderRole).value<Order>();
    const bool first = index.row() == 0;
    const bool last = index.row() == index.model()->rowCount() - 1;
    return { option.rect.width(), cardHeight(order) + (first ? 16 : 0) + (last ? 32 : orderGap) };
}

void OrderCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Order order = index.data(OrderListModel::OrderRole).value<Order>();
    const bool cancelling = index.data(OrderListModel::CancellingRole).toBool();
    const CardLayout l = layoutCard(order, option.rect, index.row() == 0);
    const ColorScheme& s = colorScheme();
    const StatusLook look = statusLook(order.status);
    const RowState row = rowState(option, index);
    const bool hovered = row.hovered;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    CardLook cardLook = tonalCardLook(s);
    cardLook.header = QRectF(l.header);
    cardLook.headerFill = look.background;
    cardLook.focused = row.focused;
    paintCard(*painter, QRectF(l.card), cardLook);

    // Header: status icon, plan name, status chip.
    paintIcon(*painter, l.statusIcon, look.icon, look.color);
    const QFont nameFont = boldOf(textTheme().titleMedium);
    painter->setFont(nameFont);
    painter->setPen(s.onSurface);
    painter->drawText(l.name, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(nameFont).elidedText(order.plan.name, Qt::ElideRight, l.name.width()));
    QPainterPath chip;
    chip.addRoundedRect(QRectF(l.chip), 12, 12);
    painter->fillPath(chip, withOpacity(look.color, 0.15));
    painter->setFont(boldOf(textTheme().bodySmall, QFont::DemiBold));
    painter->setPen(look.color);
    painter->drawText(l.chip, Qt::AlignCenter, orderStatusText(order.status));

    // Period and amount.
    paintIcon(*painter, l.periodIcon, Icons::schedulePeriod, s.onSurfaceVariant);
    painter->setFont(textTheme().bodyMedium);
    painter->setPen(s.onSurfaceVariant);
    painter->drawText(l.periodText, Qt::AlignLeft | Qt::AlignVCenter,
        painter->fontMetrics().elidedText(orderPeriodText(order.period), Qt::ElideRight, l.periodText.width()));
    painter->setFont(boldOf(textTheme().titleLarge));
    painter->setPen(s.primary);
    painter->drawText(l.amount, Qt::AlignRight | Qt::AlignVCenter, formatMoney(order.totalAmount));

    // Trade number: tap to copy.
    const bool tradeHover = hovered && l.tradeLine.contains(row.pointer);
    paintStateLayer(*painter, QRectF(l.tradeLine), 8, s.onSurfaceVariant, { .hovered = tradeHover });
    const QRect tradeInner = l.tradeLine.adjusted(8, 6, -8, -6);
    paintIcon(*painter, QRectF(tradeInner.left(), tradeInner.center().y() - 7, 16, 16), Icons::tag, s.onSurfaceVariant);
    paintIcon(*painter, QRectF(tradeInner.right() - 13, tradeInner.center().y() - 6, 14, 14), Icons::contentCopySmall,
        s.onSurfaceVariant);
    painter->setFont(textTheme().bodySmall);
    const QRect tradeText = tradeInner.adjusted(22, 0, -18, 0);
    painter->drawText(tradeText, Qt::AlignLeft | Qt::AlignVCenter,
        painter->fontMetrics().elidedText(
            l10n().tradeNo() + u": "_s + order.tradeNo, Qt::ElideMiddle, tradeText.width()));

    const QColor faint = withOpacity(s.onSurfaceVariant, 0.7);
    drawLine(*painter, l.created, Icons::scheduleCreated, 14,
        l10n().createTime() + formatDateTimeSeconds(order.createdAt), faint);
    if (order.paidAt)
        drawLine(
            *painter, l.paid, Icons::payments, 14, l10n().paidTime() + formatDateTimeSeconds(*order.paidAt), faint);

    if (order.status == 0) {
        drawButton(*painter, l.cancel, l10n().cancel(), Icons::cancel, false, !cancelling,
            hovered && l.cancel.contains(row.pointer), cancelling, cancelling ? spinnerPhase() : 0);
        // Paying stays open while a cancel of the same order runs.
        drawButton(*painter, l.pay, l10n().pay(), Icons::payment, true, true, hovered && l.pay.contains(row.pointer),
            false, 0);
    }
    painter->restore();
}

OrderCardDelegate::Hit OrderCardDelegate::hitTest(const Order& order, const QRect& rect, QPoint point) const
{
    for (Hit part : { Hit::tradeNo, Hit::cancel, Hit::pay }) {
        if (partRect(order, rect, part).contains(point))
            return part;
    }
    return Hit::none;
}

QRect OrderCardDelegate::partRect(const Order& order, const QRect& rect, Hit part) const
{
    // `rect` is the card's row with the first row's top inset already taken off.
    const CardLayout l = layoutCard(order, rect, false);
    switch (part) {
    case Hit::tradeNo:
        return l.tradeLine;
    case Hit::cancel:
        return l.cancel;
    case Hit::pay:
        return l.pay;
    case Hit::none:
        break;
    }
    return {};
}

int OrderCardDelegate::hitZone(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const
{
    const Order order = index.data(OrderListModel::OrderRole).value<Order>();
    // Cards below the first are laid out from the row's top; the first has 16 above it.
    const QRect rect = index.row() == 0 ? option.rect.adjusted(0, 16, 0, 0) : option.rect;
    return int(hitTest(order, rect, point));
}

bool OrderCardDelegate::zoneClicked(const QStyleOptionViewItem&, const QModelIndex& index, int zone, QPoint)
{
    const Order order = index.data(OrderListModel::OrderRole).value<Order>();
    switch (Hit(zone)) {
    case Hit::tradeNo:
        Q_EMIT tradeNoClicked(order);
        return true;
    case Hit::cancel:
        if (!index.data(OrderListModel::CancellingRole).toBool())
            Q_EMIT cancelClicked(order);
        return true;
    case Hit::pay:
        Q_EMIT payClicked(order);
        return true;
    case Hit::none:
        return false;
    }
    return false;
}

// ---- view ----------------------------------------------------------------------------------

OrderListView::OrderListView(QWidget* parent)
    : CardListView(parent)
    , _delegate(new OrderCardDelegate(this))
{
    setItemDelegate(_delegate);
    _delegate->setSpinnerTicker(new SpinnerTicker(viewport()));
    setUniformItemSizes(false);
    setAttribute(Qt::WA_Hover);
    setHoverTracksPoint(true);
}

void OrderListView::resizeEvent(QResizeEvent* event)
{
    CardListView::resizeEvent(event);
    scheduleDelayedItemsLayout();
}

QPoint OrderListView::partCenter(int row, OrderCardDelegate::Hit part) const
{
    const QModelIndex index = model()->index(row, 0);
    const QRect rect = visualRect(index);
    const QRect adjusted = row == 0 ? rect.adjusted(0, 16, 0, 0) : rect;
    const Order order = index.data(OrderListModel::OrderRole).value<Order>();
    return _delegate->partRect(order, adjusted, part).center();
}

} // namespace karvo

#include "moc_order_list.cpp"
