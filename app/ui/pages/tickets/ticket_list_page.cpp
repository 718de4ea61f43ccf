#include "ui/pages/tickets/ticket_list_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include "common/guard.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/page_format.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/pages/tickets/ticket_views.h"
#include "ui/theme/icons.h"
#include "ui/theme/tints.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/cast_shadow.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/text_field.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace karvo {

namespace {

// The create-ticket form. It sends the ticket itself and closes only when the service took
// it, so a refused ticket keeps what the user typed.
class CreateTicketForm : public QWidget
{
public:
    CreateTicketForm()
    {
        const AppLocalizations& l = l10n();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        subject = new TextField;
        subject->setObjectName(u"ticketSubject"_s);
        subject->setLabel(l.ticketTitle());
        subject->setValidator([](const QString& text) -> std::optional<QString> {
            if (text.trimmed().isEmpty())
                return l10n().pleaseInputTicketTitle();
            return std::nullopt;
        });
        level = new QComboBox;
        level->setObjectName(u"ticketLevel"_s);
        level->addItem(l.low(), 0);
        level->addItem(l.medium(), 1);
        level->addItem(l.high(), 2);
        level->setMinimumHeight(40);
        // Its label is a separate line above it: a screen reader would read only the choice.
        level->setAccessibleName(l.priority());
        message = new TextField(QString(), 3, 3);
        message->setObjectName(u"ticketMessage"_s);
        message->setLabel(l.ticketContent());
        message->setValidator([](const QString& text) -> std::optional<QString> {
            if (text.trimmed().isEmpty())
                return l10n().pleaseInputTicketContent();
            return std::nullopt;
        });
        column->addWidget(subject);
        column->addWidget(columnOf(
            { new ThemedLabel(l.priority(), fontRole(&TextTheme::bodySmall), colorRole(&ColorScheme::onSurfaceVariant)),
                level },
            4));
        column->addWidget(message);
    }

    TextField* subject;
    QComboBox* level;
    TextField* message;
};

// A status or priority chip: the label on a box with corners of 4.
SurfaceBox* chip(ThemedLabel* label)
{
    auto* box = new SurfaceBox(colorRole(&ColorScheme::surfaceContainer), 4);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(label);
    return box;
}

} // namespace

// ---- the list ------------------------------------------------------------------------------------

TicketListPage::TicketListPage(QWidget* parent)
    : QWidget(parent)
    , _loader(new PageLoader(this))
    , _creating(new ActionRunner(this))
    , _closing(new ActionRunner(this))
    , _state(new LoadStateView)
    , _model(new TicketListModel(this))
    , _list(new TicketListView)
{
    setObjectName(u"ticketListPage"_s);
    _list->setModel(_model);
    _state->setDataWidget(_list);
    // Only the list pulls: the empty face reloads through the app bar's refresh.
    attachPullToRefresh(_list, [this] { return fetchTickets(); });
    _state->setOnRetry([this] { runDetached(fetchTickets(), u"tickets"_s); });
    _state->setPlainError();
    _refresh = new RefreshAction(_loader, [this] { runDetached(fetchTickets(), u"tickets"_s); });
    _refresh->button()->setObjectName(u"ticketsRefresh"_s);
    _refresh->setSpinnerRole(&ColorScheme::primary);
    auto* scaffold = new CommonScaffold(QString(), _state, { _refresh });
    _fab = new BusyButton(
        QString(), u"filled"_s, [this] { runDetached(createTicket(), u"create ticket"_s); }, Icons::add);
    _fab->setObjectName(u"createTicket"_s);
    _fab->setMinimumSize(120, 48);
    _fab->setSpinnerSize(18);
    scaffold->setFloatingActionButton(_fab);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    // A reload keeps the list on screen; the spinner stands in for the refresh action.
    _loader->setQuietReloads(true);
    _loader->bind(_state, [this] { return _tickets.isEmpty(); });
    connect(_creating, &ActionRunner::busyChanged, _fab, &BusyButton::setBusy);
    connect(_closing, &ActionRunner::busyChanged, _model, &TicketListModel::setClosing);

    connect(_list->cardDelegate(), &TicketCardDelegate::openClicked, this,
        [this](const Ticket& ticket) { runDetached(openTicket(ticket), u"ticket"_s); });
    connect(_list->cardDelegate(), &TicketCardDelegate::closeClicked, this,
        [this](const Ticket& ticket) { runDetached(closeTicket(ticket), u"close ticket"_s); });
    onLocaleChanged(this, [this, scaffold] {
        const AppLocalizations& l = l10n();
        scaffold->setTitle(l.myTickets());
        _fab->setLabel(l.createTicket());
        _state->setEmpty(l.noTicket());
        _list->viewport()->update();
    });
    runDetached(fetchTickets(), u"tickets"_s);
}

