#include <QApplication>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolTip>

#include "await_task.h"
#include "common/future_ext.h"
#include "common/task.h"
#include "controller/delay_tester.h"
#include "controller_rig.h"
#include "stepped_spinners.h"
#include "test_main.h"
#include "ui/navigation/overlay.h"
#include "ui/theme/theme.h"
#include "ui/views/proxies/proxies_tab_view.h"
#include "ui/views/proxies/proxy_card_delegate.h"
#include "ui/views/proxies/proxy_grid_view.h"
#include "ui/views/proxies/proxy_group_view.h"
#include "ui/views/proxies/proxy_list_model.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/progress.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

Proxy proxy(const QString& name, const QString& type = u"Shadowsocks"_s)
{
    return Proxy { name, type, std::nullopt };
}

Group group(const QString& name, QList<Proxy> all, GroupType type = GroupType::Selector)
{
    Group g;
    g.name = name;
    g.type = type;
    g.all = std::move(all);
    return g;
}

QList<Proxy> numbered(const QString& prefix, int count)
{
    QList<Proxy> proxies;
    for (int i = 0; i < count; ++i)
        proxies << proxy(prefix + QString::number(i));
    return proxies;
}

} // namespace

class TestProxiesView : public QObject
{
    Q_OBJECT

private:
    ControllerRig _rig;
    QList<std::pair<QString, QString>> _tested; // (url, name)
    std::unique_ptr<DelayTester> _tester;
    std::optional<Completer<void>> _held; // when set, a latency test waits for it
    std::unique_ptr<ProxiesTabView> _view;

    ProviderContainer& container() { return *_rig.container; }

    void useProfile(qint64 id, std::optional<QString> currentGroup = std::nullopt)
    {
        Profile profile;
        profile.id = id;
        profile.label = u"p%1"_s.arg(id);
        profile.currentGroupName = currentGroup;
        QList<Profile> profiles = container().database().profiles().value();
        profiles.removeIf([id](const Profile& p) { return p.id == id; });
        profiles << profile;
        container().database().profiles().setValue(profiles);
        container().settings().currentProfileId.setValue(id);
    }

    std::optional<QString> currentGroupName() { return _rig.controller->getCurrentGroupName(); }

    ProxiesTabView& view()
    {
        if (!_view) {
            _view = std::make_unique<ProxiesTabView>(container(), *_rig.controller, *_tester);
            _view->resize(800, 600);
            _view->show();
        }
        return *_view;
    }

private Q_SLOTS:
    void init()
    {
        _rig.build();
        _rig.attach({});
        _tested.clear();
        _tester
            = std::make_unique<DelayTester>(*_rig.controller, [this](QString url, QString name) -> QCoro::Task<Delay> {
                  _tested << std::make_pair(url, name);
                  if (_held) {
                      const Completer<void> held = *_held;
                      co_await held.future();
                  }
                  co_return Delay { name, url, 120 };
              });
        useProfile(1);
    }

    void cleanup()
    {
        _held.reset();
        _view.reset();
        _tester.reset();
        _rig.reset();
    }

    void noGroupsShowsTheEmptyState()
    {
        view();
        QCOMPARE(view().tabBar()->count(), 0);
        auto* empty = view().findChild<NullStatus*>();
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(empty->label(), u"No Proxies at the moment"_s);
        // Without a grid the group test is an empty run, which still re-sorts.
        const int sortNum = container().app().sortNum.value();
        test::awaitTask(view().delayTestCurrentGroup());
        QVERIFY(_tested.isEmpty());
        QCOMPARE(container().app().sortNum.value(), sortNum + 1);
    }

    // An unknown current group falls back to the first tab, recorded after the frame; a
    // renamed group rebuilds the tabs and is recorded in turn.
    void tabsFollowTheGroups()
    {
        useProfile(1, u"Missing"_s);
        container().app().groups.setValue({ group(u"Proxy"_s, numbered(u"a"_s, 3)), group(u"Auto"_s, {}) });
        view();
        QCOMPARE(view().tabBar()->count(), 2);
        QCOMPARE(view().currentIndex(), 0);
        QTRY_COMPARE(currentGroupName(), std::optional<QString>(u"Proxy"_s));

        view().tabBar()->setCurrentIndex(1);
        QTRY_COMPARE(currentGroupName(), std::optional<QString>(u"Auto"_s));

        container().app().groups.setValue({ group(u"Renamed"_s, numbered(u"a"_s, 3)) });
        QCOMPARE(view().tabBar()->count(), 1);
        QCOMPARE(view().tabBar()->tabText(0), u"Renamed"_s);
        QTRY_COMPARE(currentGroupName(), std::optional<QString>(u"Renamed"_s));
    }

