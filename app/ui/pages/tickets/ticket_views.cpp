#include "ui/pages/tickets/ticket_views.h"

#include <QKeyEvent>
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

QFont bold(QFont font, QFont::Weight weight = QFont::Bold)
{
    font.setWeight(weight);
    return font;
}

int line(const QFont& font)
{
    return QFontMetrics(font).height();
}

// The header colours of a priority.
std::pair<QColor, QColor> levelColors(qint64 level)
{
    const ColorScheme& s = colorScheme();
    switch (level) {
    case 1:
        return { s.secondaryContainer, s.onSecondaryContainer };
    case 2:
        return { s.errorContainer, s.onErrorContainer };
    default:
        return { s.primaryContainer, s.onPrimaryContainer };
    }
}

int ticketHeaderHeight()
{
    return 8 + qMax(20, line(textTheme().bodyMedium)) + 8;
}

int subjectRowHeight()
{
    return qMax(qMax(line(bold(textTheme().titleMedium)), 36), line(textTheme().bodySmall) + 12);
}

bool hasPreview(const Ticket& ticket)
{
    return ticket.messages && !ticket.messages->isEmpty();
}

// Where each part of a ticket's row goes. Size hints, painting and hit-testing all read it, so
// they cannot disagree.
struct TicketLayout
{
    QRect card, header, subject, trailing, preview;
    // The row's height: the card and the list's padding around it (16 above the first card,
    // 12 between cards, room for the floating button below the last).
    int height = 0;
};

TicketLayout layoutTicket(const Ticket& ticket, const QRect& rect, int row, int rowCount)
{
    const bool first = row == 0;
    const bool last = row == rowCount - 1;
    int cardHeight = ticketHeaderHeight() + 16 + subjectRowHeight();
    if (hasPreview(ticket))
        cardHeight += 8 + 2 * line(textTheme().bodyMedium);
    cardHeight += 16;

    TicketLayout l;
    l.height = (first ? 16 : 0) + cardHeight + (last ? 16 + 72 : 12);
    const int top = rect.top() + (first ? 16 : 0);
    l.card = QRect(rect.left() + 16, top, rect.width() - 32, cardHeight);
    l.header = QRect(l.card.left(), l.card.top(), l.card.width(), ticketHeaderHeight());
    const QRect inner
        = QRect(l.card.left(), l.header.bottom() + 1, l.card.width(), l.card.height() - ticketHeaderHeight())
              .adjusted(16, 16, -16, -16);
    const QRect subjectRow(inner.left(), inner.top(), inner.width(), subjectRowHeight());
    int trailingWidth;
    if (ticket.status == 0) {
        trailingWidth = 12 + 20 + 8 + QFontMetrics(textTheme().labelLarge).horizontalAdvance(l10n().closeTicket()) + 12;
        l.trailing = QRect(subjectRow.right() - trailingWidth + 1, subjectRow.center().y() - 18, trailingWidth, 36);
    } else {
        trailingWidth = 12 + 16 + 4 + QFontMetrics(textTheme().bodySmall).horizontalAdvance(ticket.statusText()) + 12;
        const int chipHeight = line(textTheme().bodySmall) + 12;
        l.trailing = QRect(subjectRow.right() - trailingWidth + 1, subjectRow.center().y() - chipHeight / 2,
            trailingWidth, chipHeight);
    }
    l.subject
        = QRect(subjectRow.left(), subjectRow.top(), l.trailing.left() - 8 - subjectRow.left(), subjectRow.height());
    if (hasPreview(ticket))
        l.preview = QRect(inner.left(), subjectRow.bottom() + 1 + 8, inner.width(), 2 * line(textTheme().bodyMedium));
    return l;
}

Ticket ticketAt(const QModelIndex& index)
{
    return index.data(TicketListModel::TicketRole).value<Ticket>();
}

TicketLayout layoutTicket(const QModelIndex& index, const QRect& rect)
{
    return layoutTicket(ticketAt(index), rect, index.row(), index.model()->rowCount());
}

} // namespace

QString ticketTimeText(qint64 seconds)
{
    if (seconds <= 0)
        return l10n().unknownTime();
    return formatDateTime(seconds);
}

QString ticketRowDateText(qint64 seconds)
{
    return formatDateTime(seconds);
}

// ---- tickets ---------------------------------------------------------------------------------

void TicketListModel::setClosing(bool closing)
{
    _closing = closing;
    if (!tickets().isEmpty())
        Q_EMIT dataChanged(index(0), index(int(tickets().size()) - 1), { ClosingRole });
}

QString TicketListModel::describe(const Ticket& ticket) const
{
    return ticket.subject + u", "_s + ticket.statusText();
}

