// The dashboard page: the sheet's drag rules, the speed and width rules and the popup's choice
// as tables, then the page itself against the controller's state: its layers, the collapsed
// state kept for the run, the restart confirmation and the notice popup once per run.

#include <QSignalSpy>
#include <QTest>

#include "await_task.h"
#include "controller/delay_tester.h"
#include "controller/subscription_profiles.h"
#include "controller_rig.h"
#include "l10n/app_localizations.h"
#include "memory_secret_store.h"
#include "paint_count.h"
#include "platform/preferences.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "test_main.h"
#include "ui/views/dashboard/dashboard_overlay.h"
#include "ui/views/dashboard/dashboard_sheet.h"
#include "ui/views/dashboard/dashboard_view.h"
#include "ui/views/dashboard/map/map_tile_provider.h"
#include "ui/views/dashboard/map/tile_map_background.h"
#include "ui/views/dashboard/quick_connect.h"
#include "ui/views/dashboard/quick_option_cards.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/grid.h"
#include "ui/widgets/progress.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::awaitTask;

Q_DECLARE_METATYPE(QList<double>)

namespace {

Notice notice(const char* title, json::Json show, json::Json tags)
{
    json::Json n = { { "title", title }, { "content", std::string("body of ") + title } };
    if (!show.is_discarded())
        n["show"] = show;
    if (!tags.is_discarded())
        n["tags"] = tags;
    return Notice::fromJson(n);
}

using karvo::test::PaintCount;

const json::Json absent = json::Json(json::Json::value_t::discarded);
const json::Json popupTag = json::Json::array({ "RozeVidad" });

} // namespace

class TestDashboardView : public QObject
{
    Q_OBJECT

private:
    ControllerRig _rig;
    QTemporaryDir _home;
    std::unique_ptr<Preferences> _preferences;
    std::unique_ptr<ApiService> _api;
    std::unique_ptr<DelayTester> _tester;
    std::unique_ptr<SubscriptionProfiles> _profiles;

    // What the popup sequence met.
    RemoteConfig _config;
    bool _configFails = false;
    int _configFetches = 0;
    bool _noticesFail = false;
    QList<Notice> _notices;
    int _noticeFetches = 0;
    QList<PopupNotice> _shown;
    std::chrono::milliseconds _showDelay { 0 };

    DashboardView::Services services()
    {
        DashboardView::Services s;
        s.ref = _rig.container.get();
        s.controller = _rig.controller.get();
        s.tester = _tester.get();
        s.profiles = _profiles.get();
        s.api = _api.get();
        s.fetchConfig = [this]() -> QCoro::Task<RemoteConfig> {
            ++_configFetches;
            if (_configFails)
                throw KarvoError(u"所有配置源都失败"_s);
            co_return _config;
        };
        s.fetchNotices = [this]() -> QCoro::Task<QList<Notice>> {
            ++_noticeFetches;
            if (_noticesFail)
                throw KarvoError(u"offline"_s);
            co_return _notices;
        };
        s.showNotice = [this](QWidget*, const PopupNotice& shown) { _shown << shown; };
        s.noticeDelay = std::chrono::milliseconds(0);
        s.noticeShowDelay = _showDelay;
        s.campusCard = [] {
            auto* card = new QWidget;
            card->setObjectName(u"campusStandIn"_s);
            card->setFixedHeight(60);
            return card;
        };
        return s;
    }

    // A page built, shown at a size, the popup sequence left to run.
    std::unique_ptr<DashboardView> page(QSize size = { 1000, 700 })
    {
        auto view = std::make_unique<DashboardView>(services());
        view->resize(size);
        view->show();
        return view;
    }

