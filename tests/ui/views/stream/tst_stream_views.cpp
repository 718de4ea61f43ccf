#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>

#include "await_task.h"
#include "controller_rig.h"
#include "l10n/app_localizations.h"
#include "l10n/locale.h"
#include "test_main.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/views/logs/log_detail_dialog.h"
#include "ui/views/logs/log_item.h"
#include "ui/views/logs/logs_view.h"
#include "ui/views/requests/requests_view.h"
#include "ui/views/stream/follow_newest_button.h"
#include "ui/views/stream/tracker_info_item.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/drag_scroll.h"
#include "ui/widgets/picker.h"
#include "widget_lookup.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;
using karvo::test::rowIds;

namespace {

TrackerInfo request(const QString& id, QStringList chains = { u"DIRECT"_s }, const QString& host = u"a.example"_s)
{
    TrackerInfo info;
    info.id = id;
    info.start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    info.metadata.network = u"tcp"_s;
    info.metadata.host = host;
    info.metadata.destinationIP = u"1.2.3.4"_s;
    info.metadata.destinationPort = u"443"_s;
    info.chains = std::move(chains);
    return info;
}

Log line(LogLevel level, const QString& payload, const QString& time = u"2025-01-31 08:15:02"_s)
{
    return Log { level, payload, time };
}

QStringList ids(const QList<TrackerInfo>& rows)
{
    QStringList out;
    for (const TrackerInfo& info : rows)
        out << info.id;
    return out;
}

enum class ScrollBy
{
    wheel,
    drag,
    barTrack
};

// The ids of the rows as drawn, top first.
void typeQuery(CommonScaffold* scaffold, const QString& text)
{
    scaffold->enterSearch();
    QTest::keyClicks(scaffold->searchField(), text);
}

} // namespace

class TestStreamViews : public QObject
{
    Q_OBJECT

private:
    ControllerRig _rig;
    QTemporaryDir _dir;
    std::optional<QString> _pickAnswer;
    int _picks = 0;
    std::unique_ptr<Picker> _picker;

    Requests& requests() { return _rig.container->app().requests; }
    Logs& logs() { return _rig.container->app().logs; }

