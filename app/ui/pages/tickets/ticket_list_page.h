#pragma once

// Support tickets: the list (create, close, open) and one ticket's conversation (reply,
// close).

#include <optional>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/ticket.h"
#include "ui/navigation/extend.h"
#include "ui/pages/kit/page_format.h"

class QPushButton;
class QTimer;

namespace karvo {

class ActionRunner;
class BusyButton;
class PageLoader;
class IconButton;
class LoadStateView;
class MessageListModel;
class RefreshAction;
class SurfaceBox;
class TextField;
class ThemedLabel;
class TicketListModel;
class TicketListView;

class TicketListPage : public QWidget
{
    Q_OBJECT

public:
    explicit TicketListPage(QWidget* parent = nullptr);

    QCoro::Task<> fetchTickets();
    QCoro::Task<> createTicket();
    QCoro::Task<> closeTicket(Ticket ticket);
    QCoro::Task<> openTicket(Ticket ticket);

    const QList<Ticket>& tickets() const { return _tickets; }
    bool isLoading() const;
    bool isCreating() const;
    bool isClosing() const;
    bool isRefreshing() const;
    std::optional<QString> errorText() const;
    LoadStateView* stateView() const { return _state; }
    TicketListView* listView() const { return _list; }
    BusyButton* createButton() const { return _fab; }

private:
    // A close from its confirmation on; it ends after the list was fetched again.
    QCoro::Task<> closeAndRefetch(qint64 id);

    QList<Ticket> _tickets;
    PageLoader* _loader;
    // Busy from the floating button's press until the create flow ends (the button's busy form).
    ActionRunner* _creating;
    // Busy from a close's confirmation until the list is fetched again (the close buttons'
    // spinner); one for the whole list.
    ActionRunner* _closing;
    PressThrottle _requests { std::chrono::milliseconds(2000) };

    LoadStateView* _state;
    TicketListModel* _model;
    TicketListView* _list;
    RefreshAction* _refresh;
    BusyButton* _fab;
};

class TicketDetailPage : public QWidget
{
    Q_OBJECT

public:
    TicketDetailPage(qint64 ticketId, SheetType type = SheetType::page, QWidget* parent = nullptr);

    QCoro::Task<> fetchTicketDetail();
    QCoro::Task<> submitReply();
    QCoro::Task<> closeTicket();

    const std::optional<Ticket>& ticket() const { return _ticket; }
    bool isLoading() const;
    bool isSubmitting() const;
    bool isClosing() const;
    std::optional<QString> errorText() const;
    TextField* replyField() const { return _replyField; }
    QWidget* sendButton() const;
    LoadStateView* stateView() const { return _state; }
    QWidget* replyBar() const { return _replyBar; }
    IconButton* closeAction() const { return _closeAction; }
    // The wait between fetch attempts (tests shorten it).
    void setRetryPause(std::chrono::milliseconds pause) { _retryPause = pause; }

private:
    void refreshView();

    qint64 _ticketId;
    std::optional<Ticket> _ticket;
    PageLoader* _loader;
    ActionRunner* _reply;
    ActionRunner* _close;
    // One accepted reply or close request per 2 seconds; presses inside are ignored.
    PressThrottle _requests { std::chrono::milliseconds(2000) };
    std::chrono::milliseconds _retryPause { 1000 };

    LoadStateView* _state;
    MessageListModel* _messages;
    QWidget* _infoCard;
    ThemedLabel* _subject;
    ThemedLabel* _statusChip;
    ThemedLabel* _priorityChip;
    SurfaceBox* _statusChipBox;
    SurfaceBox* _priorityChipBox;
    ThemedLabel* _created;
    ThemedLabel* _noMessages;
    QWidget* _messageList;
    QWidget* _replyBar;
    TextField* _replyField;
    BusyButton* _send;
    IconButton* _closeAction;
};

} // namespace karvo
