#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include "await_task.h"
#include "common/allocator.h"
#include "common/clock.h"
#include "core/core_controller.h"
#include "core/core_event_manager.h"
#include "core/core_messages.h"
#include "core/core_service.h"
#include "test_main.h"
#include "ui/navigation/overlay.h"
#include "ui/views/connections/connections_view.h"
#include "ui/views/stream/stream_list.h"
#include "ui/views/stream/stream_list_model.h"
#include "ui/views/stream/tracker_info_detail_view.h"
#include "ui/views/stream/tracker_info_item.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/null_status.h"
#include "widget_lookup.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using karvo::test::awaitTask;
using karvo::test::rowIds;

namespace {

// Three open connections as the core reports them.
constexpr auto threeConnections = R"([
  {"id": "c1", "upload": 1536, "download": 2048, "start": "2025-01-31T08:15:02Z", "chains": ["DIRECT"],
   "rule": "Match", "rulePayload": "",
   "metadata": {"network": "tcp", "host": "a.example", "destinationIP": "1.2.3.4", "destinationPort": "443",
                "process": "curl", "uid": 0}},
  {"id": "c2", "upload": 0, "download": 0, "start": "2025-01-31T08:15:03Z", "chains": ["HK 01", "Proxy"],
   "rule": "DomainSuffix", "rulePayload": "example.org",
   "metadata": {"network": "udp", "host": "b.example.org", "destinationIP": "", "destinationPort": "53",
                "process": "", "uid": 0}},
  {"id": "c3", "upload": 10, "download": 20, "start": "2025-01-31T08:15:04Z", "chains": ["Proxy"],
   "rule": "Match", "rulePayload": "",
   "metadata": {"network": "tcp", "host": "", "destinationIP": "9.9.9.9", "destinationPort": "80",
                "process": "DIRECT", "uid": 501}}
])";

// The socket service as the page sees it, counting the requests that wait for a reply.
class CountingCore final : public CoreHandlerInterface
{
public:
    explicit CountingCore(CoreHandlerInterface& inner)
        : _inner(inner)
    { }

    int inFlight = 0;
    int peak = 0;
    int sent = 0;

    bool isCompleted() const override { return _inner.isCompleted(); }
    QCoro::Task<QString> preload() override { return _inner.preload(); }
    QCoro::Task<> start() override { return _inner.start(); }
    QCoro::Task<bool> shutdown(bool isUser) override { return _inner.shutdown(isUser); }
    QCoro::Task<bool> destroy() override { return _inner.destroy(); }
    QCoro::Task<bool> waitForConnection(std::chrono::milliseconds timeout) override
    {
        return _inner.waitForConnection(timeout);
    }
    QCoro::Task<std::optional<ActionResult>> invoke(
        ActionMethod method, Json data, std::optional<std::chrono::milliseconds> timeout) override
    {
        const bool counted = method == ActionMethod::getConnections;
        if (counted) {
            ++sent;
            peak = std::max(peak, ++inFlight);
        }
        auto task = _inner.invoke(method, std::move(data), timeout);
        auto result = co_await std::move(task);
        if (counted)
            --inFlight;
        co_return result;
    }

private:
    CoreHandlerInterface& _inner;
};

} // namespace