    // Lets the throttle window pass and the redraw after it run.
    void pass(qint64 ms)
    {
        _rig.clock.advance(ms);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<RequestsView> requestsView()
    {
        auto view = std::make_unique<RequestsView>(requests(), _rig.clock);
        view->resize(480, 400);
        view->show();
        QCoreApplication::processEvents();
        return view;
    }

    std::unique_ptr<LogsView> logsView()
    {
        auto view = std::make_unique<LogsView>(logs(), *_rig.controller, *_picker, _rig.clock);
        view->resize(480, 400);
        view->show();
        QCoreApplication::processEvents();
        return view;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        installDragScroll();
    }

    void init()
    {
        _rig.build();
        _rig.attach({});
        _pickAnswer.reset();
        _picks = 0;
        _picker = std::make_unique<Picker>(
            [this](Picker::Mode, QString, QString) -> QCoro::Task<std::optional<QString>> {
                ++_picks;
                const std::optional<QString> answer = _pickAnswer;
                co_return answer;
            },
            [this] { return _dir.path(); });
    }

    void cleanup()
    {
        for (ModalRoute* route : openRoutes(nullptr))
            route->deleteLater();
        _picker.reset();
        _rig.reset();
        QCoreApplication::processEvents();
    }

    // A burst well inside the window is one redraw at its end, newest on top; a publish that
    // brings the same list again redraws nothing.
    void burstIsOneRedrawAndEqualListsNone()
    {
        auto view = requestsView();
        QVERIFY(view->list()->isEmptyShown());
        QSignalSpy redraws(view->model(), &StreamListModelBase::updated);
        for (int i = 0; i < 50; ++i) {
            requests().addRequest(request(u"r%1"_s.arg(i)));
            pass(2);
        }
        QCOMPARE(redraws.size(), 0);
        QCOMPARE(requests().value().size(), 50);
        QCOMPARE(view->model()->rowCount(), 0);
        pass(300 - 100);
        QCOMPARE(redraws.size(), 1);
        QCOMPARE(view->model()->rowCount(), 50);
        QCOMPARE(view->model()->item(0).id, u"r49"_s);
        QVERIFY(!view->list()->isEmptyShown());

        requests().setValue(requests().value().copyWith());
        pass(300);
        QCOMPARE(redraws.size(), 1);
    }

    // A page closed with a redraw pending takes it along; the next page starts from the list
    // and follows it with its own throttle.
    void eachPageHasItsOwnThrottle()
    {
        auto first = requestsView();
        requests().addRequest(request(u"a"_s));
        first.reset();
        auto second = requestsView();
        QCOMPARE(rowIds(*second->model()), QStringList { u"a"_s });
        requests().addRequest(request(u"b"_s));
        pass(300);
        QCOMPARE(rowIds(*second->model()), (QStringList { u"b"_s, u"a"_s }));
    }

    // Hidden (behind another page, in the tray) a page leaves the stream alone; shown again it
    // catches up at once.
    void hiddenPageCatchesUpWhenShown()
    {
        auto view = requestsView();
        QSignalSpy redraws(view->model(), &StreamListModelBase::updated);
        view->hide();
        requests().addRequest(request(u"a"_s));
        requests().addRequest(request(u"b"_s));
        pass(300);
        QCOMPARE(redraws.size(), 0);
        QCOMPARE(view->model()->rowCount(), 0);
        view->show();
        pass(300);
        QCOMPARE(redraws.size(), 1);
        QCOMPARE(rowIds(*view->model()), (QStringList { u"b"_s, u"a"_s }));
    }

    // Keywords from a row's chip and the query narrow the rows without touching the stream.
    void chipsAndQueryFilter()
    {
        requests().addRequest(request(u"a"_s, { u"DIRECT"_s }));
        requests().addRequest(request(u"b"_s, { u"Proxy"_s, u"HK 01"_s }, u"b.example"_s));
        auto view = requestsView();
        QCOMPARE(rowIds(*view->model()), (QStringList { u"b"_s, u"a"_s }));

        // The first chip of the top row ("Proxy").
        QListView* list = view->list()->listView();
        const QRect rect = list->visualRect(view->model()->index(0));
        const auto layout = view->item()->layout(view->model()->item(0), rect);
        QCOMPARE(layout.chips.size(), 2);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, layout.chips.at(0).rect.center().toPoint());
        QCOMPARE(view->scaffold()->keywords(), QStringList { u"Proxy"_s });
        QTRY_COMPARE(rowIds(*view->model()), QStringList { u"b"_s });
        QVERIFY(openRoutes(view.get()).isEmpty()); // the chip did not open the row

        view->scaffold()->deleteKeyword(u"Proxy"_s);
        QTRY_COMPARE(view->model()->rowCount(), 2);
        typeQuery(view->scaffold(), u"NOTHING"_s);
        QTRY_VERIFY(view->list()->isEmptyShown());
        QCOMPARE(view->list()->nullStatus()->label(), u"No Requests at the moment"_s);
        requests().addRequest(request(u"c"_s));
        pass(300);
        QCOMPARE(ids(view->state().trackerInfos).size(), 3);
        QVERIFY(view->list()->isEmptyShown());
    }