QVariant TicketListModel::data(const QModelIndex& index, int role) const
{
    if (role == ClosingRole)
        return index.isValid() && index.row() < tickets().size() ? QVariant(_closing) : QVariant();
    return RecordListModel::data(index, role);
}

QSize TicketCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return { option.rect.width(), layoutTicket(index, option.rect).height };
}

QRect TicketCardDelegate::closeRect(const QModelIndex& index, const QRect& rect) const
{
    return ticketAt(index).status == 0 ? layoutTicket(index, rect).trailing : QRect();
}

void TicketCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Ticket ticket = ticketAt(index);
    const bool closing = index.data(TicketListModel::ClosingRole).toBool();
    const TicketLayout l = layoutTicket(index, option.rect);
    const ColorScheme& s = colorScheme();
    const RowState row = rowState(option, index);
    const bool hovered = row.hovered;
    const auto [headerBack, headerInk] = levelColors(ticket.level);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    CardLook cardLook = tonalCardLook(s);
    cardLook.stateColor = s.onSurface;
    cardLook.state = row.widgetState();
    // The close button shows its own layer.
    cardLook.state.hovered = hovered && !l.trailing.contains(row.pointer);
    cardLook.header = QRectF(l.header);
    cardLook.headerFill = withOpacity(headerBack, 0.5);
    cardLook.focused = row.focused;
    paintCard(*painter, QRectF(l.card), cardLook);

    // Header: priority and date.
    const QRect header = l.header.adjusted(16, 8, -16, -8);
    paintIcon(*painter, QRectF(header.left(), header.center().y() - 10 + 1, 20, 20), Icons::supportAgent, headerInk);
    const QString date = ticketRowDateText(ticket.createdAt);
    painter->setFont(textTheme().bodySmall);
    const int dateWidth = painter->fontMetrics().horizontalAdvance(date) + 2;
    painter->setPen(withOpacity(headerInk, 0.8));
    painter->drawText(QRect(header.right() - dateWidth + 1, header.top(), dateWidth, header.height()),
        Qt::AlignRight | Qt::AlignVCenter, date);
    painter->setFont(textTheme().bodyMedium);
    painter->setPen(headerInk);
    const QRect priority(header.left() + 28, header.top(), header.width() - 28 - dateWidth - 8, header.height());
    painter->drawText(priority, Qt::AlignLeft | Qt::AlignVCenter,
        painter->fontMetrics().elidedText(
            l10n().priority() + u":"_s + ticket.levelText(), Qt::ElideRight, priority.width()));

    // Subject and the close button or status chip.
    const QFont subjectFont = bold(textTheme().titleMedium);
    painter->setFont(subjectFont);
    painter->setPen(s.onSurface);
    painter->drawText(l.subject, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(subjectFont).elidedText(ticket.subject, Qt::ElideRight, l.subject.width()));
    if (ticket.status == 0) {
        if (closing) {
            paintCircularProgress(*painter, QRectF(l.trailing.right() - 20, l.trailing.center().y() - 10, 20, 20),
                s.primary, 2, spinnerPhase());
        } else {
            QPainterPath button;
            button.addRoundedRect(QRectF(l.trailing), 18, 18);
            paintStateLayer(*painter, button, s.primary, { .hovered = hovered && l.trailing.contains(row.pointer) });
            paintIcon(*painter, QRectF(l.trailing.left() + 12, l.trailing.center().y() - 10 + 1, 20, 20),
                Icons::checkCircleCompleted, s.primary);
            painter->setFont(textTheme().labelLarge);
            painter->setPen(s.primary);
            painter->drawText(
                l.trailing.adjusted(12 + 20 + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, l10n().closeTicket());
        }
    } else {
        QPainterPath chip;
        chip.addRoundedRect(QRectF(l.trailing), l.trailing.height() / 2.0, l.trailing.height() / 2.0);
        painter->fillPath(chip, s.surfaceContainer);
        paintIcon(*painter, QRectF(l.trailing.left() + 12, l.trailing.center().y() - 8 + 1, 16, 16), Icons::checkCircle,
            s.onSurfaceVariant);
        painter->setFont(textTheme().bodySmall);
        painter->setPen(s.onSurfaceVariant);
        painter->drawText(
            l.trailing.adjusted(12 + 16 + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, ticket.statusText());
    }
    if (hasPreview(ticket)) {
        painter->setFont(textTheme().bodyMedium);
        painter->setPen(s.onSurfaceVariant);
        const QString last = ticket.messages->last().message.simplified();
        const QString shown = painter->fontMetrics().elidedText(last, Qt::ElideRight, l.preview.width() * 2 - 24);
        painter->drawText(l.preview, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
    }
    painter->restore();
}

int TicketCardDelegate::hitZone(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const
{
    const TicketLayout l = layoutTicket(index, option.rect);
    if (ticketAt(index).status == 0 && l.trailing.contains(point))
        return closeZone;
    return l.card.contains(point) ? openZone : noZone;
}

bool TicketCardDelegate::zoneClicked(const QStyleOptionViewItem&, const QModelIndex& index, int zone, QPoint)
{
    const Ticket ticket = ticketAt(index);
    if (zone == closeZone) {
        if (!index.data(TicketListModel::ClosingRole).toBool())
            Q_EMIT closeClicked(ticket);
        return true;
    }
    Q_EMIT openClicked(ticket);
    return true;
}

TicketListView::TicketListView(QWidget* parent)
    : CardListView(parent)
    , _delegate(new TicketCardDelegate(this))
{
    setItemDelegate(_delegate);
    _delegate->setSpinnerTicker(new SpinnerTicker(viewport()));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setStyleSheet(u"QListView::item:selected { background: transparent; }"_s);
    setHoverTracksPoint(true);
    setSpaceActivates(false);
    // Enter opens the ticket under the keyboard focus.
    connect(this, &CardListView::rowActivated, this,
        [this](const QModelIndex& index) { Q_EMIT _delegate->openClicked(ticketAt(index)); });
}

QPoint TicketListView::closeCenter(int row) const
{
    const QModelIndex index = model()->index(row, 0);
    return _delegate->closeRect(index, visualRect(index)).center();
}

// ---- conversation ----------------------------------------------------------------------------

namespace {

QRect bubbleText(const TicketMessage& message, int width)
{
    const int maxText = qMax(80, int(width * 0.78) - 24);
    return QFontMetrics(textTheme().bodyMedium)
        .boundingRect(QRect(0, 0, maxText, 100000), Qt::TextWordWrap | Qt::TextExpandTabs, message.message);
}

} // namespace

MessageListView::MessageListView(QWidget* parent)
    : CardListView(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&theme(), &Theme::changed, this, [this] { updateGeometry(); });
}

int MessageListView::heightForWidth(int width) const
{
    if (!model() || !itemDelegate())
        return 0;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, std::max(1, width - 2 * frameWidth()), 0);
    int height = 2 * frameWidth();
    for (int row = 0; row < model()->rowCount(); ++row)
        height += itemDelegate()->sizeHint(option, model()->index(row, 0)).height();
    return height;
}

QSize MessageListView::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 400;
    return { width, heightForWidth(width) };
}

