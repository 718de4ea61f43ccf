#pragma once

// The painted lists of the ticket pages: ticket cards (priority band, subject, close button
// or status chip, last message) and the bubbles of a conversation.

#include <QAbstractListModel>

#include "service/ticket.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/card_row_delegate.h"
#include "ui/widgets/record_list_model.h"

namespace karvo {

// "Unknown time" for 0 or less, "Time error" beyond the calendar, else "yyyy-MM-dd HH:mm".
QString ticketTimeText(qint64 seconds);
// A list row's date: "yyyy-MM-dd HH:mm" for any time, 0 giving the epoch; "Time error" beyond
// the calendar.
QString ticketRowDateText(qint64 seconds);

class TicketListModel : public RecordListModel<Ticket>
{
    Q_OBJECT

public:
    enum Role
    {
        TicketRole = ValueRole,
        // Whether a ticket is being closed (the close buttons show a spinner).
        ClosingRole,
    };
    using RecordListModel::RecordListModel;
    void setTickets(QList<Ticket> tickets) { setValues(std::move(tickets)); }
    void setClosing(bool closing);
    const QList<Ticket>& tickets() const { return values(); }
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    QString describe(const Ticket& ticket) const override;

private:
    bool _closing = false;
};

class TicketCardDelegate : public CardRowDelegate
{
    Q_OBJECT

public:
    using CardRowDelegate::CardRowDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The close button of the card of `index` drawn in `rect` (empty for a ticket that is not
    // open).
    QRect closeRect(const QModelIndex& index, const QRect& rect) const;

Q_SIGNALS:
    void openClicked(const Ticket& ticket);
    void closeClicked(const Ticket& ticket);

protected:
    int hitZone(const QStyleOptionViewItem& option, const QModelIndex& index, QPoint point) const override;
    bool zoneClicked(const QStyleOptionViewItem& option, const QModelIndex& index, int zone, QPoint point) override;

private:
    enum Zone
    {
        openZone = 1,
        closeZone
    };
};

class TicketListView : public CardListView
{
    Q_OBJECT

public:
    explicit TicketListView(QWidget* parent = nullptr);
    TicketCardDelegate* cardDelegate() const { return _delegate; }
    QPoint closeCenter(int row) const;

private:
    TicketCardDelegate* _delegate;
};

class MessageListModel : public RecordListModel<TicketMessage>
{
    Q_OBJECT

public:
    enum Role
    {
        MessageRole = ValueRole,
    };
    using RecordListModel::RecordListModel;
    void setMessages(QList<TicketMessage> messages) { setValues(std::move(messages)); }

protected:
    QString describe(const TicketMessage& message) const override { return message.message; }
};

// The conversation inside the ticket's one scrolling column: as tall as its messages at its
// width, so that the column around it scrolls (and pulls) as one.
class MessageListView : public CardListView
{
    Q_OBJECT

public:
    explicit MessageListView(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class MessageBubbleDelegate : public CardRowDelegate
{
    Q_OBJECT

public:
    using CardRowDelegate::CardRowDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace karvo