bool TicketListPage::isLoading() const
{
    return _loader->isLoading();
}

bool TicketListPage::isRefreshing() const
{
    return _loader->isRefreshing();
}

std::optional<QString> TicketListPage::errorText() const
{
    return _loader->error();
}

QCoro::Task<> TicketListPage::fetchTickets()
{
    auto fetch = [this]() -> QCoro::Task<> {
        co_await _loader->load(apiService().fetchTickets(), [this](QList<Ticket> tickets) {
            _tickets = std::move(tickets);
            _model->setTickets(_tickets);
        });
    };
    // The first load has the page's loading face, and another fetch may start beside it; every
    // later one is the refresh action: one at a time, with the spinner in the app bar.
    if (_loader->isLoading())
        co_await fetch();
    else
        co_await _loader->refresh(fetch, 0ms);
}

bool TicketListPage::isCreating() const
{
    return _creating->isBusy();
}

bool TicketListPage::isClosing() const
{
    return _closing->isBusy();
}

QCoro::Task<> TicketListPage::createTicket()
{
    if (_creating->isBusy())
        co_return;
    const auto alive = guard(this);
    // The floating button is busy from the press until the flow ends, the dialog included.
    const ActionRunner::Hold creating = _creating->hold();
    // Within two seconds of the last accepted create or close the press is ignored.
    if (!_requests.tryAccept())
        co_return;
    const AppLocalizations& l = l10n();
    auto* form = new CreateTicketForm;
    auto* cancel = new BusyButton(l.cancel(), u"text"_s, [form] { popRoute(form, false); });
    auto* create = new BusyButton(l.create(), u"filled"_s, {});
    create->setObjectName(u"confirmCreateTicket"_s);
    auto* sending = new ActionRunner(form);
    QObject::connect(sending, &ActionRunner::busyChanged, form, [cancel, create](bool busy) {
        create->setBusy(busy);
        cancel->setEnabled(!busy);
    });
    QObject::connect(create, &QPushButton::clicked, form, [form, sending] {
        const bool subjectOk = form->subject->validate();
        const bool messageOk = form->message->validate();
        if (!subjectOk || !messageOk || sending->isBusy())
            return;
        runDetached(
            [](QPointer<CreateTicketForm> form, ActionRunner* sending, QString subject, qint64 level,
                QString message) -> QCoro::Task<> {
                auto request
                    = sending->run(apiService().createTicket(subject, level, message), ActionFailure::message());
                const std::optional<bool> created = co_await std::move(request);
                if (!form)
                    co_return;
                if (created.value_or(false)) {
                    popRoute(form, true);
                    co_return;
                }
                // Refused or failed: say so (a failure has), and keep what was typed.
                if (created)
                    showSnackBar(form, l10n().createTicketFailed());
            }(form, sending, form->subject->text().trimmed(), form->level->currentData().toLongLong(),
                                     form->message->text().trimmed()),
            u"create ticket"_s);
    });
    auto* dialog = new CommonDialog(l.createTicket(), form, { cancel, create });
    // The dialog makes room for the form (and narrows with a narrow window) instead of the form
    // spilling over its edge.
    dialog->setContentMaxWidth(340);
    dialog->setObjectName(u"createTicketDialog"_s);
    auto shown = showDialog(this, dialog, ModalRoute::Options { .dismissible = false });
    const QVariant answer = co_await std::move(shown);
    if (!alive || !answer.toBool())
        co_return;
    co_await fetchTickets();
    if (!alive)
        co_return;
    showSnackBar(this, l.ticketCreatedSuccessfully());
}

