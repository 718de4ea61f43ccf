#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "await_task.h"
#include "common/error.h"
#include "common/future_ext.h"
#include "common/task.h"
#include "controller/shell.h"
#include "l10n/app_localizations.h"
#include "recording_launcher.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "test_main.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/pages/kit/load_state.h"
#include "ui/pages/kit/notice_html_view.h"
#include "ui/pages/kit/open_plan_detail.h"
#include "ui/pages/kit/page_format.h"
#include "ui/pages/kit/page_loader.h"
#include "ui/pages/kit/refresh_action.h"
#include "ui/pages/profile/account_page_model.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"

using namespace karvo;
using namespace std::chrono_literals;
using karvo::test::RecordingLauncher;

namespace {

// A service answer that comes when the test says so.
QCoro::Task<QString> answerOf(Completer<QString> answer)
{
    co_return co_await answer.future();
}

// A 2×1 red PNG.
QByteArray pngBytes()
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestPageHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppLocalizations::load(Locale { QStringLiteral("en"), std::nullopt, std::nullopt });
        ApiService::resetCurrencySymbol();
    }

    void money_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("absolute");
        QTest::newRow("zero") << qint64(0) << u"¥0.00"_qs << u"¥0.00"_qs;
        QTest::newRow("cents") << qint64(1990) << u"¥19.90"_qs << u"¥19.90"_qs;
        QTest::newRow("one cent") << qint64(1) << u"¥0.01"_qs << u"¥0.01"_qs;
        QTest::newRow("negative") << qint64(-500) << u"¥-5.00"_qs << u"¥5.00"_qs;
        QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << u"¥-92233720368547758.08"_qs
                                << u"¥92233720368547758.08"_qs;
    }

    void money()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, money);
        QFETCH(QString, absolute);
        QCOMPARE(formatMoney(cents), money);
        QCOMPARE(formatPrice(cents), money);
        QCOMPARE(formatAbsMoney(cents), absolute);
        QCOMPARE(formatPrice(std::nullopt), u"Not available"_qs);
    }

    void times_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("withSeconds");
        QTest::addColumn<QString>("date");
        QTest::newRow("epoch") << qint64(0) << u"1970-01-01 00:00"_qs << u"1970-01-01 00:00:00"_qs << u"1970-01-01"_qs;
        QTest::newRow("ordinary") << qint64(1717200000) << u"2024-06-01 00:00"_qs << u"2024-06-01 00:00:00"_qs
                                  << u"2024-06-01"_qs;
        QTest::newRow("seconds kept") << qint64(1717200059) << u"2024-06-01 00:00"_qs << u"2024-06-01 00:00:59"_qs
                                      << u"2024-06-01"_qs;
        QTest::newRow("before the epoch")
            << qint64(-86400) << u"1969-12-31 00:00"_qs << u"1969-12-31 00:00:00"_qs << u"1969-12-31"_qs;
        QTest::newRow("far future") << std::numeric_limits<qint64>::max() << u"Time error"_qs << u"Time error"_qs
                                    << u"Time error"_qs;
        QTest::newRow("far past") << std::numeric_limits<qint64>::min() << u"Time error"_qs << u"Time error"_qs
                                  << u"Time error"_qs;
        QTest::newRow("milliseconds by mistake")
            << qint64(1717200000000000LL) << u"Time error"_qs << u"Time error"_qs << u"Time error"_qs;
    }

    void times()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, dateTime);
        QFETCH(QString, withSeconds);
        QFETCH(QString, date);
        QCOMPARE(formatDateTime(seconds), dateTime);
        QCOMPARE(formatDateTimeSeconds(seconds), withSeconds);
        QCOMPARE(formatDate(seconds), date);
    }

    void traffic_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("stepped");
        QTest::addColumn<QString>("gigabytes");
        QTest::newRow("0") << qint64(0) << u"0 B"_qs << u"0.00 GB"_qs;
        QTest::newRow("1023") << qint64(1023) << u"1023 B"_qs << u"0.00 GB"_qs;
        QTest::newRow("1024") << qint64(1024) << u"1.00 KB"_qs << u"0.00 GB"_qs;
        QTest::newRow("1536+512") << qint64(2048) << u"2.00 KB"_qs << u"0.00 GB"_qs;
        QTest::newRow("1048575") << qint64(1048575) << u"1024.00 KB"_qs << u"0.00 GB"_qs;
        QTest::newRow("1048576") << qint64(1048576) << u"1.00 MB"_qs << u"0.00 GB"_qs;
        QTest::newRow("1073741824") << qint64(1073741824) << u"1.00 GB"_qs << u"1.00 GB"_qs;
        QTest::newRow("2 TB") << qint64(2199023255552) << u"2048.00 GB"_qs << u"2048.00 GB"_qs;
        QTest::newRow("negative") << qint64(-5) << u"-5 B"_qs << u"-0.00 GB"_qs;
    }

    void traffic()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, stepped);
        QFETCH(QString, gigabytes);
        QCOMPARE(formatBytes(bytes), stepped);
        QCOMPARE(formatTrafficGb(bytes), gigabytes);
    }

    void planTraffic()
    {
        QCOMPARE(formatPlanTraffic(std::nullopt), u"Unlimited"_qs);
        QCOMPARE(formatPlanTraffic(0), u"Unlimited"_qs);
        QCOMPARE(formatPlanTraffic(100), u"100 GB"_qs);
    }

    void exceptionPrefix()
    {
        QCOMPARE(withoutExceptionPrefix(u"Exception: Exception: boom"_qs), u"boom"_qs);
        QCOMPARE(withoutExceptionPrefix(u"a Exception: b"_qs), u"a b"_qs);
        QCOMPARE(withoutExceptionPrefix(u"Exception:no blank"_qs), u"Exception:no blank"_qs);
    }

    void throttleWindow()
    {
        auto now = std::chrono::steady_clock::time_point(100s);
        setPageClockForTests([&now] { return now; });
        PressThrottle throttle(1500ms);
        QVERIFY(!throttle.remaining());
        QVERIFY(throttle.tryAccept());
        now += 400ms;
        QCOMPARE(throttle.remaining(), std::optional(1100ms));
        QVERIFY(!throttle.tryAccept()); // a refused press does not move the window
        now += 1099ms;
        QVERIFY(!throttle.tryAccept());
        now += 1ms;
        QVERIFY(throttle.tryAccept());
        setPageClockForTests({});
    }

    void generations()
    {
        LoadGeneration loads;
        const int first = loads.next();
        const int second = loads.next();
        QVERIFY(!loads.isCurrent(first));
        QVERIFY(loads.isCurrent(second));
    }

    void loadStateOrder_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<LoadState>("state");
        QTest::newRow("loading beats all") << true << true << true << LoadState::loading;
        QTest::newRow("error beats empty") << false << true << true << LoadState::error;
        QTest::newRow("error beats data") << false << true << false << LoadState::error;
        QTest::newRow("empty") << false << false << true << LoadState::empty;
        QTest::newRow("data") << false << false << false << LoadState::data;
    }

    void loadStateOrder()
    {
        QFETCH(bool, loading);
        QFETCH(bool, failed);
        QFETCH(bool, empty);
        QFETCH(LoadState, state);
        const std::optional<QString> error = failed ? std::optional(u"boom"_qs) : std::nullopt;
        QCOMPARE(loadStateOf(loading, error, empty), state);
        LoadStateView view(new QLabel(u"data"_qs));
        view.select(loading, error, empty);
        QCOMPARE(view.state(), state);
        QCOMPARE(view.errorText(), state == LoadState::error ? u"boom"_qs : QString());
    }

    // Two loads overlap: the newer answer shows; the older one, arriving late, is dropped and
    // changes nothing, not even the state.
    void loaderKeepsTheNewestLoad()
    {
        LoadStateView view(new QLabel(u"data"_qs));
        PageLoader loader(nullptr);
        QStringList shown;
        loader.bind(&view, [&shown] { return shown.isEmpty(); });
        QCOMPARE(view.state(), LoadState::loading);
        Completer<QString> older;
        Completer<QString> newer;
        auto first = loader.load(answerOf(older), [&shown](QString answer) { shown << answer; });
        auto second = loader.load(answerOf(newer), [&shown](QString answer) { shown << answer; });
        newer.complete(u"new"_qs);
        QVERIFY(test::awaitTask(std::move(second), 5000));
        QCOMPARE(view.state(), LoadState::data);
        older.completeError(std::make_exception_ptr(KarvoError(u"late"_qs)));
        QVERIFY(!test::awaitTask(std::move(first), 5000));
        QCOMPARE(shown, QStringList { u"new"_qs });
        QCOMPARE(view.state(), LoadState::data);
        QVERIFY(!loader.error());
    }

    // A service failure shows the page's text for it; the next load clears it while it runs,
    // and an empty answer shows the empty face.
    void loaderShowsTheFailureUntilTheNextLoad()
    {
        LoadStateView view(new QLabel(u"data"_qs));
        PageLoader loader(nullptr);
        loader.setFailureText([](const QString& message) { return u"Failed: "_qs + withoutExceptionPrefix(message); });
        QString data;
        loader.bind(&view, [&data] { return data.isEmpty(); });
        Completer<QString> failing;
        auto failed = loader.load(answerOf(failing), [&data](QString answer) { data = answer; });
        failing.completeError(std::make_exception_ptr(KarvoError(u"Exception: refused"_qs)));
        QVERIFY(!test::awaitTask(std::move(failed), 5000));
        QCOMPARE(view.state(), LoadState::error);
        QCOMPARE(view.errorText(), u"Failed: refused"_qs);

        Completer<QString> empty;
        auto again = loader.load(answerOf(empty), [&data](QString answer) { data = answer; });
        QCOMPARE(view.state(), LoadState::loading);
        QVERIFY(!loader.error());
        empty.complete(QString());
        QVERIFY(test::awaitTask(std::move(again), 5000));
        QCOMPARE(view.state(), LoadState::empty);
    }

    // With quiet reloads only the first load shows the loading face, and its answer or its
    // failure ends the loading state for good: a later load keeps the data (or the empty face)
    // on screen while it runs, even right after a failure, whose view goes at once. Only
    // showLoading brings the spinner back.
    void quietReloadsKeepTheData()
    {
        LoadStateView view(new QLabel(u"data"_qs));
        PageLoader loader(nullptr);
        loader.setQuietReloads(true);
        QString data;
        loader.bind(&view, [&data] { return data.isEmpty(); });
        const auto store = [&data](QString answer) { data = answer; };
        Completer<QString> first;
        auto loaded = loader.load(answerOf(first), store);
        QCOMPARE(view.state(), LoadState::loading);
        QVERIFY(!loader.isReloading());
        first.complete(u"one"_qs);
        QVERIFY(test::awaitTask(std::move(loaded), 5000));

        Completer<QString> second;
        auto reloaded = loader.load(answerOf(second), store);
        QCOMPARE(view.state(), LoadState::data);
        QVERIFY(loader.isReloading());
        QVERIFY(!loader.isLoading());
        second.completeError(std::make_exception_ptr(KarvoError(u"down"_qs)));
        QVERIFY(!test::awaitTask(std::move(reloaded), 5000));
        QVERIFY(!loader.isReloading());
        QCOMPARE(view.state(), LoadState::error);

        Completer<QString> third;
        auto retried = loader.load(answerOf(third), store);
        QCOMPARE(view.state(), LoadState::data);
        QVERIFY(!loader.error());
        QVERIFY(loader.isReloading());
        QVERIFY(!loader.isLoading());
        third.complete(u"three"_qs);
        QVERIFY(test::awaitTask(std::move(retried), 5000));
        QCOMPARE(view.state(), LoadState::data);
        QCOMPARE(data, u"three"_qs);

        loader.showLoading();
        QCOMPARE(view.state(), LoadState::loading);
        Completer<QString> fourth;
        auto restarted = loader.load(answerOf(fourth), store);
        QVERIFY(!loader.isReloading());
        fourth.complete(u"four"_qs);
        QVERIFY(test::awaitTask(std::move(restarted), 5000));
        QCOMPARE(view.state(), LoadState::data);
    }

    // A first load that failed leaves nothing to show: the quiet reload shows the empty face
    // while it runs, not the spinner.
    void quietReloadAfterAFailedFirstLoad()
    {
        LoadStateView view(new QLabel(u"data"_qs));
        PageLoader loader(nullptr);
        loader.setQuietReloads(true);
        loader.bind(&view, [] { return true; });
        Completer<QString> first;
        auto failed = loader.load(answerOf(first), [](QString) {});
        first.completeError(std::make_exception_ptr(KarvoError(u"down"_qs)));
        QVERIFY(!test::awaitTask(std::move(failed), 5000));
        QCOMPARE(view.state(), LoadState::error);
        Completer<QString> second;
        auto again = loader.load(answerOf(second), [](QString) {});
        QCOMPARE(view.state(), LoadState::empty);
        QVERIFY(loader.isReloading());
        second.complete(QString());
        QVERIFY(test::awaitTask(std::move(again), 5000));
        QVERIFY(!loader.isReloading());
    }

    // One refresh at a time: a press while one runs or holds does not reload again.
    void loaderRefreshesOneAtATime()
    {
        PageLoader loader(nullptr);
        QSignalSpy refreshing(&loader, &PageLoader::refreshingChanged);
        int reloads = 0;
        Completer<void> reloaded;
        const auto reload = [&reloads, &reloaded]() -> QCoro::Task<> {
            ++reloads;
            co_await reloaded.future();
        };
        auto first = loader.refresh(reload, 0ms);
        QVERIFY(loader.isRefreshing());
        test::awaitTask(loader.refresh(reload, 0ms), 5000);
        QCOMPARE(reloads, 1);
        reloaded.complete();
        test::awaitTask(std::move(first), 5000);
        QVERIFY(!loader.isRefreshing());
        QCOMPARE(refreshing.size(), 2);

        // A reload that throws ends the refresh too, and the next press reloads again.
        const auto failing = []() -> QCoro::Task<> {
            throw KarvoError(u"gone"_qs);
            co_return;
        };
        QVERIFY_THROWS_EXCEPTION(KarvoError, test::awaitTask(loader.refresh(failing, 0ms), 5000));
        QVERIFY(!loader.isRefreshing());
        QCOMPARE(refreshing.size(), 4);
        reloaded = Completer<void>();
        reloaded.complete();
        test::awaitTask(loader.refresh(reload, 0ms), 5000);
        QCOMPARE(reloads, 2);
    }

    // The app bar's refresh action: a press reaches the page, and while the loader's refresh
    // holds the action the spinner stands in for the disabled button, whoever started it.
    void refreshActionFollowsTheLoader()
    {
        QWidget window;
        auto* loader = new PageLoader(&window);
        Completer<void> reloaded;
        int presses = 0;
        auto* action = new RefreshAction(
            loader,
            [loader, &reloaded, &presses] {
                ++presses;
                runDetached(loader->refresh([&reloaded]() -> QCoro::Task<> { co_await reloaded.future(); }, 0ms),
                    u"refresh"_qs);
            },
            &window);
        window.show();
        auto* spinner = action->findChild<CircularProgressIndicator*>();
        QVERIFY(spinner);
        IconButton* button = action->button();
        QCOMPARE(button->toolTip(), u"Refresh"_qs);
        QVERIFY(button->isVisible() && button->isEnabled() && !spinner->isVisible());

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(presses, 1);
        QVERIFY(!button->isVisible() && !button->isEnabled() && spinner->isVisible());
        reloaded.complete();
        QTRY_VERIFY(button->isVisible());
        QVERIFY(button->isEnabled() && !spinner->isVisible());

        Completer<void> elsewhere;
        auto refresh = loader->refresh([&elsewhere]() -> QCoro::Task<> { co_await elsewhere.future(); }, 0ms);
        QVERIFY(!button->isVisible() && spinner->isVisible());
        elsewhere.complete();
        test::awaitTask(std::move(refresh), 5000);
        QVERIFY(button->isVisible() && !spinner->isVisible());
        QCOMPARE(presses, 1);
    }

    // The faces of a refresh the action runs itself: busy from the press until the refresh
    // ends, also when it fails; the spinner, the disabled button, or no feedback at all.
    void refreshActionFaces_data()
    {
        QTest::addColumn<RefreshAction::BusyFace>("face");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("spinnerWhileBusy");
        QTest::addColumn<bool>("enabledWhileBusy");
        QTest::newRow("spinner") << RefreshAction::BusyFace::spinner << false << true << false;
        QTest::newRow("spinner, failing refresh") << RefreshAction::BusyFace::spinner << true << true << false;
        QTest::newRow("disabled") << RefreshAction::BusyFace::disabled << false << false << false;
        QTest::newRow("disabled, failing refresh") << RefreshAction::BusyFace::disabled << true << false << false;
        QTest::newRow("none") << RefreshAction::BusyFace::none << false << false << true;
    }
    void refreshActionFaces()
    {
        QFETCH(RefreshAction::BusyFace, face);
        QFETCH(bool, fails);
        QFETCH(bool, spinnerWhileBusy);
        QFETCH(bool, enabledWhileBusy);
        QWidget window;
        QList<Completer<void>> runs;
        auto* action = new RefreshAction(
            [&runs, fails]() -> QCoro::Task<> {
                runs.append(Completer<void>());
                co_await runs.last().future();
                if (fails)
                    throw KarvoError(u"down"_qs);
            },
            nullptr, &window);
        action->setBusyFace(face);
        window.show();
        auto* spinner = action->findChild<CircularProgressIndicator*>();
        IconButton* button = action->button();
        QVERIFY(button->isVisible() && button->isEnabled() && !spinner->isVisible());

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs.size(), 1);
        QCOMPARE(spinner->isVisible(), spinnerWhileBusy);
        QCOMPARE(button->isVisible(), !spinnerWhileBusy);
        QCOMPARE(button->isEnabled(), enabledWhileBusy);
        // Without feedback a second press runs a second refresh.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs.size(), enabledWhileBusy ? 2 : 1);
        for (Completer<void>& run : runs)
            run.complete();
        QTRY_VERIFY(button->isVisible() && button->isEnabled());
        QVERIFY(!spinner->isVisible());
    }

    // Busy while either of two loaders loads, or until the page says so; a throttle from the
    // press refuses presses within its window, one from success only after a success.
    void refreshActionBusyAndThrottle()
    {
        auto now = std::chrono::steady_clock::time_point(1000s);
        setPageClockForTests([&now] { return now; });
        const auto clockBack = qScopeGuard([] { setPageClockForTests({}); });
        QWidget window;
        auto* first = new PageLoader(&window);
        auto* second = new PageLoader(&window);
        bool ready = false;
        int presses = 0;
        auto* action = new RefreshAction(
            first, [&presses] { ++presses; }, &window);
        action->setBusyFace(RefreshAction::BusyFace::disabled);
        action->setFollowsLoading(true);
        action->followLoading(second);
        action->setBusyWhile([&ready] { return !ready; });
        window.show();
        IconButton* button = action->button();
        QVERIFY(!button->isEnabled() && button->isVisible());
        first->loaded();
        second->loaded();
        QVERIFY(!button->isEnabled());
        ready = true;
        action->sync();
        QVERIFY(button->isEnabled());
        second->showLoading();
        QVERIFY(!button->isEnabled());
        second->loaded();
        QVERIFY(button->isEnabled());

        QList<std::chrono::milliseconds> refused;
        action->setThrottle(1000ms, RefreshAction::ThrottleFrom::press, [&refused](auto since) { refused << since; });
        test::awaitTask(action->trigger(), 5000);
        now += 999ms;
        test::awaitTask(action->trigger(), 5000);
        QCOMPARE(presses, 1);
        QCOMPARE(refused, (QList<std::chrono::milliseconds> { 999ms }));
        now += 1ms;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(presses, 2);

        refused.clear();
        action->setThrottle(1500ms, RefreshAction::ThrottleFrom::success, [&refused](auto since) { refused << since; });
        test::awaitTask(action->trigger(), 5000);
        test::awaitTask(action->trigger(), 5000);
        QCOMPARE(presses, 4);
        action->succeeded();
        now += 500ms;
        test::awaitTask(action->trigger(), 5000);
        QCOMPARE(presses, 4);
        QCOMPARE(refused, (QList<std::chrono::milliseconds> { 500ms }));
    }

    // A second load joined by its failures: the face shows as soon as the first loader's load
    // ends, whether or not the joined one has answered; a failure of either shows (the one that
    // came last); an action that borrows the face shows the spinner
    // while it runs.
    void joinedFailuresShowOnOneFace()
    {
        LoadStateView view(new QLabel(u"data"_qs));
        PageLoader first(nullptr);
        PageLoader second(nullptr);
        second.setFailureText([](const QString& message) { return u"second: "_qs + message; });
        QWidget page;
        ActionRunner action(&page);
        first.joinFailures(&second);
        first.borrowLoadingFace(&action);
        first.bind(&view, [] { return false; });
        Completer<QString> a;
        Completer<QString> b;
        auto loadA = first.load(answerOf(a), [](QString) {});
        auto loadB = second.load(answerOf(b), [](QString) {});
        a.complete(u"a"_qs);
        QVERIFY(test::awaitTask(std::move(loadA), 5000));
        QCOMPARE(view.state(), LoadState::data); // the second still loads
        QVERIFY(!first.isShownLoading());
        b.completeError(std::make_exception_ptr(KarvoError(u"down"_qs)));
        QVERIFY(!test::awaitTask(std::move(loadB), 5000));
        QCOMPARE(view.state(), LoadState::error);
        QCOMPARE(first.shownError(), std::optional(u"second: down"_qs));

        Completer<QString> failing;
        auto failed = first.load(answerOf(failing), [](QString) {});
        failing.completeError(std::make_exception_ptr(KarvoError(u"first down"_qs)));
        QVERIFY(!test::awaitTask(std::move(failed), 5000));
        QCOMPARE(first.shownError(), std::optional(u"first down"_qs));

        Completer<QString> retriedA;
        Completer<QString> retriedB;
        auto againA = first.load(answerOf(retriedA), [](QString) {});
        auto againB = second.load(answerOf(retriedB), [](QString) {});
        QCOMPARE(view.state(), LoadState::loading);
        retriedA.complete(u"a"_qs);
        QVERIFY(test::awaitTask(std::move(againA), 5000));
        QCOMPARE(view.state(), LoadState::data);
        retriedB.complete(u"b"_qs);
        QVERIFY(test::awaitTask(std::move(againB), 5000));
        QCOMPARE(view.state(), LoadState::data);

        Completer<QString> submit;
        auto submitted = action.run(answerOf(submit), ActionFailure::message());
        QCOMPARE(view.state(), LoadState::loading);
        QVERIFY(first.isShownLoading());
        submit.complete(u"ok"_qs);
        QCOMPARE(test::awaitTask(std::move(submitted), 5000), std::optional(u"ok"_qs));
        QCOMPARE(view.state(), LoadState::data);
    }

    // A failed action says why in the page's window, worded by the page; a silent one says
    // nothing; either way the runner is busy exactly while the call runs.
    void actionFailureText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("prefixed") << 0 << u"Exception: refused"_qs << u"Payment failed: refused"_qs;
        QTest::newRow("message") << 1 << u"Exception: refused"_qs << u"Exception: refused"_qs;
        QTest::newRow("silent") << 2 << u"refused"_qs << QString();
        QTest::newRow("empty message") << 1 << QString() << QString();
    }

    void actionFailureText()
    {
        QFETCH(int, kind);
        QFETCH(QString, error);
        QFETCH(QString, shown);
        QWidget window;
        window.resize(400, 300);
        auto* page = new QWidget(&window);
        ActionRunner action(page);
        QSignalSpy busy(&action, &ActionRunner::busyChanged);
        const ActionFailure failure = kind == 0 ? ActionFailure::prefixed([] { return l10n().paymentFailed(); })
            : kind == 1                         ? ActionFailure::message()
                                                : ActionFailure::silent();
        Completer<QString> answer;
        auto run = action.run(answerOf(answer), failure);
        QVERIFY(action.isBusy());
        answer.completeError(std::make_exception_ptr(KarvoError(error)));
        QCOMPARE(test::awaitTask(std::move(run), 5000), std::nullopt);
        QVERIFY(!action.isBusy());
        QCOMPARE(busy.size(), 2);
        QCOMPARE(currentSnackBarText(page), shown);
        clearSnackBars(page);
    }

    // Overlapping calls keep the runner busy until the last ends, and the colour and the
    // duration of the page's failure wording reach the snack bar.
    void actionBusyUntilTheLastCallEnds()
    {
        QWidget window;
        auto* page = new QWidget(&window);
        ActionRunner action(page);
        QSignalSpy busy(&action, &ActionRunner::busyChanged);
        Completer<void> first;
        Completer<void> second;
        const auto wait = [](Completer<void> c) -> QCoro::Task<> { co_await c.future(); };
        auto one = action.run(wait(first), ActionFailure::message());
        auto two = action.run(wait(second),
            ActionFailure::worded([](const QString& m) { return u"no: "_qs + m; }).on(snackBarColors::red700));
        first.complete();
        QVERIFY(test::awaitTask(std::move(one), 5000));
        QVERIFY(action.isBusy());
        second.completeError(std::make_exception_ptr(KarvoError(u"late"_qs)));
        QVERIFY(!test::awaitTask(std::move(two), 5000));
        QVERIFY(!action.isBusy());
        QCOMPARE(busy.size(), 2);
        QCOMPARE(currentSnackBarText(page), u"no: late"_qs);
        QCOMPARE(currentSnackBarBackground(page), std::optional<QColor>(snackBarColors::red700));
        clearSnackBars(page);
    }

    // A hold keeps the runner busy without a call (an action that asks the user first), along
    // with the calls it overlaps; it ends once, released or dropped, and never after its runner
    // has gone.
    void actionHoldCountsAsBusy()
    {
        QWidget page;
        ActionRunner action(&page);
        QSignalSpy busy(&action, &ActionRunner::busyChanged);
        ActionRunner::Hold asking = action.hold();
        QVERIFY(action.isBusy());
        Completer<QString> answer;
        auto run = action.run(answerOf(answer), ActionFailure::message());
        answer.complete(u"ok"_qs);
        QCOMPARE(test::awaitTask(std::move(run), 5000), std::optional(u"ok"_qs));
        QVERIFY(action.isBusy());
        ActionRunner::Hold moved = std::move(asking);
        asking.release();
        QVERIFY(action.isBusy());
        moved.release();
        QVERIFY(!action.isBusy());
        moved.release();
        QCOMPARE(busy.size(), 2);
        {
            const ActionRunner::Hold dropped = action.hold();
            QVERIFY(action.isBusy());
        }
        QVERIFY(!action.isBusy());
        QCOMPARE(busy.size(), 4);

        auto* gone = new ActionRunner(&page);
        ActionRunner::Hold outlived = gone->hold();
        delete gone;
        outlived.release();
    }

    // A page may read what the call threw (a service error by its kind) before wording it.
    void actionFailureReadsWhatWasThrown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("time-out") << int(ServiceError::Kind::timeout) << u"Exception: TimeoutException"_qs
                                  << u"Failed to get plan info: Network connection timeout, please check your "
                                     u"network and try again"_qs;
        QTest::newRow("signed out") << int(ServiceError::Kind::notLoggedIn) << u"x"_qs
                                    << u"Failed to get plan info: Login status has expired, please log in again"_qs;
        QTest::newRow("server") << int(ServiceError::Kind::server) << u"Exception: 已下架"_qs
                                << u"Failed to get plan info: 已下架"_qs;
        QTest::newRow("not a service error") << -1 << u"Exception: gone"_qs << u"Failed to get plan info: gone"_qs;
    }

    void actionFailureReadsWhatWasThrown()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QWidget window;
        auto* page = new QWidget(&window);
        ActionRunner action(page);
        ActionFailure failure = ActionFailure::prefixed([] { return l10n().gettingPlanInfoFailed(); });
        failure.reason = [](const std::exception_ptr& error) { return planDetailErrorText(error); };
        Completer<QString> answer;
        auto run = action.run(answerOf(answer), failure);
        answer.completeError(kind < 0 ? std::make_exception_ptr(KarvoError(message))
                                      : std::make_exception_ptr(ServiceError(message, ServiceError::Kind(kind))));
        QCOMPARE(test::awaitTask(std::move(run), 5000), std::nullopt);
        QCOMPARE(currentSnackBarText(page), shown);
        clearSnackBars(page);
    }

    // An answer for a page that has gone is dropped: no snack bar, no answer, nothing touched.
    void actionDropsTheAnswerOfAGonePage()
    {
        QWidget window;
        auto* page = new QWidget(&window);
        auto* action = new ActionRunner(page);
        Completer<QString> answer;
        auto run = action->run(answerOf(answer), ActionFailure::message());
        delete page;
        answer.completeError(std::make_exception_ptr(KarvoError(u"too late"_qs)));
        QCOMPARE(test::awaitTask(std::move(run), 5000), std::nullopt);
        QVERIFY(currentSnackBarText(&window).isEmpty());

        page = new QWidget(&window);
        action = new ActionRunner(page);
        Completer<QString> success;
        auto done = action->run(answerOf(success), ActionFailure::message());
        delete page;
        success.complete(u"fine"_qs);
        QCOMPARE(test::awaitTask(std::move(done), 5000), std::nullopt);
    }

    void retryRunsTheAction()
    {
        LoadStateView view(new QLabel(u"data"_qs));
        int retries = 0;
        view.setOnRetry([&retries] { ++retries; });
        view.resize(400, 300);
        view.showError(u"failed"_qs);
        view.QWidget::show();
        QCOMPARE(view.retryButton()->text(), u"Retry"_qs);
        // The failure is titled above its own text.
        auto* title = view.findChild<QLabel*>(u"errorTitle"_qs);
        QVERIFY(title && title->isVisible());
        QCOMPARE(title->text(), u"Loading failed"_qs);
        QTest::mouseClick(view.retryButton(), Qt::LeftButton);
        QCOMPARE(retries, 1);
    }

    void busyButtonHidesItsLabel()
    {
        int presses = 0;
        BusyButton button(u"Buy"_qs, u"filled"_qs, [&presses] { ++presses; });
        button.show();
        button.setBusy(true);
        QVERIFY(!button.isEnabled());
        QVERIFY(button.text().isEmpty());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(presses, 0);
        button.setBusy(false);
        QCOMPARE(button.text(), u"Buy"_qs);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(presses, 1);
    }

    void networkImages()
    {
        NetworkImageLoader loader;
        QList<QUrl> fetched;
        loader.setFetcherForTests([&fetched](QUrl url, NetworkImageLoader::Progress) -> QCoro::Task<QByteArray> {
            fetched.append(url);
            if (url.path() == u"/broken.png")
                throw KarvoError(u"404"_qs);
            if (url.path() == u"/garbage.png")
                co_return QByteArray("not a picture");
            co_return pngBytes();
        });
        const QUrl good(u"https://img.example/a.png"_qs);
        auto image = test::awaitTask(loader.load(good));
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(2, 1));
        QCOMPARE(loader.status(good), NetworkImageLoader::Status::loaded);
        QVERIFY(test::awaitTask(loader.load(good))); // from the cache
        QCOMPARE(fetched.size(), 1);

        QVERIFY(!test::awaitTask(loader.load(QUrl(u"https://img.example/broken.png"_qs))));
        QVERIFY(!test::awaitTask(loader.load(QUrl(u"https://img.example/garbage.png"_qs))));
        QCOMPARE(loader.status(QUrl(u"https://img.example/broken.png"_qs)), NetworkImageLoader::Status::failed);
        // Only web addresses are fetched.
        QVERIFY(!test::awaitTask(loader.load(QUrl(u"file:///etc/hosts"_qs))));
        QCOMPARE(fetched.size(), 3);
    }

    void svgIsDrawn()
    {
        const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20">)"
                               R"(<rect width="10" height="20" fill="blue"/></svg>)";
        const auto image = NetworkImageLoader::decode(svg, 64);
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(32, 64));
        // A wide banner is drawn at its size times the screen's pixel ratio (1 here): no more
        // pixels than a screen shows.
        QCOMPARE(qGuiApp->devicePixelRatio(), 1.0);
        const QByteArray banner = R"(<svg xmlns="http://www.w3.org/2000/svg" width="640" height="240">)"
                                  R"(<rect width="640" height="240" fill="blue"/></svg>)";
        QCOMPARE(NetworkImageLoader::decode(banner)->size(), QSize(640, 240));
    }

    // A plan description: HTML read with the plan table (text in on-surface-variant at the
    // card's size, bold and links in primary, line height 1.2 on every block).
    void planDescriptionGetsItsStyleTable_data()
    {
        QTest::addColumn<double>("size");
        QTest::newRow("wide") << 14.0;
        QTest::newRow("narrow") << 13.0;
    }
    void planDescriptionGetsItsStyleTable()
    {
        QFETCH(double, size);
        NoticeHtmlView view(planHtmlStyle(size));
        view.resize(300, 200);
        view.setBody({ u"<p>Plain <strong>bold</strong> and <a href=\"https://example.com\">a link</a></p>"
                       u"<ul><li>one</li><li>two</li></ul>"_qs,
            false });
        const ColorScheme& scheme = colorScheme();
        const QString sheet = view.noticeDocument()->htmlStyleSheet();
        QVERIFY(sheet.contains(ColorExtension::hex(scheme.onSurfaceVariant)));
        QVERIFY(sheet.contains(u"font-size: %1px"_qs.arg(QString::number(size * theme().textScale(), 'f', 1))));
        QCOMPARE(view.noticeDocument()->defaultFont().pixelSize(), qRound(size * theme().textScale()));
        bool sawBold = false, sawLink = false, sawPlain = false;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            QCOMPARE(block.blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
            QCOMPARE(block.blockFormat().lineHeight(), std::round(1.2 * qRound(size * theme().textScale())));
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                const QString text = it.fragment().text();
                if (text == u"bold"_qs) {
                    sawBold = true;
                    QCOMPARE(format.foreground().color(), scheme.primary);
                } else if (text == u"a link"_qs) {
                    sawLink = true;
                    QVERIFY(format.fontUnderline());
                    QCOMPARE(format.foreground().color(), scheme.primary);
                } else if (text.startsWith(u"Plain"_qs)) {
                    sawPlain = true;
                    // Uncoloured text is drawn in the view's text colour.
                    const QColor drawn = format.hasProperty(QTextFormat::ForegroundBrush)
                        ? format.foreground().color()
                        : view.palette().color(QPalette::Text);
                    QCOMPARE(drawn, scheme.onSurfaceVariant);
                }
            }
        }
        QVERIFY(sawBold && sawLink && sawPlain);
        QCOMPARE(view.document()->blockCount(), 3);
        QCOMPARE(view.toPlainText().trimmed().left(8), u"Plain bo"_qs);
    }

    void planDescriptionFitsItsContentHeight()
    {
        NoticeHtmlView view(planHtmlStyle(14));
        view.setFitContentHeight(true);
        view.resize(200, 10);
        view.setBody({ u"<p>one</p>"_qs, false });
        const int oneLine = view.height();
        QVERIFY(oneLine > 0);
        view.setBody({ u"<p>one</p><p>two</p><p>three</p><p>four</p>"_qs, false });
        QVERIFY(view.height() > oneLine * 2);
        QCOMPARE(view.sizeHint().height(), view.height());
    }

    // A picture the plan table cannot show yet (or ever) leaves Qt's small mark, not the
    // notices' placeholder or failure box; the notices still get theirs.
    void planDescriptionHasNoPictureBoxes()
    {
        const QUrl local(u"file:///etc/passwd"_qs);
        const QString html = u"<p><img src=\"file:///etc/passwd\" alt=\"x\"></p>"_qs;
        NoticeHtmlView plan(planHtmlStyle(14));
        plan.setBody({ html, false });
        QVERIFY(plan.images().contains(local));
        QVERIFY(plan.document()->resource(QTextDocument::ImageResource, local).value<QImage>().isNull());
        NoticeHtmlView notice;
        notice.setBody({ html, false });
        QVERIFY(!notice.document()->resource(QTextDocument::ImageResource, local).value<QImage>().isNull());
    }

    void planDescriptionLinksGoThroughTheAllowList()
    {
        auto launcher = std::make_shared<RecordingLauncher>();
        shell().setUrlLauncher(launcher);
        NoticeHtmlView view(planHtmlStyle(14));
        QSignalSpy opened(&view, &NoticeHtmlView::linkPressed);
        Q_EMIT view.anchorClicked(QUrl(u"https://example.com/x"_qs));
        Q_EMIT view.anchorClicked(QUrl(u"javascript:alert(1)"_qs));
        Q_EMIT view.anchorClicked(QUrl(u"file:///etc/passwd"_qs));
        QCOMPARE(launcher->launched, QList<QUrl> { QUrl(u"https://example.com/x"_qs) });
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened.at(0).at(1).toBool(), true);
        QCOMPARE(opened.at(1).at(1).toBool(), false);
        QCOMPARE(opened.at(2).at(1).toBool(), false);
    }

    void paymentPulseFiresEveryTime()
    {
        AccountState& notifier = accountState();
        const bool start = notifier.paymentSuccess();
        QSignalSpy pulses(&notifier, &AccountState::paymentSucceeded);
        notifier.notifyPaymentSuccess();
        QCOMPARE(notifier.paymentSuccess(), !start);
        notifier.notifyPaymentSuccess();
        QCOMPARE(notifier.paymentSuccess(), start);
        QCOMPARE(pulses.size(), 2);
    }
};

KARVO_TEST_GUI_MAIN(TestPageHelpers)
#include "tst_page_helpers.moc"