    // Lets the popup sequence (two zero waits and two fetches) run out.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QTest::qWait(1);
    }

    static void drag(DashboardView& view, int dy)
    {
        SheetHandle* handle = view.sheet()->handle();
        const QPoint start = handle->rect().center();
        // The sheet follows the drag, so the hand's path is fixed on the screen, not in the handle.
        const QPoint screenStart = handle->mapToGlobal(start);
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step) {
            const QPoint screen = screenStart + QPoint(0, dy * step / 4);
            QMouseEvent move(
                QEvent::MouseMove, handle->mapFromGlobal(screen), screen, Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(handle, &move);
        }
        const QPoint end = screenStart + QPoint(0, dy);
        QMouseEvent release(
            QEvent::MouseButtonRelease, handle->mapFromGlobal(end), end, Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(handle, &release);
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        AnimationController::setTimeDilation(0);
    }

    void init()
    {
        _rig.build();
        _rig.attach({});
        _preferences = std::make_unique<Preferences>(
            _home.filePath(u"prefs.json"_s), std::make_shared<karvo::test::MemorySecretStore>());
        _api = std::make_unique<ApiService>(*_preferences);
        _tester = std::make_unique<DelayTester>(*_rig.controller, [](QString url, QString name) -> QCoro::Task<Delay> {
            co_return Delay { name, url, 80 };
        });
        _profiles = std::make_unique<SubscriptionProfiles>(*_rig.controller, *_api);
        accountState().clear();
        SubscribeInfo info;
        info.plan.id = 2;
        info.transferEnable = 100LL * 1073741824LL;
        accountState().setUserInfo(UserInfo {});
        accountState().setSubscribeInfo(info);
        accountState().setSubscriptionStatus(SubscriptionStatus::validStatus());
        dashboardRunState() = DashboardRunState {};
        _config = RemoteConfig {};
        _config.notice = 1;
        _configFails = false;
        _configFetches = 0;
        _noticesFail = false;
        _notices = { notice("tagged", 1, popupTag) };
        _noticeFetches = 0;
        _shown.clear();
        _showDelay = std::chrono::milliseconds(0);
    }

    void cleanup()
    {
        _profiles.reset();
        _tester.reset();
        _api.reset();
        _preferences.reset();
        _rig.reset();
    }

    // ---- rules ---------------------------------------------------------------------------

    void sheetDrag_data()
    {
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<QList<double>>("deltas");
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("after");

        QTest::newRow("36 down stays open") << false << QList<double> { 36 } << 36.0 << false;
        QTest::newRow("37 down collapses") << false << QList<double> { 37 } << 37.0 << true;
        QTest::newRow("37 down in steps") << false << QList<double> { 20, 10, 7 } << 37.0 << true;
        QTest::newRow("down then back springs") << false << QList<double> { 50, -20 } << 30.0 << false;
        QTest::newRow("open follows down only") << false << QList<double> { -100 } << 0.0 << false;
        QTest::newRow("open offset capped") << false << QList<double> { 500 } << 380.0 << true;
        QTest::newRow("36 up stays collapsed") << true << QList<double> { -36 } << -36.0 << true;
        QTest::newRow("37 up expands") << true << QList<double> { -37 } << -37.0 << false;
        QTest::newRow("collapsed follows up only") << true << QList<double> { 80 } << 0.0 << true;
        QTest::newRow("collapsed offset capped") << true << QList<double> { -400 } << -380.0 << false;
    }

    void sheetDrag()
    {
        QFETCH(bool, collapsed);
        QFETCH(QList<double>, deltas);
        QFETCH(double, offset);
        QFETCH(bool, after);
        SheetDrag drag;
        drag.start();
        for (double delta : deltas)
            drag.update(collapsed, delta);
        QCOMPARE(drag.offset(), offset);
        QCOMPARE(drag.end(collapsed), after);
        QCOMPARE(drag.offset(), 0.0);
        QCOMPARE(drag.distance(), 0.0);
    }

    void speed_data()
    {
        QTest::addColumn<QList<Traffic>>("samples");
        QTest::addColumn<QString>("down");
        QTest::addColumn<QString>("up");

        QTest::newRow("no sample") << QList<Traffic> {} << u"0B/s"_s << u"0B/s"_s;
        QTest::newRow("one sample") << QList<Traffic> { { 2048, 12595 } } << u"12.3KB/s"_s << u"2KB/s"_s;
        // Each sample is already a per-second amount: a slower second shows as slower, not as 0.
        QTest::newRow("slower second") << QList<Traffic> { { 4096, 8192 }, { 1024, 2048 } } << u"2KB/s"_s << u"1KB/s"_s;
        QTest::newRow("negative sample") << QList<Traffic> { { -5, -1 } } << u"0B/s"_s << u"0B/s"_s;
    }

    void speed()
    {
        QFETCH(QList<Traffic>, samples);
        QFETCH(QString, down);
        QFETCH(QString, up);
        const Traffic speed = currentSpeed(samples);
        QCOMPARE(speedText(speed.down.toDouble()), down);
        QCOMPARE(speedText(speed.up.toDouble()), up);
    }

    void wideLayout_data()
    {
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("window");
        QTest::addColumn<bool>("wide");
        QTest::newRow("800 is narrow") << 800.0 << 1200.0 << false;
        QTest::newRow("801 is wide") << 801.0 << 300.0 << true;
        QTest::newRow("no content width: the window") << 0.0 << 900.0 << true;
        QTest::newRow("nothing known: 800") << 0.0 << 0.0 << false;
    }

    void wideLayout()
    {
        QFETCH(double, content);
        QFETCH(double, window);
        QFETCH(bool, wide);
        QCOMPARE(isWideDashboard(dashboardWidth(content, window)), wide);
    }

    void popupNotice_data()
    {
        QTest::addColumn<QList<Notice>>("notices");
        QTest::addColumn<std::optional<QString>>("title");

        const std::optional<QString> none;
        QTest::newRow("empty") << QList<Notice> {} << none;
        QTest::newRow("shown by 1") << QList<Notice> { notice("a", 1, popupTag) } << std::optional(u"a"_s);
        QTest::newRow("shown by true") << QList<Notice> { notice("a", true, popupTag) } << std::optional(u"a"_s);
        QTest::newRow("hidden or untagged") << QList<Notice> { notice("false", false, popupTag),
            notice("zero", 0, popupTag), notice("two", 2, popupTag), notice("absent", absent, popupTag),
            notice("other tag", 1, json::Json::array({ "公告" })), notice("no tags", 1, absent) }
                                            << none;
        QTest::newRow("server order") << QList<Notice> { notice("old", 0, popupTag), notice("first", 1, popupTag),
            notice("second", 1, popupTag) }
                                      << std::optional(u"first"_s);
        // A malformed notice anywhere in the answer: nothing pops up, not even a good one.
        QTest::newRow("malformed show") << QList<Notice> { notice("good", 1, popupTag), notice("bad", "yes", popupTag) }
                                        << none;
        QTest::newRow("malformed tags") << QList<Notice> { notice("bad", 0, "RozeVidad"),
            notice("good", true, popupTag) }
                                        << none;
    }

    void popupNotice()
    {
        QFETCH(QList<Notice>, notices);
        QFETCH(std::optional<QString>, title);
        const std::optional<PopupNotice> picked = popupNoticeOf(notices, u"Notice center"_s);
        QCOMPARE(picked.has_value(), title.has_value());
        if (title) {
            QCOMPARE(picked->title, *title);
            QCOMPARE(picked->content, u"body of "_s + *title);
        }
    }

    void popupNoticeFallbacks()
    {
        const json::Json bare = { { "show", 1 }, { "tags", popupTag }, { "title", nullptr } };
        QCOMPARE(popupNoticeOf({ Notice::fromJson(bare) }, u"Notice center"_s),
            (PopupNotice { u"Notice center"_s, QString() }));
    }

    // ---- the page ------------------------------------------------------------------------

    void layersFollowTheState()
    {
        AppProviders& app = _rig.container->app();
        auto view = page();
        // Before start-up has finished there is no sheet; the map, shade and top row are there.
        QVERIFY(!view->sheet()->isVisible());
        QVERIFY(view->mapLayer()->isVisible());
        QCOMPARE(view->mapLayer()->geometry(), view->rect());
        QCOMPARE(view->mapLayer()->markers(), _rig.container->derived().mapNodeMarkers().value());
        QCOMPARE(view->gradient()->geometry(), QRect(0, 700 - 520, 1000, 520));
        QVERIFY(view->statusPill()->isVisible() && view->noticeButton()->isVisible()
            && view->featuresButton()->isVisible());
        QCOMPARE(view->noticeButton()->toolTip(), u"Notice center"_s);
        QCOMPARE(view->featuresButton()->toolTip(), u"Feature"_s);

        app.init.setValue(true);
        QVERIFY(view->sheet()->isVisible());
        QCOMPARE(view->sheet()->geometry().bottom(), view->rect().bottom());
        QVERIFY(view->sheet()->height() > DashboardSheet::collapsedHeight);
        QVERIFY(view->controls()->isVisible());
        // The sheet is as tall as its content at the width it has, also after a resize.
        QTRY_COMPARE(view->sheet()->height(), view->sheet()->targetHeight(view->width()));
        view->resize(360, 700);
        QTRY_COMPARE(view->sheet()->height(), view->sheet()->targetHeight(360));
        QCOMPARE(view->sheet()->geometry().bottom(), view->rect().bottom());
        view->resize(1000, 700);

        // Stopped: no chips. Running: the time and the speed.
        QVERIFY(!view->timeChip()->isVisible() && !view->speedChip()->isVisible());
        app.traffics.addTraffic(Traffic { 1024, 3 * 1048576 });
        app.runTime.setValue(qint64(3723000));
        QVERIFY(view->timeChip()->isVisible() && view->speedChip()->isVisible());
        QCOMPARE(view->timeChip()->parts().value(0).text, u"01:02:03"_s);
        QCOMPARE(view->speedChip()->parts().value(0).text, u"3MB/s"_s);
        QCOMPARE(view->speedChip()->parts().value(1).text, u"1KB/s"_s);
        // Between the pill and the round buttons, on the top row.
        QVERIFY(view->timeChip()->geometry().left() > view->statusPill()->geometry().right() - 8);
        QVERIFY(view->speedChip()->geometry().right() < view->noticeButton()->geometry().left() + 8);
        app.runTime.setValue(std::nullopt);
        QVERIFY(!view->timeChip()->isVisible());

        // The pill's button follows the core.
        QCOMPARE(view->statusPill()->button()->status(), CoreStatus::disconnected);
        app.coreStatus.setValue(CoreStatus::connected);
        QCOMPARE(view->statusPill()->button()->status(), CoreStatus::connected);
    }

    // The status button shows the kit's spinner only while connecting; clicks reach the button.
    void statusButtonSpinsOnlyWhileConnecting()
    {
        for (const CoreStatus status : { CoreStatus::connecting, CoreStatus::connected, CoreStatus::disconnected }) {
            CoreStatusButton button(status);
            button.resize(button.sizeHint());
            button.show();
            QVERIFY(QTest::qWaitForWindowExposed(&button));
            const auto* spinner = button.findChild<CircularProgressIndicator*>();
            QCOMPARE(spinner != nullptr, status == CoreStatus::connecting);
            if (!spinner)
                continue;
            QVERIFY(spinner->isVisible());
            QVERIFY(spinner->testAttribute(Qt::WA_TransparentForMouseEvents));
            QSignalSpy clicked(&button, &QAbstractButton::clicked);
            QTest::mouseClick(&button, Qt::LeftButton, {}, spinner->geometry().center());
            QCOMPARE(clicked.size(), 1);
        }
    }

    void aNewTimeRepaintsOnlyTheChip()
    {
        AppProviders& app = _rig.container->app();
        auto view = page();
        app.runTime.setValue(qint64(3723000));
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // The map drawn with all its tiles.
        QTRY_VERIFY(view->mapLayer()->hasDrawn() && !map::MapTileProvider::shared().isDrawing());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        OverlayChip* chip = view->timeChip();
        const QSize size = chip->sizeHint();
        PaintCount mapPaints(view->mapLayer());
        PaintCount chipPaints(chip);

        // Seconds later: another text of the same width. The chip alone is painted, over the
        // picture of the map it keeps.
        app.runTime.setValue(qint64(3723000 + 5000));
        QCOMPARE(chip->sizeHint(), size);
        QTRY_VERIFY(chipPaints.paints > 0);
        QCOMPARE(mapPaints.paints, 0);
    }

    void featuresSheetListsTheDesktopCards()
    {
        auto view = page();
        QTest::mouseClick(view->featuresButton(), Qt::LeftButton);
        QTRY_COMPARE(view->window()->findChildren<SwitchCard*>().size(), 2);
        const QList<SwitchCard*> cards = view->window()->findChildren<SwitchCard*>();
        QCOMPARE(cards.first()->option(), QuickOption::tun);
        QCOMPARE(cards.last()->option(), QuickOption::systemProxy);
        QCOMPARE(view->window()->findChildren<IntranetIpCard*>().size(), 1);
        QVERIFY(view->window()->findChild<QWidget*>(u"campusStandIn"_s));
        QVERIFY(view->window()->findChildren<TrafficUsageCard*>().isEmpty());
        QVERIFY(view->window()->findChildren<OutboundModeCard*>().isEmpty());
        // Two cards a row: each takes 4 of the 8 columns.
        const auto* grid = qobject_cast<Grid*>(cards.first()->parentWidget()->layout());
        QVERIFY(grid);
        for (int i = 0; i < grid->count(); ++i)
            QCOMPARE(grid->cellsAt(i).crossAxisCellCount, 4);
    }

    void keyboardOrderFollowsTheRows()
    {
        _rig.container->app().init.setValue(true);
        auto view = page();
        QApplication::setActiveWindow(view.get());
        // A new status brings a new button; it stays first.
        _rig.container->app().coreStatus.setValue(CoreStatus::connected);
        view->statusPill()->button()->setFocus(Qt::TabFocusReason);
        QWidget* expected[] = { view->noticeButton(), view->featuresButton(), view->sheet()->handle() };
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void wideFollowsTheContentWidth()
    {
        AppProviders& app = _rig.container->app();
        auto view = page();
        app.viewSize.setValue(QSizeF(800, 700));
        QVERIFY(!view->isWide());
        app.viewSize.setValue(QSizeF(801, 700));
        QVERIFY(view->isWide());
    }

    void collapsedStateIsKeptForTheRun()
    {
        _rig.container->app().init.setValue(true);
        {
            auto first = page();
            // The first sheet of a run is open.
            QVERIFY(!first->sheet()->isCollapsed());
            drag(*first, 36);
            QVERIFY(!first->sheet()->isCollapsed());
            drag(*first, 37);
            QVERIFY(first->sheet()->isCollapsed());
            QTRY_COMPARE(first->sheet()->height(), DashboardSheet::collapsedHeight);
            QVERIFY(!first->controls()->isVisible());
        }
        // A later page of the same run starts collapsed; a tap opens it, Enter closes it.
        auto second = page();
        QVERIFY(second->sheet()->isCollapsed());
        QCOMPARE(second->sheet()->height(), DashboardSheet::collapsedHeight);
        QTest::mouseClick(second->sheet()->handle(), Qt::LeftButton);
        QVERIFY(!second->sheet()->isCollapsed());
        QVERIFY(!dashboardRunState().sheetCollapsed);
        QTRY_VERIFY(second->sheet()->height() > DashboardSheet::collapsedHeight);
        second->sheet()->handle()->setFocus();
        QTest::keyClick(second->sheet()->handle(), Qt::Key_Return);
        QVERIFY(second->sheet()->isCollapsed());
        QVERIFY(dashboardRunState().sheetCollapsed);
    }

    void restartAsksFirst_data()
    {
        QTest::addColumn<CoreStatus>("status");
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("restarted");
        const QString force = u"Are you sure you want to force restart the core?"_s;
        const QString plain = u"Are you sure you want to restart the core?"_s;
        QTest::newRow("connected, yes") << CoreStatus::connected << std::optional(true) << force << true;
        QTest::newRow("disconnected, yes") << CoreStatus::disconnected << std::optional(true) << plain << true;
        QTest::newRow("no") << CoreStatus::connected << std::optional(false) << force << false;
        QTest::newRow("dismissed") << CoreStatus::disconnected << std::optional<bool>() << plain << false;
        QTest::newRow("connecting: nothing") << CoreStatus::connecting << std::optional(true) << QString() << false;
    }

    void restartAsksFirst()
    {
        QFETCH(CoreStatus, status);
        QFETCH(std::optional<bool>, answer);
        QFETCH(QString, asked);
        QFETCH(bool, restarted);
        _rig.messages->answer = answer;
        _rig.container->app().coreStatus.setValue(status);
        auto view = page();
        QTest::mouseClick(view->statusPill()->button(), Qt::LeftButton);
        QTRY_COMPARE(_rig.messages->messages.size(), asked.isEmpty() ? 0 : 1);
        if (!asked.isEmpty())
            QVERIFY2(
                _rig.messages->messages.first().endsWith(u": "_s + asked), qPrintable(_rig.messages->messages.first()));
        QTest::qWait(1);
        QCOMPARE(_rig.fake->shutdowns > 0, restarted);
        // A restart runs to its end before the next row: the core is connected again.
        if (restarted)
            QTRY_COMPARE(_rig.container->app().coreStatus.value(), CoreStatus::connected);
    }

    void noticePopsUpOncePerRun()
    {
        _notices = { notice("hidden", 0, popupTag), notice("newest", 1, popupTag) };
        {
            auto first = page();
            QTRY_COMPARE(_shown.size(), 1);
            QCOMPARE(_shown.first(), (PopupNotice { u"newest"_s, u"body of newest"_s }));
            QVERIFY(dashboardRunState().noticeHandled);
        }
        // Back on the dashboard: the configuration is fetched again (it keeps the selected one
        // current), but neither the notices nor a second popup.
        auto second = page();
        QTRY_COMPARE(_configFetches, 2);
        settle();
        QCOMPARE(_shown.size(), 1);
        QCOMPARE(_noticeFetches, 1);
    }

    void noticeOffOrNothingToShowEndsTheRun_data()
    {
        QTest::addColumn<qint64>("setting");
        QTest::addColumn<QList<Notice>>("notices");
        QTest::addColumn<int>("fetches");
        QTest::newRow("setting 0") << qint64(0) << QList<Notice> { notice("a", 1, popupTag) } << 0;
        QTest::newRow("no notices") << qint64(1) << QList<Notice> {} << 1;
        QTest::newRow("none tagged") << qint64(1) << QList<Notice> { notice("a", 1, json::Json::array()) } << 1;
    }

    void noticeOffOrNothingToShowEndsTheRun()
    {
        QFETCH(qint64, setting);
        QFETCH(QList<Notice>, notices);
        QFETCH(int, fetches);
        _config.notice = setting;
        _notices = notices;
        auto view = page();
        QTRY_VERIFY(dashboardRunState().noticeHandled);
        QCOMPARE(_noticeFetches, fetches);
        QVERIFY(_shown.isEmpty());
    }

    void noticeFailureTriesAgainNextTime()
    {
        _configFails = true;
        {
            auto first = page();
            settle();
        }
        _configFails = false;
        _noticesFail = true;
        {
            auto second = page();
            QTRY_COMPARE(_noticeFetches, 1);
            settle();
        }
        QVERIFY(!dashboardRunState().noticeHandled);
        QVERIFY(_shown.isEmpty());
        _noticesFail = false;
        // A notice whose "show" is of the wrong kind fails the attempt as a failed fetch does.
        const Notice good = notice("good", 1, popupTag);
        _notices = QList<Notice> { good, notice("bad", "1", popupTag) };
        {
            auto third = page();
            QTRY_COMPARE(_noticeFetches, 2);
            settle();
        }
        QVERIFY(!dashboardRunState().noticeHandled);
        QVERIFY(_shown.isEmpty());
        _notices = QList<Notice> { good };
        auto fourth = page();
        QTRY_COMPARE(_shown.size(), 1);
    }

    void leavingBeforeTheDelayShowsNothing()
    {
        _showDelay = std::chrono::hours(1);
        auto view = page();
        QTRY_VERIFY(view->isNoticePending());
        view.reset();
        settle();
        QVERIFY(_shown.isEmpty());
        // Not shown, so not handled: the next page tries again.
        QVERIFY(!dashboardRunState().noticeHandled);
    }
};

KARVO_TEST_GUI_MAIN(TestDashboardView)
#include "tst_dashboard_view.moc"