QCoro::Task<> TicketListPage::closeTicket(Ticket ticket)
{
    if (!_requests.tryAccept() || _closing->isBusy())
        co_return;
    const auto alive = guard(this);
    const AppLocalizations& l = l10n();
    auto* text = new ThemedLabel(
        l.confirmCloseTicket(), fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::onSurfaceVariant));
    text->setWordWrap(true);
    text->setMinimumWidth(280);
    auto* cancel = makeButton(l.cancel(), u"text"_s, [text] { popRoute(text, false); });
    auto* confirm = makeButton(l.confirm(), u"filled"_s, [text] { popRoute(text, true); });
    confirm->setObjectName(u"confirmCloseTicket"_s);
    auto shown = showDialog(this, new CommonDialog(l.closeTicket(), text, { cancel, confirm }));
    const QVariant answer = co_await std::move(shown);
    if (!alive || !answer.toBool())
        co_return;
    co_await _closing->run(closeAndRefetch(ticket.id), ActionFailure::message());
}

QCoro::Task<> TicketListPage::closeAndRefetch(qint64 id)
{
    const auto alive = guard(this);
    auto close = apiService().closeTicket(id);
    const bool closed = co_await std::move(close);
    if (!alive)
        co_return;
    // A refusal shows nothing: the ticket stays open in the list.
    if (!closed)
        co_return;
    co_await fetchTickets();
    if (!alive)
        co_return;
    showSnackBar(this, l10n().ticketClosed());
}

QCoro::Task<> TicketListPage::openTicket(Ticket ticket)
{
    const auto alive = guard(this);
    const qint64 id = ticket.id;
    auto shown = showExtend(
        this, [id](SheetType type) { return new TicketDetailPage(id, type); }, ExtendProps { .maxWidth = 600 });
    co_await std::move(shown);
    if (!alive)
        co_return;
    co_await fetchTickets();
}

// ---- one ticket ----------------------------------------------------------------------------------

