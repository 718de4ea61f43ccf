#include "ui/views/proxies/proxy_card_delegate.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

#include "l10n/app_localizations.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/views/proxies/proxy_list_model.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/emoji_text.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/state_layer.h"

namespace karvo {

namespace {

constexpr double proxyCardRadius = 14;
constexpr double paddingX = 10;
constexpr double paddingY = 3;

// Up to `maxLines` lines of `text` wrapped into `width`, the last one cut with an ellipsis.
void drawWrapped(QPainter& painter, const QString& text, const QFont& font, const QRectF& box, int maxLines)
{
    const QFontMetricsF metrics(font);
    if (maxLines <= 1) {
        drawEmojiLine(painter, box, text, font);
        return;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QString> lines;
    int consumed = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        if (lines.size() == maxLines - 1) {
            lines.append(metrics.elidedText(text.mid(consumed).trimmed(), Qt::ElideRight, box.width()));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    const double lineHeight = metrics.height();
    // A single line sits at the top of its two-line box, as the name's box is start-aligned.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF row(box.left(), box.top() + double(i) * lineHeight, box.width(), lineHeight);
        drawEmojiLine(painter, row, lines[i], font);
    }
}

} // namespace

LineHeights lineHeightsOf(const TextTheme& text)
{
    return { QFontMetricsF(text.bodyMedium).height(), QFontMetricsF(text.bodySmall).height(),
        QFontMetricsF(text.labelSmall).height() };
}

double currentItemHeight(ProxyCardType type)
{
    return std::ceil(getItemHeight(type, lineHeightsOf(textTheme())));
}

QColor delayColor(int delay)
{
    if (delay < 0)
        return colorScheme().failure;
    if (delay < 600)
        return colorScheme().success;
    return fixedColors::slowDelay;
}

QString delayText(int delay)
{
    if (delay < 0)
        return l10n().delayTimeout();
    return QString::number(delay) + QStringLiteral(" ms");
}

struct ProxyCardDelegate::Layout
{
    QRectF name;
    int nameLines = 2;
    QRectF second; // the type or description
    QRectF delay;
};

ProxyCardDelegate::ProxyCardDelegate(QObject* parent)
    : CardRowDelegate(parent)
{ }

int ProxyCardDelegate::hitZone(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const
{
    if (!option.rect.contains(point))
        return noZone;
    // A running test's spinner is no button: a press on it selects the card like the rest.
    const QVariant delay = index.data(ProxyListModel::DelayRole);
    const bool testing = delay.isValid() && delay.toInt() == 0;
    return !testing && delayRect(option.rect, index).contains(point) ? delayZone : cardZone;
}

ProxyCardDelegate::Layout ProxyCardDelegate::layoutOf(const QRectF& card, const QModelIndex& index) const
{
    const TextTheme& text = textTheme();
    const LineHeights h = lineHeightsOf(text);
    Layout layout;
    layout.nameLines = _type == ProxyCardType::min ? 1 : 2;
    const double nameHeight = h.bodyMedium * layout.nameLines;
    const double rowHeight = _type == ProxyCardType::expand ? std::max(h.bodySmall, h.labelSmall) : h.bodySmall;
    const QRectF inner = card.adjusted(paddingX, paddingY, -paddingX, -paddingY);
    const double top = inner.top() + std::max(0.0, (inner.height() - nameHeight - 1 - rowHeight) / 2);
    layout.name = QRectF(inner.left(), top, inner.width(), nameHeight);
    const QRectF row(inner.left(), top + nameHeight + 1, inner.width(), rowHeight);

    const QVariant delay = index.data(ProxyListModel::DelayRole);
    double delayWidth = h.labelSmall;
    if (delay.isValid() && delay.toInt() != 0)
        delayWidth = QFontMetricsF(text.labelSmall).horizontalAdvance(delayText(delay.toInt())) + 1;
    delayWidth = std::min(delayWidth, row.width() / 2);
    layout.delay = QRectF(row.right() - delayWidth, row.center().y() - h.labelSmall / 2, delayWidth, h.labelSmall);
    layout.second = QRectF(row.left(), row.top(), std::max(0.0, row.width() - delayWidth - 8), row.height());
    return layout;
}

QRectF ProxyCardDelegate::delayRect(const QRectF& card, const QModelIndex& index) const
{
    // A little slack around the small target.
    return layoutOf(card, index).delay.adjusted(-4, -4, 4, 4);
}

QRectF ProxyCardDelegate::secondLineRect(const QRectF& card, const QModelIndex& index) const
{
    return layoutOf(card, index).second;
}

bool ProxyCardDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return CardRowDelegate::helpEvent(event, view, option, index);
    const QRectF line = secondLineRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), index);
    const QString type = index.data(ProxyListModel::TypeRole).toString();
    const bool cut = _type != ProxyCardType::expand && line.contains(event->pos())
        && QFontMetricsF(textTheme().bodySmall).horizontalAdvance(type) > line.width();
    if (!cut) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), type, view, line.toAlignedRect());
    return true;
}

void ProxyCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& scheme = colorScheme();
    const TextTheme& text = textTheme();
    const bool selected = index.data(ProxyListModel::SelectedRole).toBool();
    const RowState row = rowState(option, index);
    const CardColors colors = commonCardColors(scheme, CommonCardType::plain, selected, row.hovered || row.focused);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, proxyCardRadius, proxyCardRadius);
    painter->fillPath(shape, colors.background);
    paintStateLayer(*painter, shape, colors.foreground, row.widgetState());
    if (row.focused) {
        painter->setPen(QPen(scheme.primary, 2));
        painter->drawPath(shape);
    } else if (colors.side) {
        painter->setPen(QPen(*colors.side, 1));
        painter->drawPath(shape);
    }

    const Layout layout = layoutOf(card, index);
    painter->setPen(colors.foreground);
    painter->setFont(text.bodyMedium);
    drawWrapped(
        *painter, index.data(ProxyListModel::NameRole).toString(), text.bodyMedium, layout.name, layout.nameLines);

    const QString second = _type == ProxyCardType::expand ? index.data(ProxyListModel::DescRole).toString()
                                                          : index.data(ProxyListModel::TypeRole).toString();
    painter->setPen(ColorExtension::opacity80(colors.foreground));
    painter->setFont(text.bodySmall);
    drawEmojiLine(*painter, layout.second, second, text.bodySmall);

    const QVariant delay = index.data(ProxyListModel::DelayRole);
    if (!delay.isValid()) {
        paintIcon(*painter, layout.delay, Icons::bolt, ColorExtension::opacity80(colors.foreground), option.direction);
    } else if (delay.toInt() == 0) {
        const double side = layout.delay.height() - 2;
        const QRectF ring(layout.delay.right() - side - 1, layout.delay.top() + 1, side, side);
        paintCircularProgress(*painter, ring, scheme.primary, 2, spinnerPhase());
    } else {
        painter->setPen(delayColor(delay.toInt()));
        painter->setFont(text.labelSmall);
        painter->drawText(layout.delay, Qt::AlignRight | Qt::AlignVCenter,
            QFontMetricsF(text.labelSmall).elidedText(delayText(delay.toInt()), Qt::ElideRight, layout.delay.width()));
    }

    if (index.data(ProxyListModel::FixedRole).toBool()) {
        // The user's own pick in a group the core chooses for: the selection badge (a check on
        // inverse primary) ringed in secondary container, 8 in from the top-right corner.
        constexpr double side = 32;
        const QRectF disc(card.right() - 8 - side, card.top() + 8, side, side);
        painter->setPen(Qt::NoPen);
        painter->setBrush(scheme.secondaryContainer);
        painter->drawEllipse(disc);
        const QRectF badge = disc.adjusted(4, 4, -4, -4);
        painter->setBrush(scheme.inversePrimary);
        painter->drawEllipse(badge);
        paintIcon(*painter, badge.adjusted(4, 4, -4, -4), Icons::check, scheme.primary);
    }
    painter->restore();
}

QSize ProxyCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(200, int(currentItemHeight(_type)));
}

} // namespace karvo

#include "moc_proxy_card_delegate.cpp"