    void globalTabHidesDirectAndReject()
    {
        ClashConfig patch;
        patch.mode = Mode::global;
        container().settings().patchClashConfig.setValue(patch);
        useProfile(1, u"GLOBAL"_s);
        container().app().groups.setValue({ group(
            u"GLOBAL"_s, { proxy(u"DIRECT"_s, u"Direct"_s), proxy(u"hk"_s), proxy(u"REJECT"_s, u"Reject"_s) }) });
        ProxyGroupView* grid = view().groupView(view().currentIndex());
        QVERIFY(grid);
        QCOMPARE(grid->shownProxies().size(), 1);
        QCOMPARE(grid->shownProxies().first().name, u"hk"_s);
        QCOMPARE(grid->model()->rowCount(), 1);
    }

    // Two groups of one name are two tabs with grids, positions and chips of their own.
    void namesakesStayApart()
    {
        container().app().groups.setValue(
            { group(u"Same"_s, numbered(u"a"_s, 400)), group(u"Same"_s, numbered(u"b"_s, 400)) });
        view();
        ProxyGroupView* first = view().groupView(0);
        QVERIFY(first);
        first->grid()->setScrollOffset(300);
        view().tabBar()->setCurrentIndex(1);
        ProxyGroupView* second = view().groupView(1);
        QVERIFY(second && second != first);
        QCOMPARE(second->shownProxies().first().name, u"b0"_s);
        QCOMPARE(second->grid()->scrollOffset(), 0);
        QCOMPARE(first->grid()->scrollOffset(), 300);
        QCOMPARE(ProxyGroupView::pageListStoreMap().value(u"1_proxiesTabList_Same"_s), 300);
        QVERIFY(!ProxyGroupView::pageListStoreMap().contains(u"1_proxiesTabList_Same#2"_s));

        // The current tab's own grid is tested, not the first of that name.
        QTRY_COMPARE(currentGroupName(), std::optional<QString>(u"Same"_s));
        test::awaitTask(view().delayTestCurrentGroup());
        QCOMPARE(_tested.size(), 400);
        QCOMPARE(_tested.first().second, u"b0"_s);
    }

    void moreButtonOnlyWhenTabsOverflow()
    {
        QList<Group> groups;
        for (int i = 0; i < 12; ++i)
            groups << group(u"A rather long group name %1"_s.arg(i), {});
        container().app().groups.setValue(groups);
        view().resize(3000, 600);
        QTRY_VERIFY(!view().isOverflowing());
        QVERIFY(!view().moreButton()->isVisible());
        // The strip's padding: 16 before the tabs and 16 after them.
        QTabBar* tabs = view().tabBar();
        QCOMPARE(tabs->x(), 16);
        QCOMPARE(tabs->parentWidget()->width(), 16 + tabs->width() + 16);
        view().resize(400, 600);
        QTRY_VERIFY(view().isOverflowing());
        QVERIFY(view().moreButton()->isVisible());
        // 32 after them, under the button; the button's 48-pixel target ends at the view's edge.
        QCOMPARE(tabs->parentWidget()->width(), 16 + tabs->width() + 32);
        QWidget* more = view().moreButton();
        const QRect button(more->mapTo(&view(), QPoint(0, 0)), more->size());
        QCOMPARE(more->parentWidget()->width(), 48);
        QCOMPARE(view().width() - 1 - button.right(), 4);
    }

    // A chip of the "more" sheet jumps to its own tab and closes the sheet.
    void moreSheetJumpsToATab()
    {
        container().app().groups.setValue({ group(u"One"_s, {}), group(u"Two"_s, {}), group(u"Two"_s, {}) });
        QWidget window;
        window.resize(800, 600);
        setRootWindow(&window);
        auto* tabs = new ProxiesTabView(container(), *_rig.controller, *_tester, &window);
        tabs->resize(800, 600);
        window.show();
        QTRY_COMPARE(currentGroupName(), std::optional<QString>(u"One"_s));
        bool closed = false;
        runDetached(
            [](ProxiesTabView* tabs, bool& closed) -> QCoro::Task<> {
                co_await tabs->showMoreMenu();
                closed = true;
            }(tabs, closed),
            u"more"_s);
        QList<SettingTextCard*> chips;
        QTRY_COMPARE((chips = window.findChildren<SettingTextCard*>()).size(), 3);
        QVERIFY(chips[0]->isSelected());
        QTest::mouseClick(chips[2], Qt::LeftButton);
        QTRY_VERIFY(closed);
        QCOMPARE(tabs->currentIndex(), 2);
        QCOMPARE(currentGroupName(), std::optional<QString>(u"Two"_s));
        setRootWindow(nullptr);
    }