TicketDetailPage::TicketDetailPage(qint64 ticketId, SheetType type, QWidget* parent)
    : QWidget(parent)
    , _ticketId(ticketId)
    , _loader(new PageLoader(this))
    , _reply(new ActionRunner(this))
    , _close(new ActionRunner(this))
    , _state(new LoadStateView)
    , _messages(new MessageListModel(this))
{
    setObjectName(u"ticketDetailPage"_s);
    const AppLocalizations& l = l10n();

    // Information card.
    auto* info = new SurfaceBox(colorRole(&ColorScheme::surfaceContainerLow), 12);
    info->setBorder(colorRole(&ColorScheme::outlineVariant, 0.7));
    _infoCard = info;
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(16, 16, 16, 16);
    infoColumn->setSpacing(8);
    _subject
        = new ThemedLabel(QString(), fontRole(&TextTheme::titleLarge, QFont::Bold), colorRole(&ColorScheme::onSurface));
    _subject->setWordWrap(true);
    _statusChip
        = new ThemedLabel(QString(), fontRole(&TextTheme::bodySmall), colorRole(&ColorScheme::onSurfaceVariant));
    _statusChip->setObjectName(u"statusChip"_s);
    _statusChipBox = chip(_statusChip);
    auto* top = new QHBoxLayout;
    top->addWidget(_subject, 1);
    top->addWidget(_statusChipBox, 0, Qt::AlignTop);
    infoColumn->addLayout(top);
    _priorityChip
        = new ThemedLabel(QString(), fontRole(&TextTheme::bodySmall), colorRole(&ColorScheme::onSurfaceVariant));
    _priorityChipBox = chip(_priorityChip);
    _created = new ThemedLabel(QString(), fontRole(&TextTheme::bodySmall), colorRole(&ColorScheme::onSurfaceVariant));
    _created->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _created->setObjectName(u"ticketCreated"_s);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addWidget(_priorityChipBox);
    bottom->addWidget(_created, 1);
    infoColumn->addLayout(bottom);

    auto* list = new MessageListView;
    list->setModel(_messages);
    connect(_messages, &QAbstractItemModel::modelReset, list, &QWidget::updateGeometry);
    list->setItemDelegate(new MessageBubbleDelegate(list));
    list->setWordWrap(true);
    _messageList = list;
    _noMessages
        = new ThemedLabel(l.noTicket(), fontRole(&TextTheme::bodyMedium), colorRole(&ColorScheme::onSurfaceVariant));
    _noMessages->setAlignment(Qt::AlignCenter);
    _noMessages->setContentsMargins(16, 16, 16, 16);

    // Reply bar.
    auto* bar = new SurfaceBox(colorRole(&ColorScheme::surface), 0);
    new CastShadow(bar, { .elevation = tints::footBarShadow, .blur = 8, .offsetY = -2 });
    _replyBar = bar;
    auto* barRow = new QHBoxLayout(bar);
    // The field keeps 8 above its outline for a floating label: 8 less at the top evens the bar.
    barRow->setContentsMargins(16, 8, 16, 16);
    barRow->setSpacing(16);
    _replyField = new TextField(QString(), 1, 6);
    _replyField->setObjectName(u"replyField"_s);
    _replyField->setHint(l.inputReplyContent());
    connect(_replyField, &TextField::submitted, this, [this] { runDetached(submitReply(), u"reply"_s); });
    _send = new BusyButton(l.send(), u"filled"_s, [this] { runDetached(submitReply(), u"reply"_s); });
    _send->setObjectName(u"sendReply"_s);
    _send->setMinimumHeight(48);
    barRow->addWidget(_replyField, 1, Qt::AlignTop);
    barRow->addLayout(besideFieldOutline(_send));

    // The card and the conversation scroll as one column, which pulls to refresh; the reply bar
    // stays below it.
    auto* content = new QWidget;
    auto* scrolled = new QVBoxLayout(content);
    scrolled->setContentsMargins(16, 16, 16, 16);
    scrolled->setSpacing(0);
    scrolled->addWidget(info);
    scrolled->addSpacing(16);
    scrolled->addWidget(_noMessages);
    scrolled->addWidget(list);
    scrolled->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"ticketConversation"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    attachPullToRefresh(scroll, [this] { return fetchTicketDetail(); });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scroll, 1);
    column->addWidget(bar);
    _state->setDataWidget(body);
    _state->setOnRetry([this] { runDetached(fetchTicketDetail(), u"ticket"_s); });
    _state->setPlainError();

    // Always pressable, with no feedback of its own: the body shows the spinner of every fetch.
    auto* refresh = new RefreshAction([this] { return fetchTicketDetail(); });
    refresh->setBusyFace(RefreshAction::BusyFace::none);
    _closeAction
        = new IconButton(Icons::close, l.closeTicket(), [this] { runDetached(closeTicket(), u"close ticket"_s); });
    _closeAction->setObjectName(u"closeTicketAction"_s);
    _closeAction->hide();
    const QList<QWidget*> actions { _closeAction, refresh };
    QWidget* frame = type == SheetType::page
        ? static_cast<QWidget*>(new CommonScaffold(l.ticketDetail(), _state, actions))
        : new AdaptiveSheetScaffold(type, l.ticketDetail(), _state, actions);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    connect(&theme(), &Theme::changed, this, [this] { refreshView(); });
    _loader->setFailureText([](const QString& message) { return withoutExceptionPrefix(message); });
    _loader->bind(_state, [] { return false; });
    connect(_loader, &PageLoader::changed, this, &TicketDetailPage::refreshView);
    connect(_reply, &ActionRunner::busyChanged, this, &TicketDetailPage::refreshView);
    connect(_close, &ActionRunner::busyChanged, this, &TicketDetailPage::refreshView);
    refreshView();
    runDetached(fetchTicketDetail(), u"ticket"_s);
}

