#include <algorithm>

#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QTest>

#include "page_test_rig.h"
#include "stepped_spinners.h"
#include "test_main.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/page_format.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/pages/tickets/ticket_list_page.h"
#include "ui/pages/tickets/ticket_views.h"
#include "ui/pages/tickets/traffic_detail_page.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/text_field.h"

using namespace karvo;
using namespace karvo::test;
using namespace std::chrono_literals;

class TestTickets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        _rig = std::make_unique<PageRig>();
        _now = std::chrono::steady_clock::time_point(1000s);
        setPageClockForTests([this] { return _now; });
    }
    void cleanup()
    {
        _rig.reset();
        setPageClockForTests({});
    }

    void ticketTimes()
    {
        QCOMPARE(ticketTimeText(0), u"Unknown time"_qs);
        QCOMPARE(ticketTimeText(-5), u"Unknown time"_qs);
        QCOMPARE(ticketTimeText(1725000000), u"2024-08-30 06:40"_qs);
        QCOMPARE(ticketTimeText(std::numeric_limits<qint64>::max()), u"Time error"_qs);
        // A list row has no text for an unknown time: 0 is the epoch in local time.
        QCOMPARE(ticketRowDateText(0), QDateTime::fromSecsSinceEpoch(0).toString(u"yyyy-MM-dd HH:mm"_qs));
        QCOMPARE(ticketRowDateText(1725000000), u"2024-08-30 06:40"_qs);
    }

    void createCloseAndRefusals()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new TicketListPage);
        QTRY_VERIFY(!page->isLoading());
        const qsizetype before = page->tickets().size();
        QVERIFY(before > 0);

        // A refused ticket keeps what was typed and says so.
        rig.answer("POST", u"/api/v1/user/ticket/save"_qs, 200, R"({"status":"success","data":false})");
        runDetached(page->createTicket(), u"create"_qs);
        QTRY_VERIFY(rig.inDialog<TextField>(u"ticketSubject"_qs));
        auto* subject = rig.inDialog<TextField>(u"ticketSubject"_qs);
        auto* message = rig.inDialog<TextField>(u"ticketMessage"_qs);
        QTest::mouseClick(rig.inDialog(u"confirmCreateTicket"_qs), Qt::LeftButton);
        QCOMPARE(subject->errorText(), std::optional(u"Please input the ticket title"_qs));
        QVERIFY(rig.demo.requestsTo(u"/api/v1/user/ticket/save"_qs).isEmpty());
        subject->setText(u"  Slow at night "_qs);
        message->setText(u"Speed drops after 8 pm."_qs);
        rig.inDialog<QComboBox>(u"ticketLevel"_qs)->setCurrentIndex(2);
        QTest::mouseClick(rig.inDialog(u"confirmCreateTicket"_qs), Qt::LeftButton);
        QTRY_COMPARE(rig.snackText(), u"Failed to create ticket"_qs);
        QVERIFY(rig.inDialog<TextField>(u"ticketSubject"_qs));
        QCOMPARE(subject->text(), u"  Slow at night "_qs);
        QVERIFY(page->isCreating());

        // Accepted: the dialog closes, the list grows.
        clearSnackBars(rig.window.get());
        QTest::mouseClick(rig.inDialog(u"confirmCreateTicket"_qs), Qt::LeftButton);
        QTRY_COMPARE(rig.snackText(), u"Ticket created successfully"_qs);
        QCOMPARE(page->tickets().size(), before + 1);
        QVERIFY(!page->isCreating());
        const auto saves = rig.demo.requestsTo(u"/api/v1/user/ticket/save"_qs);
        QCOMPARE(saves.size(), 2);
        QCOMPARE(saves.last().formValue(u"subject"_qs), u"Slow at night"_qs);
        QCOMPARE(saves.last().formValue(u"level"_qs), u"2"_qs);

        // Close the new ticket: a refusal shows nothing, then a success.
        const Ticket fresh = page->tickets().first();
        QCOMPARE(fresh.status, 0);
        rig.answer("POST", u"/api/v1/user/ticket/close"_qs, 200, R"({"status":"success","data":false})");
        _now += 3s;
        runDetached(page->closeTicket(fresh), u"close"_qs);
        QTRY_VERIFY(rig.inDialog(u"confirmCloseTicket"_qs));
        QTest::mouseClick(rig.inDialog(u"confirmCloseTicket"_qs), Qt::LeftButton);
        clearSnackBars(rig.window.get());
        QTRY_VERIFY(page->isClosing());
        QTRY_VERIFY(!page->isClosing());
        QCOMPARE(rig.snackText(), QString());
        QCOMPARE(page->tickets().first().status, 0);

        clearSnackBars(rig.window.get());
        _now += 1s; // inside the shared 2-second window: ignored without a word
        awaitTask(page->closeTicket(fresh));
        QVERIFY(openRoutes(rig.window.get()).isEmpty());
        QCOMPARE(rig.snackText(), QString());
        awaitTask(page->createTicket());
        QVERIFY(openRoutes(rig.window.get()).isEmpty());
        QVERIFY(!page->isCreating());
        QCOMPARE(rig.snackText(), QString());
        clearSnackBars(rig.window.get());
        _now += 2s;
        runDetached(page->closeTicket(fresh), u"close"_qs);
        QTRY_VERIFY(rig.inDialog(u"confirmCloseTicket"_qs));
        QTest::mouseClick(rig.inDialog(u"confirmCloseTicket"_qs), Qt::LeftButton);
        QTRY_COMPARE(rig.snackText(), u"Ticket closed"_qs);
        QCOMPARE(page->tickets().first().status, 1);
    }

    // While a ticket closes, the close buttons show a turning spinner; its ticker runs only while
    // one is on screen.
    void closeSpinnerTurnsOnlyWhileClosing()
    {
        Ticket ticket;
        ticket.id = 1;
        ticket.subject = u"Slow nodes"_qs;
        TicketListModel model;
        model.setTickets({ ticket });
        TicketListView list;
        list.setModel(&model);
        list.resize(600, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto* ticker = list.viewport()->findChild<SpinnerTicker*>();
        QVERIFY(ticker);
        test::SteppedSpinners frames(ticker);
        QVERIFY(!frames.frame());

        model.setClosing(true);
        QTRY_VERIFY(ticker->isActive());
        const double phase = frames.phase();
        QVERIFY(frames.frame());
        QVERIFY(frames.phase() != phase);
        QVERIFY(frames.frame());
        model.setClosing(false);
        // The tick after the last painted spinner is the last.
        frames.frame();
        QVERIFY(!frames.frame());
        QVERIFY(!ticker->isActive());
    }

    // A press on a card's close button asks to close that ticket, a press anywhere else on the
    // card opens it. While a create or a close runs, another of its kind does nothing.
    void cardZonesAndPressesWhileBusy()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new TicketListPage);
        QTRY_VERIFY(!page->isLoading());
        TicketListView* list = page->listView();
        int open = -1;
        for (int row = 0; row < page->tickets().size(); ++row)
            open = page->tickets()[row].status == 0 ? row : open;
        QVERIFY(open >= 0);
        const QModelIndex index = list->model()->index(open, 0);
        QTRY_VERIFY(!list->visualRect(index).isEmpty());

        runDetached(page->createTicket(), u"create"_qs);
        QTRY_VERIFY(rig.inDialog(u"confirmCreateTicket"_qs));
        QVERIFY(page->isCreating());
        QVERIFY(page->createButton()->isBusy());
        // Not even the throttle's word: the press is not taken at all.
        QVERIFY(page->createTicket().isReady());
        QCOMPARE(openRoutes(rig.window.get()).size(), 1);
        QCOMPARE(rig.snackText(), QString());
        QPushButton* cancel = nullptr;
        for (QPushButton* button : openRoutes(rig.window.get()).first()->findChildren<QPushButton*>())
            cancel = button->text() == l10n().cancel() ? button : cancel;
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(!page->isCreating());
        QVERIFY(!page->createButton()->isBusy());

        _now += 3s;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->closeCenter(open));
        QTRY_VERIFY(rig.inDialog(u"confirmCloseTicket"_qs));
        rig.hold("POST", u"/api/v1/user/ticket/close"_qs);
        QTest::mouseClick(rig.inDialog(u"confirmCloseTicket"_qs), Qt::LeftButton);
        QTRY_VERIFY(page->isClosing());
        QVERIFY(index.data(TicketListModel::ClosingRole).toBool());
        _now += 3s;
        QVERIFY(page->closeTicket(page->tickets()[open]).isReady());
        QVERIFY(!rig.inDialog(u"confirmCloseTicket"_qs));
        // The press would open its confirmation at once.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->closeCenter(open));
        QVERIFY(!rig.inDialog(u"confirmCloseTicket"_qs));

        const QPoint besideTheButton(list->visualRect(index).left() + 40, list->closeCenter(open).y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, besideTheButton);
        QTRY_VERIFY(rig.window->findChild<TicketDetailPage*>());
    }

    void failedListShowsTheError()
    {
        PageRig& rig = *_rig;
        rig.answer("GET", u"/api/v1/user/ticket/fetch"_qs, 200, R"({"status":"fail","message":"工单系统维护"})");
        auto* page = rig.show(new TicketListPage);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->stateView()->state(), LoadState::error);
        QVERIFY(page->errorText()->contains(u"工单系统维护"_qs));
        // The failure text and Retry only.
        QVERIFY(!page->stateView()->showsErrorMark());
        QVERIFY(!page->stateView()->showsErrorTitle());
        awaitTask(page->fetchTickets());
        QCOMPARE(page->stateView()->state(), LoadState::data);
    }

    // The loading state ends with the first answer or failure and never returns: a reload after
    // a failure drops the error view at once and shows the old list (or the empty text) with
    // the app bar's small indicator, and a fetch while it runs sends nothing.
    void reloadAfterAFailureIsQuiet_data()
    {
        QTest::addColumn<bool>("firstLoadFails");
        QTest::newRow("old list") << false;
        QTest::newRow("nothing loaded yet") << true;
    }

    void reloadAfterAFailureIsQuiet()
    {
        QFETCH(bool, firstLoadFails);
        PageRig& rig = *_rig;
        const QString path = u"/api/v1/user/ticket/fetch"_qs;
        const QByteArray failure = R"({"status":"fail","message":"down"})";
        if (firstLoadFails)
            rig.answer("GET", path, 200, failure);
        auto* page = rig.show(new TicketListPage);
        QTRY_VERIFY(!page->isLoading());
        if (!firstLoadFails) {
            QVERIFY(!page->tickets().isEmpty());
            rig.answer("GET", path, 200, failure);
            awaitTask(page->fetchTickets());
        }
        QCOMPARE(page->stateView()->state(), LoadState::error);
        auto* refresh = page->findChild<QWidget*>(u"ticketsRefresh"_qs);
        QVERIFY(refresh && refresh->isVisible());

        rig.hold("GET", path);
        runDetached(page->fetchTickets(), u"reload"_qs);
        QVERIFY(page->isRefreshing());
        QVERIFY(!page->isLoading());
        QVERIFY(!page->errorText());
        QCOMPARE(page->stateView()->state(), firstLoadFails ? LoadState::empty : LoadState::data);
        if (firstLoadFails) {
            QCOMPARE(page->stateView()->emptyTitle(), l10n().noTicket());
            QVERIFY(!page->stateView()->showsEmptyIcon());
        }
        QVERIFY(!refresh->isVisible());
        QTRY_COMPARE(rig.demo.requestsTo(path).size(), firstLoadFails ? 2 : 3);
        auto again = page->fetchTickets();
        QVERIFY(again.isReady()); // returned at once, nothing sent
    }

    // A create or a close that fails: the service's text in a snack bar, the flag cleared, the
    // list not fetched again; the create dialog keeps what was typed.
    void listActionFailures_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("create") << true;
        QTest::newRow("close") << false;
    }

    void listActionFailures()
    {
        QFETCH(bool, create);
        PageRig& rig = *_rig;
        auto* page = rig.show(new TicketListPage);
        QTRY_VERIFY(!page->isLoading());
        const qsizetype fetches = rig.demo.requestsTo(u"/api/v1/user/ticket/fetch"_qs).size();
        rig.answer("POST", create ? u"/api/v1/user/ticket/save"_qs : u"/api/v1/user/ticket/close"_qs, 200,
            R"({"status":"fail","message":"工单已满"})");
        if (create) {
            runDetached(page->createTicket(), u"create"_qs);
            QTRY_VERIFY(rig.inDialog<TextField>(u"ticketSubject"_qs));
            rig.inDialog<TextField>(u"ticketSubject"_qs)->setText(u"Slow"_qs);
            rig.inDialog<TextField>(u"ticketMessage"_qs)->setText(u"At night"_qs);
            QTest::mouseClick(rig.inDialog(u"confirmCreateTicket"_qs), Qt::LeftButton);
        } else {
            Ticket open;
            for (const Ticket& ticket : page->tickets())
                open = ticket.status == 0 ? ticket : open;
            QCOMPARE(open.status, 0);
            runDetached(page->closeTicket(open), u"close"_qs);
            QTRY_VERIFY(rig.inDialog(u"confirmCloseTicket"_qs));
            QTest::mouseClick(rig.inDialog(u"confirmCloseTicket"_qs), Qt::LeftButton);
        }
        QTRY_VERIFY2(rig.snackText().endsWith(u"工单已满"_qs), qPrintable(rig.snackText()));
        if (create) {
            QCOMPARE(rig.inDialog<TextField>(u"ticketSubject"_qs)->text(), u"Slow"_qs);
        } else {
            QTRY_VERIFY(!page->isClosing());
        }
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/ticket/fetch"_qs).size(), fetches);
    }

    void detailReplyAndClose()
    {
        PageRig& rig = *_rig;
        auto* detail = rig.show(new TicketDetailPage(42));
        QTRY_VERIFY(!detail->isLoading());
        QVERIFY(detail->ticket());
        QCOMPARE(detail->ticket()->messages->size(), 2);
        QVERIFY(detail->replyBar()->isVisible());
        // A divider between the two messages, none above the first.
        auto* messages = detail->findChild<MessageListView*>();
        QVERIFY(messages && messages->isVisible());
        const QImage shot = messages->viewport()->grab().toImage();
        const QRect second = messages->visualRect(messages->model()->index(1, 0));
        const QRect first = messages->visualRect(messages->model()->index(0, 0));
        const QColor divider = colorScheme().outlineVariant;
        QCOMPARE(shot.pixelColor(second.center().x(), second.top()).rgb(), divider.rgb());
        QVERIFY(shot.pixelColor(first.center().x(), first.top()).rgb() != divider.rgb());

        // Refused: the text stays, nothing is shown as sent.
        rig.answer("POST", u"/api/v1/user/ticket/reply"_qs, 200, R"({"status":"success","data":false})");
        detail->replyField()->setText(u"Still slow"_qs);
        awaitTask(detail->submitReply());
        QCOMPARE(detail->replyField()->text(), u"Still slow"_qs);
        QCOMPARE(rig.snackText(), u"Failed to reply:Failed to reply ticket"_qs);
        QCOMPARE(currentSnackBarBackground(rig.window.get()), std::optional<QColor>(snackBarColors::red));
        QCOMPARE(detail->ticket()->messages->size(), 2);
        // The window holds no button back: presses inside it are ignored without a word.
        QVERIFY(detail->sendButton()->isEnabled());
        QVERIFY(detail->closeAction()->isEnabled());

        _now += 1s; // the view's 2-second window
        clearSnackBars(rig.window.get());
        awaitTask(detail->submitReply());
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/ticket/reply"_qs).size(), 1);
        QCOMPARE(rig.snackText(), QString());

        // A failed reply: the prefix and the service's text run together.
        _now += 2s;
        rig.answer(
            "POST", u"/api/v1/user/ticket/reply"_qs, 200, R"({"status":"fail","message":"Exception: 工单已关闭"})");
        awaitTask(detail->submitReply());
        QCOMPARE(rig.snackText(), u"Failed to reply:Failed to reply ticket: 工单已关闭"_qs);
        QCOMPARE(detail->replyField()->text(), u"Still slow"_qs);
        clearSnackBars(rig.window.get());

        // The reply field takes several lines: Shift+Enter breaks the line, Enter sends.
        _now += 2s;
        detail->replyField()->setText(QString());
        QWidget* editor = detail->replyField()->editor();
        QTest::keyClicks(editor, u"Still slow"_qs);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(editor, u"since Monday"_qs);
        QCOMPARE(detail->replyField()->text(), u"Still slow\nsince Monday"_qs);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(rig.demo.requestsTo(u"/api/v1/user/ticket/reply"_qs).size(), 3);
        QTRY_COMPARE(detail->replyField()->text(), QString());
        const auto sent = rig.demo.requestsTo(u"/api/v1/user/ticket/reply"_qs).last();
        QVERIFY(std::ranges::any_of(
            sent.form, [](const auto& field) { return field.second == u"Still slow\nsince Monday"_qs; }));
        QTRY_COMPARE(detail->ticket()->messages->size(), 3);
        QVERIFY(detail->ticket()->messages->last().isMe);

        // Once the window has passed the actions take presses again.
        _now += 3s;
        awaitTask(detail->fetchTicketDetail());
        QVERIFY(detail->sendButton()->isEnabled());
        QVERIFY(detail->closeAction()->isEnabled());

        // Closing: the action has no busy state; a failure keeps the view open.
        rig.answer(
            "POST", u"/api/v1/user/ticket/close"_qs, 200, R"({"status":"fail","message":"Exception: busy"})", 1, 200);
        clearSnackBars(rig.window.get());
        runDetached(detail->closeTicket(), u"close"_qs);
        QVERIFY(detail->isClosing());
        QVERIFY(detail->closeAction()->isEnabled());
        QTRY_VERIFY(!detail->isClosing());
        QCOMPARE(rig.snackText(), u"Failed to close ticket:Failed to close ticket: busy"_qs);
        QCOMPARE(currentSnackBarBackground(rig.window.get()), std::optional<QColor>(snackBarColors::red));
    }

    void detailRetriesThreeTimes()
    {
        PageRig& rig = *_rig;
        rig.answer("GET", u"/api/v1/user/ticket/fetch"_qs, 200, R"({"status":"fail","message":"Exception: busy"})", 3);
        auto* detail = new TicketDetailPage(42);
        detail->setRetryPause(10ms);
        rig.show(detail);
        QTRY_VERIFY(!detail->isLoading());
        QCOMPARE(detail->stateView()->state(), LoadState::error);
        QVERIFY(detail->errorText()->contains(u"busy"_qs));
        QVERIFY(!detail->errorText()->contains(u"Exception: "_qs));
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/ticket/fetch"_qs).size(), 3);
        // The app bar's refresh reloads; it shows nothing of its own and stays pressable.
        IconButton* refresh = nullptr;
        for (auto* button : detail->findChildren<IconButton*>())
            refresh = button->toolTip() == u"Refresh"_qs ? button : refresh;
        QVERIFY(refresh && refresh->isVisible());
        QTest::mouseClick(refresh, Qt::LeftButton);
        QCOMPARE(detail->stateView()->state(), LoadState::loading);
        QVERIFY(refresh->isEnabled() && refresh->isVisible());
        QTRY_COMPARE(detail->stateView()->state(), LoadState::data);
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/ticket/fetch"_qs).size(), 4);
    }

    void trafficCards()
    {
        PageRig& rig = *_rig;
        auto* page = rig.show(new TrafficDetailPage);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->trafficLogs().size(), 3);
        QCOMPARE(page->stateView()->state(), LoadState::data);
        const QModelIndex first = page->listView()->model()->index(0, 0);
        QCOMPARE(first.data().toString(), u"2024-12-31, 1.10 GB"_qs);
        QVERIFY(page->listView()->visualRect(first).height() > 100);

        rig.answer("GET", u"/api/v1/user/stat/getTrafficLog"_qs, 200, R"({"status":"success","data":[]})");
        // The refresh shows as the spinner in place of the disabled button until it ends.
        IconButton* button = page->refreshAction()->button();
        QVERIFY(button->isVisible());
        auto refreshing = page->handleRefresh();
        QVERIFY(!button->isVisible() && !button->isEnabled());
        QVERIFY(page->refreshAction()->findChild<CircularProgressIndicator*>()->isVisible());
        awaitTask(std::move(refreshing));
        QVERIFY(button->isVisible() && button->isEnabled());
        QCOMPARE(page->stateView()->state(), LoadState::empty);
        QCOMPARE(page->stateView()->emptyTitle(), u"No traffic record"_qs);
        QCOMPARE(page->stateView()->emptyIcon()->iconSize(), 64);
        QCOMPARE(
            page->stateView()->emptyIcon()->color(), std::optional(withOpacity(colorScheme().onSurfaceVariant, 0.5)));

        rig.answer("GET", u"/api/v1/user/stat/getTrafficLog"_qs, 200, R"({"status":"fail","message":"stats offline"})");
        awaitTask(page->fetchTrafficLogs());
        QCOMPARE(page->stateView()->state(), LoadState::error);
        QVERIFY(page->errorMessage()->contains(u"stats offline"_qs));
        // The mark, the failure text and Retry: no "Loading failed" title.
        QVERIFY(page->stateView()->showsErrorMark());
        QVERIFY(!page->stateView()->showsErrorTitle());
        QCOMPARE(page->stateView()->errorIcon()->iconSize(), 64);
        QCOMPARE(page->stateView()->errorLabel()->font().pixelSize(),
            fontRole(&TextTheme::bodyLarge)(textTheme()).pixelSize());
    }

    // A pull reloads the ticket list, the traffic log and one ticket; an empty list's face has
    // no pull (its app bar reloads it), while a ticket without messages still pulls.
    void pullsReload()
    {
        PageRig& rig = *_rig;
        const QString tickets = u"/api/v1/user/ticket/fetch"_qs;
        const QString traffic = u"/api/v1/user/stat/getTrafficLog"_qs;
        const auto requests = [&rig](const QString& path) { return rig.demo.requestsTo(path).size(); };

        auto* list = rig.show(new TicketListPage);
        QTRY_VERIFY(!list->isLoading());
        rig.answer("GET", tickets, 200, R"({"status":"success","data":[]})");
        QVERIFY(pullToRefresh(list->listView()));
        QTRY_COMPARE(requests(tickets), 2);
        QTRY_VERIFY(!list->isRefreshing());
        QCOMPARE(list->stateView()->state(), LoadState::empty);
        QVERIFY(!pullToRefresh(list->listView()));

        auto* logs = rig.show(new TrafficDetailPage);
        QTRY_VERIFY(!logs->isLoading());
        rig.answer("GET", traffic, 200, R"({"status":"success","data":[]})");
        QVERIFY(pullToRefresh(logs->listView()));
        // The pull is a load, not the refresh button: the body's spinner, the button free.
        QVERIFY(logs->isLoading());
        QVERIFY(logs->refreshAction()->button()->isEnabled());
        QTRY_VERIFY(!logs->isLoading());
        QCOMPARE(requests(traffic), 2);
        QCOMPARE(logs->stateView()->state(), LoadState::empty);
        QVERIFY(!pullToRefresh(logs->listView()));

        auto* detail = rig.show(new TicketDetailPage(42));
        QTRY_VERIFY(!detail->isLoading());
        auto* conversation = detail->findChild<QAbstractScrollArea*>(u"ticketConversation"_qs);
        QVERIFY(conversation);
        rig.answer("GET", tickets, 200,
            R"({"status":"success","data":{"id":42,"subject":"Quiet","level":0,"status":0,"created_at":0}})");
        const qsizetype before = requests(tickets);
        QVERIFY(pullToRefresh(conversation));
        QTRY_VERIFY(!detail->isLoading());
        QCOMPARE(requests(tickets), before + 1);
        QCOMPARE(detail->ticket()->subject, u"Quiet"_qs);
        QVERIFY(pullToRefresh(conversation));
        QTRY_COMPARE(requests(tickets), before + 2);
        QTRY_VERIFY(!detail->isLoading());
    }

private:
    std::unique_ptr<PageRig> _rig;
    std::chrono::steady_clock::time_point _now;
};

KARVO_TEST_GUI_MAIN(TestTickets)
#include "tst_tickets.moc"