    // Thousands of proxies are rows of one model, not widgets; the scroll to the selected
    // proxy uses the grid's own columns and card height.
    void bigGroupScrollsToItsSelection()
    {
        container().app().groups.setValue({ group(u"Big"_s, numbered(u"n"_s, 5000)) });
        Profile profile = *_rig.controller->currentProfile();
        profile.selectedMap.insert(u"Big"_s, u"n2501"_s);
        container().database().profiles().setValue({ profile });
        ProxyGroupView* grid = view().groupView(0);
        QVERIFY(grid);
        QCOMPARE(grid->model()->rowCount(), 5000);
        QVERIFY(grid->findChildren<QWidget*>().size() < 20);
        QVERIFY(grid->grid()->columns() >= 1);

        QTRY_VERIFY(grid->grid()->maxScrollExtent() > 0);
        QTRY_COMPARE(currentGroupName(), std::optional<QString>(u"Big"_s));
        view().scrollToGroupSelected();
        const double offset = getScrollToSelectedOffset(grid->grid()->columns(), grid->grid()->itemHeight(), 2501);
        QCOMPARE(grid->grid()->scrollOffset(), int(std::lround(offset + 16)));
        const QModelIndex selected = grid->model()->index(2501);
        QVERIFY(grid->model()->data(selected, ProxyListModel::SelectedRole).toBool());
        QVERIFY(grid->grid()->viewport()->rect().contains(grid->grid()->visualRect(selected)));
    }

    // Positions are kept per profile and group across rebuilt tabs.
    void scrollPositionsKeptPerProfile()
    {
        const QList<Group> groups { group(u"Keep"_s, numbered(u"k"_s, 600)) };
        container().app().groups.setValue(groups);
        view().groupView(0)->grid()->setScrollOffset(700);
        container().app().groups.setValue({});
        container().app().groups.setValue(groups);
        QTRY_COMPARE(view().groupView(0)->grid()->scrollOffset(), 700);

        useProfile(2);
        container().app().groups.setValue({});
        container().app().groups.setValue(groups);
        QCOMPARE(view().groupView(0)->grid()->scrollOffset(), 0);
    }

    void pressingACard_data()
    {
        QTest::addColumn<GroupType>("type");
        QTest::addColumn<QString>("stored"); // before the press; the selected map's entry
        QTest::addColumn<int>("row");
        QTest::addColumn<std::optional<QString>>("after");
        QTest::addColumn<bool>("refused");
        QTest::newRow("selector") << GroupType::Selector << QString() << 1 << std::optional<QString>(u"p1"_s) << false;
        QTest::newRow("url-test: pin") << GroupType::URLTest << QString() << 1 << std::optional<QString>(u"p1"_s)
                                       << false;
        QTest::newRow("url-test: release the pinned one")
            << GroupType::URLTest << u"p1"_s << 1 << std::optional<QString>(u""_s) << false;
        QTest::newRow("load balance: refused")
            << GroupType::LoadBalance << QString() << 1 << std::optional<QString>() << true;
    }