QSize MessageListView::minimumSizeHint() const
{
    return { 0, heightForWidth(width() > 0 ? width() : 400) };
}

void MessageListView::resizeEvent(QResizeEvent* event)
{
    CardListView::resizeEvent(event);
    // Narrower, the bubbles wrap to more lines.
    if (height() != heightForWidth(width()))
        updateGeometry();
}

QSize MessageBubbleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TicketMessage message = index.data(MessageListModel::MessageRole).value<TicketMessage>();
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    const QRect text = bubbleText(message, width - 32);
    return { width, 12 + text.height() + 16 + 4 + line(textTheme().bodySmall) + 12 };
}

void MessageBubbleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TicketMessage message = index.data(MessageListModel::MessageRole).value<TicketMessage>();
    const ColorScheme& s = colorScheme();
    const QRect area = option.rect.adjusted(16, 12, -16, -12);
    const QRect text = bubbleText(message, area.width());
    const int bubbleWidth = text.width() + 24;
    const int left = message.isMe ? area.right() - bubbleWidth + 1 : area.left();
    const QRect bubble(left, area.top(), bubbleWidth, text.height() + 16);
    painter->save();
    // A divider between two messages.
    if (index.row() > 0)
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 1), s.outlineVariant);
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(bubble), 8, 8);
    painter->fillPath(path, message.isMe ? s.primaryContainer : s.surfaceContainer);
    painter->setFont(textTheme().bodyMedium);
    painter->setPen(message.isMe ? s.onPrimaryContainer : s.onSurfaceVariant);
    painter->drawText(bubble.adjusted(12, 8, -12, -8), Qt::TextWordWrap | Qt::TextExpandTabs, message.message);
    painter->setFont(textTheme().bodySmall);
    painter->setPen(s.onSurfaceVariant);
    const QRect time(area.left(), bubble.bottom() + 1 + 4, area.width(), line(textTheme().bodySmall));
    painter->drawText(
        time, (message.isMe ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, ticketTimeText(message.createdAt));
    painter->restore();
}

} // namespace karvo

#include "moc_ticket_views.cpp"