void TicketDetailPage::refreshView()
{
    const bool open = _ticket && _ticket->status == 0;
    _closeAction->setVisible(open);
    _replyBar->setVisible(open);
    // Only a running reply holds the send button; the close action has no busy state.
    _send->setBusy(isSubmitting());
    if (!_ticket)
        return;
    const auto paintChip
        = [](SurfaceBox* box, ThemedLabel* label, QColor ColorScheme::*back, QColor ColorScheme::*ink) {
              box->setFill(colorRole(back));
              label->setColorRole(colorRole(ink));
          };
    _subject->setText(_ticket->subject);
    _statusChip->setText(_ticket->statusText());
    if (_ticket->status == 0)
        paintChip(_statusChipBox, _statusChip, &ColorScheme::primaryContainer, &ColorScheme::onPrimaryContainer);
    else
        paintChip(_statusChipBox, _statusChip, &ColorScheme::surfaceContainer, &ColorScheme::onSurfaceVariant);
    _priorityChip->setText(l10n().priority() + u":"_s + _ticket->levelText());
    if (_ticket->level == 2)
        paintChip(_priorityChipBox, _priorityChip, &ColorScheme::errorContainer, &ColorScheme::onErrorContainer);
    else if (_ticket->level == 1)
        paintChip(
            _priorityChipBox, _priorityChip, &ColorScheme::secondaryContainer, &ColorScheme::onSecondaryContainer);
    else
        paintChip(_priorityChipBox, _priorityChip, &ColorScheme::surfaceContainer, &ColorScheme::onSurfaceVariant);
    _created->setText(ticketTimeText(_ticket->createdAt));
    const bool hasMessages = _ticket->messages && !_ticket->messages->isEmpty();
    _noMessages->setVisible(!hasMessages);
    _messageList->setVisible(hasMessages);
}

bool TicketDetailPage::isLoading() const
{
    return _loader->isLoading();
}

std::optional<QString> TicketDetailPage::errorText() const
{
    return _loader->error();
}

namespace {

// The ticket, asked for up to three times with `pause` between the attempts; the last failure
// stands. Stops asking once `page` is gone.
QCoro::Task<Ticket> fetchWithRetries(qint64 id, std::chrono::milliseconds pause, QPointer<QObject> page)
{
    for (int attempt = 1;; ++attempt) {
        try {
            auto task = apiService().fetchTicketDetail(id);
            co_return co_await std::move(task);
        } catch (const KarvoError&) {
            // The loader takes one answer per load: the attempts before the last are retried here.
            if (attempt == 3 || !page)
                throw;
        }
        co_await QCoro::sleepFor(pause);
    }
}

} // namespace

QCoro::Task<> TicketDetailPage::fetchTicketDetail()
{
    co_await _loader->load(fetchWithRetries(_ticketId, _retryPause, this), [this](Ticket ticket) {
        _ticket = std::move(ticket);
        _messages->setMessages(_ticket->messages.value_or(QList<TicketMessage>()));
    });
}

bool TicketDetailPage::isSubmitting() const
{
    return _reply->isBusy();
}

bool TicketDetailPage::isClosing() const
{
    return _close->isBusy();
}

QWidget* TicketDetailPage::sendButton() const
{
    return _send;
}

QCoro::Task<> TicketDetailPage::submitReply()
{
    // The throttle is the keyboard's only guard; the button is disabled while a reply runs.
    if (!_requests.tryAccept())
        co_return;
    const QString text = _replyField->text().trimmed();
    if (text.isEmpty())
        co_return;
    const auto alive = guard(this);
    auto reply = _reply->run(apiService().replyTicket(_ticketId, text),
        ActionFailure::prefixed([] { return l10n().replyFailed(); }, u":"_s).on(snackBarColors::red));
    const std::optional<bool> sent = co_await std::move(reply);
    if (!alive)
        co_return;
    if (!sent.value_or(false)) {
        // Refused or failed: the text stays for another try.
        if (sent)
            showSnackBar(
                this, joinFailure(l10n().replyFailed(), u":"_s, l10n().replyTicketFailed()), snackBarColors::red);
        co_return;
    }
    _replyField->setText(QString());
    co_await fetchTicketDetail();
}

QCoro::Task<> TicketDetailPage::closeTicket()
{
    if (!_requests.tryAccept())
        co_return;
    const auto alive = guard(this);
    auto close = _close->run(apiService().closeTicket(_ticketId),
        ActionFailure::prefixed([] { return l10n().failedToCloseTicket(); }, u":"_s).on(snackBarColors::red));
    const std::optional<bool> closed = co_await std::move(close);
    if (!alive)
        co_return;
    if (!closed.value_or(false)) {
        if (closed)
            showSnackBar(this, joinFailure(l10n().failedToCloseTicket(), u":"_s, l10n().closeTicketFailed()),
                snackBarColors::red);
        co_return;
    }
    showSnackBar(this, l10n().ticketClosed(), snackBarColors::green);
    popRoute(this, true);
}

} // namespace karvo

#include "moc_ticket_list_page.cpp"