    void pressingACard()
    {
        QFETCH(GroupType, type);
        QFETCH(QString, stored);
        QFETCH(int, row);
        QFETCH(std::optional<QString>, after);
        QFETCH(bool, refused);
        if (!stored.isEmpty()) {
            Profile profile = *_rig.controller->currentProfile();
            profile.selectedMap.insert(u"G"_s, stored);
            container().database().profiles().setValue({ profile });
        }
        container().app().groups.setValue({ group(u"G"_s, numbered(u"p"_s, 4), type) });
        ProxyGridView* grid = view().groupView(0)->grid();
        const QModelIndex index = grid->model()->index(row, 0);
        QCOMPARE(index.data(ProxyListModel::FixedRole).toBool(), !stored.isEmpty());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).topLeft() + QPoint(12, 12));
        const auto entry = _rig.controller->currentProfile()->selectedMap.constFind(u"G"_s);
        const std::optional<QString> now
            = entry == _rig.controller->currentProfile()->selectedMap.cend() ? std::nullopt : std::optional(*entry);
        QCOMPARE(now, after);
        QCOMPARE(_rig.messages->notifiers.size(), refused ? 1 : 0);
        if (refused)
            QCOMPARE(_rig.messages->notifiers.first(), u"The current proxy group cannot be selected."_s);
    }

    // A press on a card's latency, or Ctrl+Enter on the card that has the keyboard, tests that
    // proxy without choosing it; the card then shows the stored value.
    void pressingTheLatencyTestsOne_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("pointer") << false;
        QTest::newRow("keyboard") << true;
    }

    void pressingTheLatencyTestsOne()
    {
        QFETCH(bool, byKeyboard);
        container().app().groups.setValue({ group(u"G"_s, numbered(u"p"_s, 4)) });
        ProxyGridView* grid = view().groupView(0)->grid();
        const QModelIndex index = grid->model()->index(2, 0);
        QVERIFY(!index.data(ProxyListModel::DelayRole).isValid());
        if (byKeyboard) {
            grid->setCurrentIndex(index);
            QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        } else {
            const QRect card = grid->visualRect(index);
            const QRectF button = grid->cardDelegate()->delayRect(card, index);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, button.center().toPoint());
        }
        QCOMPARE(_tested.size(), 1);
        QCOMPARE(_tested.first().second, u"p2"_s);
        QTRY_COMPARE(index.data(ProxyListModel::DelayRole), QVariant(36)); // 120 ms stored scaled
        QVERIFY(_rig.controller->currentProfile()->selectedMap.isEmpty());
    }

    // While a card's test runs its spinner is no button: a press there starts no second test and
    // selects the card like a press anywhere else on it.
    void pressingARunningSpinnerSelectsTheCard()
    {
        _held = Completer<void>();
        container().app().groups.setValue({ group(u"G"_s, numbered(u"p"_s, 4)) });
        ProxyGridView* grid = view().groupView(0)->grid();
        const QModelIndex index = grid->model()->index(2, 0);
        const QPoint latency = grid->cardDelegate()->delayRect(grid->visualRect(index), index).center().toPoint();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, latency);
        QTRY_COMPARE(index.data(ProxyListModel::DelayRole), QVariant(0));
        QVERIFY(_rig.controller->currentProfile()->selectedMap.isEmpty());

        const QPoint spinner = grid->cardDelegate()->delayRect(grid->visualRect(index), index).center().toPoint();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, spinner);
        QCOMPARE(_tested.size(), 1);
        QCOMPARE(_rig.controller->currentProfile()->selectedMap.value(u"G"_s), u"p2"_s);
        _held->complete();
        QTRY_COMPARE(index.data(ProxyListModel::DelayRole), QVariant(36));
    }

    // A press that ends on another card, or moves off the test button onto the card, is no tap:
    // nothing is chosen and nothing tested.
    void aPressMovedElsewhereDoesNothing()
    {
        container().app().groups.setValue({ group(u"G"_s, numbered(u"p"_s, 4)) });
        ProxyGridView* grid = view().groupView(0)->grid();
        const QModelIndex first = grid->model()->index(0, 0);
        const QModelIndex second = grid->model()->index(1, 0);
        const QPoint onFirst = grid->visualRect(first).topLeft() + QPoint(12, 12);
        const QPoint onSecond = grid->visualRect(second).topLeft() + QPoint(12, 12);
        const QPoint onButton = grid->cardDelegate()->delayRect(grid->visualRect(first), first).center().toPoint();
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, onFirst);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, onSecond);
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, onButton);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, onFirst);
        QVERIFY(_rig.controller->currentProfile()->selectedMap.isEmpty());
        QVERIFY(_tested.isEmpty());
        // Pressed and released on one card it is a tap.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, onSecond);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, onSecond);
        QCOMPARE(_rig.controller->currentProfile()->selectedMap.value(u"G"_s), u"p1"_s);
    }

    // Only a small card's type line, and only when it is cut, offers its full text on hover.
    void aCutTypeLineOffersItsTextOnHover_data()
    {
        QTest::addColumn<ProxyCardType>("cardType");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("onTypeLine");
        QTest::addColumn<QString>("tip");
        const QString longType = u"Shadowsocks "_s.repeated(12).trimmed();
        QTest::newRow("shrink, cut") << ProxyCardType::shrink << longType << true << longType;
        QTest::newRow("min, cut") << ProxyCardType::min << longType << true << longType;
        QTest::newRow("shrink, fits") << ProxyCardType::shrink << u"Vless"_s << true << QString();
        QTest::newRow("shrink, on the name") << ProxyCardType::shrink << longType << false << QString();
        QTest::newRow("expand") << ProxyCardType::expand << longType << true << QString();
    }

    void aCutTypeLineOffersItsTextOnHover()
    {
        QFETCH(ProxyCardType, cardType);
        QFETCH(QString, type);
        QFETCH(bool, onTypeLine);
        QFETCH(QString, tip);
        container().app().groups.setValue({ group(u"G"_s, { proxy(u"p0"_s, type) }) });
        ProxyGridView* grid = view().groupView(0)->grid();
        grid->setCardType(cardType);
        const QModelIndex index = grid->model()->index(0, 0);
        const QRect card = grid->visualRect(index);
        const QRectF typeLine = grid->cardDelegate()->secondLineRect(card, index);
        const QPoint at
            = onTypeLine ? QPoint(card.left() + 14, int(typeLine.center().y())) : card.topLeft() + QPoint(14, 8);
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &help);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip);
        QToolTip::hideText();
    }

    // A sideways drag on a group's grid slides it aside with the next group coming in beside it;
    // let go past half the width, or flung, it goes on to that group, which becomes current;
    // a short slow drag slides back; there is nothing to bring in before the first group.
    void swipingBetweenGroups_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<double>("share"); // of the width, negative to the left
        QTest::addColumn<bool>("flung");
        QTest::addColumn<int>("after");
        QTest::newRow("past half to the left") << 0 << -0.6 << false << 1;
        QTest::newRow("past half to the right") << 1 << 0.6 << false << 0;
        QTest::newRow("short and slow") << 0 << -0.2 << false << 0;
        QTest::newRow("short and flung") << 0 << -0.2 << true << 1;
        QTest::newRow("before the first") << 0 << 0.6 << false << 0;
    }

    void swipingBetweenGroups()
    {
        QFETCH(int, start);
        QFETCH(double, share);
        QFETCH(bool, flung);
        QFETCH(int, after);
        const QStringList names { u"A"_s, u"B"_s, u"C"_s };
        QList<Group> groups;
        for (const QString& name : names)
            groups << group(name, numbered(name, 6));
        container().app().groups.setValue(groups);
        view().tabBar()->setCurrentIndex(start);
        QTRY_COMPARE(currentGroupName(), std::optional(names[start]));
        QTRY_VERIFY(!view().pageMotion().isAnimating());
        ProxyGridView* grid = view().groupView(start)->grid();
        QWidget* viewport = grid->viewport();
        const int width = viewport->width();
        const QPoint from(width / 2, 40);
        const QPoint to = from + QPoint(int(share * width), 0);
        // The viewport moves with the hand: each point is where the hand is on the screen.
        const QPoint origin = viewport->mapTo(&view(), QPoint());
        const auto at = [&](QPoint point) { return viewport->mapFrom(&view(), origin + point); };
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, at(from + (to - from) / 2));
        QTest::mouseMove(viewport, at(to));
        // While it moves the page follows the hand, and the group it uncovers is beside it.
        const int neighbour = share < 0 ? start + 1 : start - 1;
        if (neighbour >= 0) {
            ProxyGroupView* next = view().groupView(neighbour);
            QVERIFY(next && next->isVisible());
            QCOMPARE(view().groupView(start)->x(), to.x() - from.x());
            QCOMPARE(next->x(), to.x() - from.x() + (share < 0 ? width : -width));
            // The tab line has left the current tab on its way to the next one.
            QTabBar* tabs = view().tabBar();
            const QImage strip = tabs->grab().toImage();
            const QRect here = tabs->tabRect(start);
            const QRect there = tabs->tabRect(neighbour);
            const double t = std::abs(share);
            const int lineX = int(here.center().x() + (there.center().x() - here.center().x()) * t);
            const int lineY = here.bottom();
            const qreal ratio = strip.devicePixelRatio();
            const auto pixel = [&](int x) { return strip.pixelColor(int(x * ratio), int(lineY * ratio)); };
            QCOMPARE(pixel(lineX), colorScheme().primary);
            // The end of the current tab it travels away from.
            QVERIFY(pixel(share < 0 ? here.left() + 2 : here.right() - 2) != colorScheme().primary);
        } else {
            QCOMPARE(view().groupView(start)->x(), 0);
        }
        // A slow hand rests before it lets go.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(to), flung ? -1 : 150);
        QTRY_COMPARE(view().currentIndex(), after);
        QTRY_COMPARE(currentGroupName(), std::optional(names[after]));
        QTRY_COMPARE(view().groupView(after)->x(), 0);
        QVERIFY(view().groupView(after)->isVisible());
        // A drag is no tap: nothing was chosen.
        QVERIFY(_rig.controller->currentProfile()->selectedMap.value(names[start]).isEmpty());
    }

    // A tap on a tab slides its group in beside the one on screen, past any group between them,
    // while the tab line travels; without animations it is there at once.
    void tappingATabSlidesToItsGroup()
    {
        QList<Group> groups;
        for (const QString& name : { u"A"_s, u"B"_s, u"C"_s })
            groups << group(name, numbered(name, 6));
        container().app().groups.setValue(groups);
        QTabBar* tabs = view().tabBar();
        QTRY_COMPARE(currentGroupName(), std::optional(u"A"_s));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        QCOMPARE(view().currentIndex(), 2);
        QVERIFY(view().pageMotion().isAnimating());
        view().pageMotion().setElapsed(view().pageMotion().duration() / 3);
        ProxyGroupView* from = view().groupView(0);
        ProxyGroupView* to = view().groupView(2);
        QVERIFY(from->isVisible() && to && to->isVisible());
        QVERIFY(from->x() < 0);
        QCOMPARE(to->x(), from->x() + from->width());
        QVERIFY(!view().groupView(1) || !view().groupView(1)->isVisible());
        // The line has left tab A and not yet reached C.
        const QImage strip = tabs->grab().toImage();
        const qreal ratio = strip.devicePixelRatio();
        const auto lineAt = [&](int x) {
            return strip.pixelColor(int(x * ratio), int(tabs->tabRect(0).bottom() * ratio)) == colorScheme().primary;
        };
        QVERIFY(!lineAt(tabs->tabRect(0).left() + 2));
        QVERIFY(!lineAt(tabs->tabRect(2).right() - 2));
        QVERIFY(lineAt(tabs->tabRect(1).center().x()));
        view().pageMotion().finish();
        QCOMPARE(to->x(), 0);
        QVERIFY(!from->isVisible());
        QTRY_COMPARE(currentGroupName(), std::optional(u"C"_s));

        AnimationController::setTimeDilation(0);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        AnimationController::setTimeDilation(1);
        QVERIFY(!view().pageMotion().isAnimating());
        QVERIFY(from->isVisible() && !to->isVisible());
        QCOMPARE(from->x(), 0);
    }

    // The spinner of a card under test turns only while the test runs and the grid shows.
    void aCardUnderTestTurnsItsSpinnerOnlyWhileTesting()
    {
        _held = Completer<void>();
        container().app().groups.setValue({ group(u"G"_s, numbered(u"p"_s, 4)) });
        ProxyGridView* grid = view().groupView(0)->grid();
        auto* ticker = grid->viewport()->findChild<SpinnerTicker*>();
        QVERIFY(ticker);
        test::SteppedSpinners frames(ticker);
        QVERIFY(!frames.frame());
        const QModelIndex index = grid->model()->index(2, 0);
        const QRectF button = grid->cardDelegate()->delayRect(grid->visualRect(index), index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, button.center().toPoint());
        QTRY_COMPARE(index.data(ProxyListModel::DelayRole), QVariant(0));
        QTRY_VERIFY(ticker->isActive());
        const double phase = frames.phase();
        QVERIFY(frames.frame());
        QVERIFY(frames.phase() != phase);
        _view->hide();
        QVERIFY(!frames.frame());
        QVERIFY(!ticker->isActive());
        _view->show();
        QTRY_VERIFY(ticker->isActive());
        QVERIFY(frames.frame());
        _held->complete();
        QTRY_COMPARE(index.data(ProxyListModel::DelayRole), QVariant(36));
        // The tick after the last painted spinner is the last.
        frames.frame();
        QVERIFY(!frames.frame());
        QVERIFY(!ticker->isActive());
    }
};

KARVO_TEST_GUI_MAIN(TestProxiesView)
#include "tst_proxies_view.moc"