class TestConnectionsView : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _home;
    int _run = 0;
    std::unique_ptr<CoreEventManager> _events;
    std::unique_ptr<CoreService> _service;
    std::unique_ptr<CountingCore> _counting;
    std::unique_ptr<CoreController> _core;

    // Starts a stand-in core with these faults (a JSON object; "connections" seeds what it holds).
    void startCore(const QByteArray& faults)
    {
        ++_run;
        const QString path = _home.filePath(u"faults-%1.json"_s.arg(_run));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(faults);
        file.close();
        qputenv("KARVO_CORE_FAULTS", path.toUtf8());
        _events = std::make_unique<CoreEventManager>();
        _service = std::make_unique<CoreService>(_home.filePath(u"core-%1.sock"_s.arg(_run)),
            qEnvironmentVariable("KARVO_BIN_DIR") + u"/KarvoCore"_s, *_events);
        CoreTimeouts timeouts;
        timeouts.connect = 2s;
        timeouts.reply = 3s;
        _service->setTimeouts(timeouts);
        _counting = std::make_unique<CountingCore>(*_service);
        _counting->setTimeouts(timeouts);
        _core = std::make_unique<CoreController>(*_counting);
        QCOMPARE(awaitTask(_core->preload()), QString());
    }

    static QByteArray withConnections(const QByteArray& faults = "{}")
    {
        QByteArray out = faults;
        out.chop(1); // the closing brace
        if (out.trimmed() != "{")
            out += ',';
        return out + "\"connections\": " + threeConnections + '}';
    }

    std::unique_ptr<ConnectionsView> openView()
    {
        auto view = std::make_unique<ConnectionsView>(*_core);
        view->resize(640, 480);
        view->show();
        return view;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(_home.isValid()); }

    void cleanup()
    {
        qunsetenv("KARVO_CORE_FAULTS");
        if (_service)
            awaitTask(_service->destroy());
        _core.reset();
        _counting.reset();
        _service.reset();
        _events.reset();
    }

    // The rows, the empty state after closing one and then all, and the detail of a row.
    void closeOneAndAll()
    {
        startCore(withConnections());
        auto view = openView();
        QVERIFY(view->list()->isEmptyShown());
        QTRY_COMPARE(rowIds(*view->model()), (QStringList { u"c1"_s, u"c2"_s, u"c3"_s }));
        QVERIFY(!view->scaffold()->isLoading());

        // The close button of the middle row.
        QListView* list = view->list()->listView();
        const QRect rect = list->visualRect(view->model()->index(1));
        const auto layout = view->item()->layout(view->model()->item(1), rect);
        QVERIFY(!layout.trailing.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, layout.trailing.center().toPoint());
        QTRY_COMPARE(rowIds(*view->model()), (QStringList { u"c1"_s, u"c3"_s }));
        QVERIFY(openRoutes(view.get()).isEmpty());

        QTest::mouseClick(view->closeAllButton(), Qt::LeftButton);
        QTRY_VERIFY(view->list()->isEmptyShown());
        QCOMPARE(view->list()->nullStatus()->label(), u"No Connections at the moment"_s);
    }

    // Chips and the query narrow what the last poll brought, at once and without a new poll.
    void filtersWithoutRefetching_data()
    {
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("DIRECT: a chain or the process")
            << QStringList { u"DIRECT"_s } << QString() << QStringList { u"c1"_s, u"c3"_s };
        QTest::newRow("two chains of one connection")
            << QStringList { u"HK 01"_s, u"Proxy"_s } << QString() << QStringList { u"c2"_s };
        QTest::newRow("host, any case") << QStringList() << u"A.EXAMPLE"_s << QStringList { u"c1"_s };
        QTest::newRow("joined chains") << QStringList() << u"01proxy"_s << QStringList { u"c2"_s };
        QTest::newRow("destination address") << QStringList() << u"9.9."_s << QStringList { u"c3"_s };
        QTest::newRow("nothing") << QStringList() << u"nowhere"_s << QStringList();
    }

    void filtersWithoutRefetching()
    {
        QFETCH(QStringList, keywords);
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        startCore(withConnections(R"({"getConnections": {"after": 1, "delayMs": 60000}})"));
        auto view = openView();
        QTRY_COMPARE(view->model()->rowCount(), 3);
        // Every later poll hangs: whatever changes now comes from the list in hand.
        for (const QString& keyword : keywords)
            view->scaffold()->addKeyword(keyword);
        if (!query.isEmpty()) {
            view->scaffold()->enterSearch();
            QTest::keyClicks(view->scaffold()->searchField(), query);
        }
        QTRY_COMPARE(rowIds(*view->model()), shown);
        QCOMPARE(view->list()->isEmptyShown(), shown.isEmpty());
        QCOMPARE(view->pollCount(), 1);
    }

    // A slow core: the next poll waits for the reply, so the core never has two at once.
    void slowRepliesNeverOverlap()
    {
        startCore(withConnections(R"({"getConnections": {"delayMs": 1300}})"));
        auto view = openView();
        QTRY_VERIFY_WITH_TIMEOUT(view->pollCount() >= 3, 10000);
        QCOMPARE(view->model()->rowCount(), 3);
        QCOMPARE(_counting->peak, 1);
    }

    // A poll that fails (a reply that is not the expected JSON, then none at all) is logged and
    // the page keeps asking: the data appear.
    void failedPollsAreRetried_data()
    {
        QTest::addColumn<QByteArray>("faults");
        QTest::newRow("malformed reply") << QByteArray(R"({"getConnections": {"data": "not json", "times": 1}})");
        QTest::newRow("error reply") << QByteArray(R"({"getConnections": {"code": -1, "data": "", "times": 2}})");
    }

    void failedPollsAreRetried()
    {
        QFETCH(QByteArray, faults);
        startCore(withConnections(faults));
        auto view = openView();
        QTRY_VERIFY_WITH_TIMEOUT(view->pollCount() >= 1, 3000);
        QCOMPARE(view->model()->rowCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 3, 3000);
    }

    // Closed while its poll waits for the core: the late reply touches nothing and no poll
    // follows.
    void closedMidPollSendsNothingMore()
    {
        startCore(withConnections(R"({"getConnections": {"delayMs": 400}})"));
        auto view = openView();
        QTRY_COMPARE(_counting->inFlight, 1);
        view.reset();
        QTRY_COMPARE(_counting->inFlight, 0);
        QTest::qWait(ConnectionsView::pollIntervalMs + 800);
        QCOMPARE(_counting->sent, 1);
    }

    // A page kept hidden (another page is shown) stops asking and gives back the list it held;
    // shown again, it goes on.
    void pollsOnlyWhileShown()
    {
        startCore(withConnections());
        auto view = openView();
        QTRY_COMPARE(view->model()->rowCount(), 3);
        view->hide();
        QCOMPARE(view->model()->rowCount(), 0);
        QVERIFY(view->state().trackerInfos.isEmpty());
        QVERIFY(view->scaffold()->isLoading());
        const int sent = _counting->sent;
        QTest::qWait(ConnectionsView::pollIntervalMs + 500);
        QCOMPARE(_counting->sent, sent);
        view->show();
        QTRY_VERIFY_WITH_TIMEOUT(_counting->sent > sent, 3000);
        QTRY_COMPARE(view->model()->rowCount(), 3);
        QVERIFY(!view->scaffold()->isLoading());
        QCOMPARE(_counting->peak, 1);
    }

    // Hidden and shown again while a poll is under way, before it has gone out or while the
    // core holds it: that poll goes on, its reply is kept, and no second one runs beside it.
    void shownAgainMidPollAsksOnce_data()
    {
        QTest::addColumn<bool>("sent");
        QTest::newRow("before it goes out") << false;
        QTest::newRow("while the core holds it") << true;
    }

    void shownAgainMidPollAsksOnce()
    {
        QFETCH(bool, sent);
        startCore(withConnections(R"({"getConnections": {"delayMs": 400}})"));
        auto view = openView();
        if (sent)
            QTRY_COMPARE(_counting->inFlight, 1);
        view->hide();
        view->show();
        QTRY_COMPARE(view->model()->rowCount(), 3);
        QCOMPARE(_counting->peak, 1);
    }

    // Left while a poll waits for the core: the reply that comes after is not kept.
    void replyAfterLeavingIsDropped()
    {
        startCore(withConnections(R"({"getConnections": {"after": 1, "delayMs": 400}})"));
        auto view = openView();
        QTRY_COMPARE(view->model()->rowCount(), 3);
        QTRY_COMPARE(_counting->inFlight, 1);
        const int polls = view->pollCount();
        view->hide();
        QTRY_VERIFY(view->pollCount() > polls);
        QCOMPARE(view->model()->rowCount(), 0);
        QVERIFY(view->state().trackerInfos.isEmpty());
    }

    // The row's texts and the detail's rows, for the connections above.
    void texts()
    {
        const QList<TrackerInfo> infos
            = json::fromJson<QList<TrackerInfo>>(json::parse(QString::fromUtf8(threeConnections)));
        QCOMPARE(trackerDesc(infos[0]), u"tcp://a.example/1.2.3.4:443"_s);
        QCOMPARE(trackerDesc(infos[2]), u"tcp://9.9.9.9:80"_s);
        QCOMPARE(trackerSourceText(infos[0]), u"curl · 1.5KB ↑ 2KB ↓"_s);
        QCOMPARE(trackerSourceText(infos[1]), u"0B ↑ 0B ↓"_s);
        QCOMPARE(trackerSourceText(infos[2]), u"DIRECT(501) · 10B ↑ 20B ↓"_s);

        const auto labels = [](const TrackerInfo& info) {
            QStringList out;
            for (const auto& [label, value] : TrackerInfoDetailView::rows(info))
                out << label + u'=' + value;
            return out;
        };
        QCOMPARE(labels(infos[1]),
            (QStringList { u"Creation time=2025-01-31 08:15:03"_s, u"Network type=udp"_s,
                u"Smart=DomainSuffix(example.org)"_s, u"Host=b.example.org"_s, u"Upload=0B"_s, u"Download=0B"_s }));
        TrackerInfo source = infos[0];
        source.metadata.sourcePort = u"5000"_s;
        QVERIFY(!labels(source).join(u' ').contains(u"Source"_s));
        source.metadata.sourceIP = u"10.0.0.2"_s;
        QVERIFY(labels(source).contains(u"Source=10.0.0.2:5000"_s));
        QVERIFY(labels(infos[2]).contains(u"Process=DIRECT(501)"_s));
        QVERIFY(labels(infos[2]).contains(u"Smart=Match"_s));
    }

    // The detail is one text: a selection runs from the first label across every row to the
    // chain chips, and copies as the labels, values and chain names in their order.
    void detailIsOneSelection()
    {
        const QList<TrackerInfo> infos
            = json::fromJson<QList<TrackerInfo>>(json::parse(QString::fromUtf8(threeConnections)));
        TrackerInfoDetailView detail(infos[1]);
        detail.resize(360, 600);
        detail.show();
        detail.setFocus();
        QTest::keySequence(&detail, QKeySequence::SelectAll);
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(&detail, QKeySequence::Copy);
        const QString copied = QGuiApplication::clipboard()->text();
        QStringList expected;
        for (const auto& [label, value] : TrackerInfoDetailView::rows(infos[1]))
            expected << label << value;
        expected << u"Proxy chains"_s << u"HK 01 Proxy"_s;
        QCOMPARE(copied.split(u'\n'), expected);
    }

    // Long values in a narrow sheet (a host name, a process path as a rule's payload, a remote
    // address) wrap after their separators or before a bracket, never inside a name; values of
    // short words (the date and time) wrap at their spaces only. They copy as they are.
    void detailValuesWrapBetweenNames()
    {
        TrackerInfo info = json::fromJson<QList<TrackerInfo>>(json::parse(QString::fromUtf8(threeConnections)))[0];
        info.metadata.host = u"static-assets.eu-west-3.cloudfront-edge.example-delivery.net"_s;
        info.rule = u"ProcessPath"_s;
        info.rulePayload = u"/Applications/Example Browser.app/Contents/Frameworks/Helpers/renderer"_s;
        info.metadata.remoteDestination = u"[2001:db8:85a3:8d3:1319:8a2e:370:7348]:443"_s;
        TrackerInfoDetailView detail(info);
        detail.resize(280, 900);
        detail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detail));

        const QString after = u"./\\-_:)]"_s;
        QStringList wrapped;
        for (const auto& [label, value] : TrackerInfoDetailView::rows(info)) {
            QTextBlock block = detail.document()->begin();
            while (block.isValid() && block.text().remove(QChar(0x200B)) != value)
                block = block.next();
            QVERIFY2(block.isValid(), qPrintable(value));
            const QString shown = block.text();
            const QTextLayout* layout = block.layout();
            QTRY_VERIFY(layout->lineCount() > 0);
            if (layout->lineCount() > 1)
                wrapped << label;
            const bool shortWords
                = std::ranges::all_of(value.split(u' '), [](const QString& w) { return w.size() <= 12; });
            for (int i = 1; i < layout->lineCount(); ++i) {
                const qsizetype start = layout->lineAt(i).textStart();
                qsizetype end = start - 1;
                while (end > 0 && shown.at(end) == QChar(0x200B))
                    --end;
                const bool sensible = shown.at(end).isSpace()
                    || (!shortWords
                        && (after.contains(shown.at(end)) || shown.at(start) == u'(' || shown.at(start) == u'['));
                QVERIFY2(sensible, qPrintable(label + u": "_s + shown.left(end + 1) + u" | "_s + shown.mid(end + 1)));
            }
        }
        // The fixture's long values do wrap, and so does the date.
        for (const QString& label : { u"Creation time"_s, u"Host"_s, u"Smart"_s, u"Remote destination"_s })
            QVERIFY2(wrapped.contains(label), qPrintable(wrapped.join(u", "_s)));

        detail.setFocus();
        QTest::keySequence(&detail, QKeySequence::SelectAll);
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(&detail, QKeySequence::Copy);
        QVERIFY(QGuiApplication::clipboard()->text().contains(info.metadata.host));
        QVERIFY(QGuiApplication::clipboard()->text().contains(info.rulePayload));
    }

    // A busy core, as the page polls it: replies of hundreds of kilobytes with log lines around
    // them in the same reads, and the readers keeping their memory from one reply to the next.
    // Every reply reads whole, every time.
    void aBusyCoresRepliesReadWhole()
    {
        startCore(R"({"churn": {"connections": 300, "replacedPerSecond": 50, "logLinesPerSecond": 2000}})");
        _core->startLog();
        holdLargeBlocks(true);
        for (int poll = 0; poll < 5; ++poll) {
            const QList<TrackerInfo> connections = awaitTask(_core->getConnections());
            QCOMPARE(connections.size(), 300);
            QVERIFY(!connections.first().id.isEmpty());
            QVERIFY(!connections.last().id.isEmpty());
        }
        holdLargeBlocks(false);
    }
};

KARVO_TEST_GUI_MAIN(TestConnectionsView)
#include "tst_connections_view.moc"