    // A chain longer than its row scrolls sideways under a sideways wheel over the chips, so its
    // last chip can be reached and filters like the first; a vertical turn still scrolls the list.
    void longChainScrollsSideways()
    {
        QStringList chains;
        for (int i = 0; i < 12; ++i)
            chains << u"Relay hop %1"_s.arg(i);
        requests().addRequest(request(u"a"_s, chains));
        auto view = requestsView();
        QListView* list = view->list()->listView();
        const QRect rect = list->visualRect(view->model()->index(0));
        auto layout = view->item()->layout(view->model()->item(0), rect);
        QCOMPARE(layout.chips.size(), chains.size());
        QVERIFY(layout.chipsMaxOffset > 0);
        const RowChip last = layout.chips.last();
        QVERIFY(!layout.chipArea.contains(last.rect));
        const QPoint onChips = layout.chipArea.center().toPoint();
        const auto wheel = [&](QPoint angle, Qt::KeyboardModifiers modifiers) {
            QWheelEvent event(onChips, list->viewport()->mapToGlobal(onChips), QPoint(), angle, Qt::NoButton, modifiers,
                Qt::NoScrollPhase, false);
            QApplication::sendEvent(list->viewport(), &event);
        };
        // Far past the end: the line stops with its last chip in sight.
        for (int i = 0; i < 40; ++i)
            wheel(QPoint(-120, 0), Qt::NoModifier);
        layout = view->item()->layout(view->model()->item(0), rect);
        QVERIFY(layout.chipArea.contains(layout.chips.last().rect));
        QVERIFY(!layout.chipArea.contains(layout.chips.first().rect.center()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, layout.chips.last().rect.center().toPoint());
        QCOMPARE(view->scaffold()->keywords(), QStringList { chains.last() });
        QVERIFY(openRoutes(view.get()).isEmpty());
        // Shift and the wheel go back to the start.
        for (int i = 0; i < 40; ++i)
            wheel(QPoint(0, 120), Qt::ShiftModifier);
        layout = view->item()->layout(view->model()->item(0), rect);
        QCOMPARE(layout.chips.first().rect.left(), layout.chipArea.left());
    }

    // A scroll by the user stops following the newest rows; the button goes back to them.
    // However the user scrolls away from the newest rows, following them stops.
    // The button's name follows the language without a press.
    void followNewestButtonNameFollowsTheLanguage()
    {
        auto view = requestsView();
        FabButton* fab = view->followButton()->button();
        LocaleNotifier::instance().load(Locale { u"zh"_s, std::nullopt, u"CN"_s });
        const QString chinese = fab->toolTip();
        LocaleNotifier::instance().load(Locale { u"en"_s, std::nullopt, std::nullopt });
        QCOMPARE(fab->toolTip(), l10n().stop());
        QVERIFY(chinese != fab->toolTip());
        QCOMPARE(fab->accessibleName(), l10n().stop());
    }

    void followNewestButton_data()
    {
        QTest::addColumn<ScrollBy>("by");
        QTest::newRow("wheel") << ScrollBy::wheel;
        QTest::newRow("dragging the rows") << ScrollBy::drag;
        QTest::newRow("the scroll bar's track") << ScrollBy::barTrack;
    }

    void followNewestButton()
    {
        QFETCH(ScrollBy, by);
        for (int i = 0; i < 60; ++i)
            requests().addRequest(request(u"r%1"_s.arg(i)));
        auto view = requestsView();
        FollowNewestButton* follow = view->followButton();
        QVERIFY(view->autoScrollToEnd());
        QCOMPARE(follow->button()->icon(), Icons::block);

        QScrollBar* bar = view->list()->listView()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        QWidget* viewport = view->list()->listView()->viewport();
        switch (by) {
        case ScrollBy::wheel: {
            QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            break;
        }
        case ScrollBy::drag:
            karvo::test::drag(viewport, QPoint(100, 200), QPoint(0, -80), 300);
            break;
        case ScrollBy::barTrack:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        }
        QVERIFY(bar->value() > bar->maximum() / 2);
        QVERIFY(!view->autoScrollToEnd());
        QTRY_COMPARE(follow->button()->icon(), Icons::verticalAlignTop);

        // Rows arriving meanwhile keep the reader's row where it was.
        const int before = bar->value();
        const QModelIndex top = view->list()->listView()->indexAt(QPoint(1, 1));
        const QString topId = view->model()->item(top.row()).id;
        requests().addRequest(request(u"new"_s));
        pass(300);
        QCOMPARE(view->model()->item(view->list()->listView()->indexAt(QPoint(1, 1)).row()).id, topId);
        QVERIFY(bar->value() > before);

        QTest::mouseClick(follow->button(), Qt::LeftButton);
        QVERIFY(view->autoScrollToEnd());
        QTRY_COMPARE(follow->button()->icon(), Icons::block);
        QTRY_COMPARE(bar->value(), 0);
    }

    // Level chips filter by level; two levels match nothing; the query ignores case and is
    // not trimmed.
    void logFilters_data()
    {
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << QStringList() << QString() << QStringList { u"c"_s, u"b"_s, u"a"_s };
        QTest::newRow("error") << QStringList { u"error"_s } << QString() << QStringList { u"b"_s };
        QTest::newRow("error and warning") << QStringList { u"error"_s, u"warning"_s } << QString() << QStringList();
        QTest::newRow("capitals") << QStringList() << u"DIAL"_s << QStringList { u"b"_s, u"a"_s };
        QTest::newRow("a blank must match a blank") << QStringList() << u" dial"_s << QStringList { u"a"_s };
        QTest::newRow("level name") << QStringList() << u"warn"_s << QStringList { u"c"_s };
    }

    void logFilters()
    {
        QFETCH(QStringList, keywords);
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        logs().addLog(line(LogLevel::info, u"a: Retry Dial tcp"_s));
        logs().addLog(line(LogLevel::error, u"b:dial failed"_s));
        logs().addLog(line(LogLevel::warning, u"c: slow"_s));
        auto view = logsView();
        for (const QString& keyword : keywords)
            view->scaffold()->addKeyword(keyword);
        if (!query.isEmpty())
            typeQuery(view->scaffold(), query);
        QStringList rows;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                rows.clear();
                for (int row = 0; row < view->model()->rowCount(); ++row)
                    rows << view->model()->item(row).payload.left(1);
                return rows == shown;
            }(),
            2000);
        QCOMPARE(view->list()->isEmptyShown(), shown.isEmpty());
    }

    // A level chip adds its level as a keyword; a line shows (and opens) masked, in full.
    void logChipAndDetail()
    {
        logs().addLog(line(LogLevel::info, u"connect 8.8.8.8 via 192.168.1.2"_s));
        logs().addLog(line(LogLevel::error, u"[DNS] resolve example.org error"_s));
        auto view = logsView();
        QListView* list = view->list()->listView();
        QCOMPARE(view->item()->shownText(view->model()->item(1)), u"connect 8.***.***.*8 via 192.168.1.2"_s);

        const QRect rect = list->visualRect(view->model()->index(0));
        const auto layout = view->item()->layout(view->model()->item(0), rect);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, layout.chip.rect.center().toPoint());
        QCOMPARE(view->scaffold()->keywords(), QStringList { u"error"_s });
        QTRY_COMPARE(view->model()->rowCount(), 1);
        view->scaffold()->deleteKeyword(u"error"_s);
        QTRY_COMPARE(view->model()->rowCount(), 2);

        const QRect second = list->visualRect(view->model()->index(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.topLeft() + QPoint(30, 8));
        QTRY_COMPARE(openRoutes(view.get()).size(), 1);
        auto* dialog = openRoutes(view.get()).first()->content()->findChild<LogDetailDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->shownText(), u"connect 8.***.***.*8 via 192.168.1.2"_s);
        QVERIFY(dialog->textView()->font().family() != view->font().family());
        openRoutes(view.get()).first()->deleteLater();
        QTRY_VERIFY(openRoutes(view.get()).isEmpty());

        // The copy keys take the current line's text as shown, masked, without opening it.
        QGuiApplication::clipboard()->clear();
        list->setCurrentIndex(view->model()->index(1));
        QTest::keySequence(list, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"connect 8.***.***.*8 via 192.168.1.2"_s);
        QVERIFY(openRoutes(view.get()).isEmpty());
    }

    // Return and Enter open the current row's detail; Space does not (it scrolls). After Space,
    // Return opens exactly one detail.
    void keysOpenTheCurrentRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("opens");
        QTest::newRow("return") << int(Qt::Key_Return) << true;
        QTest::newRow("enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("space") << int(Qt::Key_Space) << false;
    }

    void keysOpenTheCurrentRow()
    {
        QFETCH(int, key);
        QFETCH(bool, opens);
        logs().addLog(line(LogLevel::info, u"connect 8.8.8.8 via 192.168.1.2"_s));
        auto view = logsView();
        QListView* list = view->list()->listView();
        list->setFocus();
        list->setCurrentIndex(view->model()->index(0));
        QTest::keyClick(list, Qt::Key(key));
        if (!opens)
            QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(openRoutes(view.get()).size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(openRoutes(view.get()).size(), 1);
    }

    void badgeColours_data()
    {
        QTest::addColumn<LogLevel>("level");
        QTest::addColumn<QColor>("text");
        const ColorScheme& s = colorScheme();
        QTest::newRow("debug: light grey reads on-surface") << LogLevel::debug << s.onSurface;
        QTest::newRow("info: on-surface") << LogLevel::info << s.onSurface;
        QTest::newRow("error: the red itself") << LogLevel::error << QColor(0xFF, 0x52, 0x52);
        QTest::newRow("silent: the dark grey itself") << LogLevel::silent << QColor(0x61, 0x61, 0x61);
    }

    void badgeColours()
    {
        QFETCH(LogLevel, level);
        QFETCH(QColor, text);
        const LogBadgeColors colors = logBadgeColors(level);
        QCOMPARE(colors.text, text);
        QCOMPARE(colors.fill.alpha(), 38);
        if (level == LogLevel::info)
            QCOMPARE(colors.fill.rgb(), colorScheme().primary.rgb());
    }

    // The file holds what the page shows (masked), written whole; cancelling writes nothing
    // and says nothing; a failed write is reported and no success is claimed.
    void exportLogs_data()
    {
        QTest::addColumn<QString>("target"); // "" cancels; relative to the temporary folder
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved") << u"out/x.log"_s << true;
        QTest::newRow("cancelled") << QString() << false;
        QTest::newRow("write fails") << u"taken"_s << false;
    }

    void exportLogs()
    {
        QFETCH(QString, target);
        QFETCH(bool, saved);
        QDir(_dir.path()).mkpath(u"taken"_s);
        QDir(_dir.path()).mkpath(u"out"_s);
        if (!target.isEmpty())
            _pickAnswer = _dir.filePath(target);
        logs().addLog(line(LogLevel::info, u"to 8.8.8.8"_s));
        logs().addLog(line(LogLevel::warning, u"plain"_s));
        auto view = logsView();

        QCOMPARE(awaitTask(view->_handleExport()), saved);
        QCOMPARE(_picks, 1);
        QCOMPARE(_rig.messages->messages.size(), saved ? 1 : 0);
        if (saved) {
            QCOMPARE(_rig.messages->messages.first(), u"tip: Export Success"_s);
            QFile file(*_pickAnswer);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            QVERIFY2(!text.contains(u"8.8.8.8"_s), qPrintable(text));
            QCOMPARE(text,
                u"Log(logLevel: LogLevel.info, payload: to 8.***.***.*8, dateTime: 2025-01-31 08:15:02)\n"
                u"Log(logLevel: LogLevel.warning, payload: plain, dateTime: 2025-01-31 08:15:02)"_s);
            // Nothing else left beside it.
            QCOMPARE(QDir(_dir.filePath(u"out"_s)).entryList(QDir::Files), QStringList { u"x.log"_s });
        }
        if (target == u"taken"_s)
            QCOMPARE(_rig.messages->notifiers.size(), 1);
        QDir(_dir.filePath(u"out"_s)).removeRecursively();
    }
};

KARVO_TEST_GUI_MAIN(TestStreamViews)
#include "tst_stream_views.moc"
