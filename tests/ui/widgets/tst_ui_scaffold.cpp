#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "await_task.h"
#include "test_main.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/route.h"
#include "ui/theme/icons.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/progress.h"

using namespace karvo;
using karvo::test::awaitTask;

namespace {

struct SearchRecorder
{
    QStringList reports;

    AppBarSearchState state(bool autoAdd = true, std::optional<QString> query = std::nullopt)
    {
        AppBarSearchState s;
        s.onSearch = std::make_shared<const AppBarSearchState::OnSearch>([this](const QString& t) { reports << t; });
        s.autoAddSearch = autoAdd;
        s.query = query;
        return s;
    }
};

QList<char32_t> barIcons(const CommonScaffold& scaffold)
{
    QList<char32_t> icons;
    for (IconButton* button : scaffold.findChildren<IconButton*>()) {
        if (button->isVisibleTo(&scaffold))
            icons << button->codePoint();
    }
    return icons;
}

} // namespace

class TestUiScaffold : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchModeTransitions()
    {
        SearchRecorder r;
        SearchMode mode(r.state());
        QVERIFY(!mode.isSearching());
        QVERIFY(mode.offersSearchButton());

        mode.enter();
        QVERIFY(mode.isSearching());
        QVERIFY(!mode.offersSearchButton());
        mode.type(QStringLiteral("goo"));
        QCOMPARE(r.reports, QStringList { QStringLiteral("goo") });

        // Clear with text empties and reports, staying in search mode; again leaves it.
        mode.clear();
        QVERIFY(mode.isSearching());
        QCOMPARE(r.reports.last(), QString());
        mode.clear();
        QVERIFY(!mode.isSearching());
        QCOMPARE(r.reports.size(), 2);

        // Exit empties and reports; outside search mode it does nothing.
        mode.enter();
        mode.type(QStringLiteral("x"));
        mode.exit();
        QVERIFY(!mode.isSearching());
        QCOMPARE(r.reports.last(), QString());
        const qsizetype count = r.reports.size();
        mode.exit();
        QCOMPARE(r.reports.size(), count);

        // An equal state keeps the mode; a different one replaces it and ends searching.
        mode.enter();
        mode.replace(mode.state());
        QVERIFY(mode.isSearching());
        mode.replace(r.state(false));
        QVERIFY(!mode.isSearching());
    }

    void searchWithoutStateOrButton()
    {
        SearchMode none;
        none.enter();
        QVERIFY(!none.isSearching());
        QVERIFY(!none.offersSearchButton());

        SearchRecorder r;
        QVERIFY(!SearchMode(r.state(false)).offersSearchButton());
        // A state whose query is already set starts in search mode.
        QVERIFY(SearchMode(r.state(false, QString())).isSearching());
    }

    void barFollowsTheSearchMode()
    {
        SearchRecorder r;
        CommonScaffold scaffold(QStringLiteral("Logs"), new QLabel, { new IconButton(Icons::refresh) });
        QCOMPARE(barIcons(scaffold), (QList<char32_t> { Icons::refresh }));
        scaffold.setSearchState(r.state());
        QCOMPARE(barIcons(scaffold), (QList<char32_t> { Icons::search, Icons::refresh }));
        scaffold.enterSearch();
        QCOMPARE(barIcons(scaffold), (QList<char32_t> { Icons::arrowBack, Icons::close }));
        QVERIFY(scaffold.searchField()->isVisibleTo(&scaffold));
        QTest::keyClicks(scaffold.searchField(), QStringLiteral("ab"));
        QCOMPARE(r.reports.last(), QStringLiteral("ab"));
        scaffold.handleExitSearching();
        QCOMPARE(barIcons(scaffold), (QList<char32_t> { Icons::search, Icons::refresh }));
        QCOMPARE(r.reports.last(), QString());
    }

    void backWhileSearchingLeavesSearchFirst()
    {
        SearchRecorder r;
        Navigator navigator(new QLabel);
        auto* scaffold = new CommonScaffold(QStringLiteral("Logs"), new QLabel);
        scaffold->setSearchState(r.state());
        bool popped = false;
        [](Navigator& n, QWidget* page, bool& done) -> QCoro::Task<> {
            co_await n.push(page);
            done = true;
        }(navigator, scaffold, popped);
        scaffold->enterSearch();
        QCOMPARE(SystemBackBlock::activeBlocks(), 1);
        QVERIFY(!awaitTask(navigator.maybePop()));
        QVERIFY(!scaffold->searchMode().isSearching());
        QVERIFY(!popped);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(SystemBackBlock::activeBlocks(), 0);
        QVERIFY(awaitTask(navigator.maybePop()));
        QVERIFY(popped);
    }

    void keywordStrip()
    {
        CommonScaffold scaffold(QStringLiteral("Connections"), new QLabel);
        QList<QStringList> updates;
        scaffold.setOnKeywordsUpdate([&](const QStringList& k) { updates << k; });
        QTRY_COMPARE(updates.size(), 1);
        QCOMPARE(updates.last(), QStringList());

        scaffold.addKeyword(QStringLiteral("a"));
        scaffold.addKeyword(QStringLiteral("b"));
        QTRY_COMPARE(updates.last(), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
        const qsizetype count = updates.size();
        scaffold.addKeyword(QStringLiteral("a"));
        QCoreApplication::processEvents();
        QCOMPARE(updates.size(), count);
        QCOMPARE(scaffold.findChildren<CommonChip*>().size(), 2);

        // Deleting from a chip's remove mark; the last one hides the strip.
        scaffold.deleteKeyword(QStringLiteral("a"));
        CommonChip* chip = nullptr;
        QTRY_VERIFY((chip = scaffold.findChild<CommonChip*>()) && !chip->text().isEmpty() && chip->text() == u"b");
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->deleteMarkRect().center().toPoint());
        QTRY_COMPARE(updates.last(), QStringList());
        QVERIFY(scaffold.keywords().isEmpty());
    }

    void ownAppBarKeepsTheLoadingBar()
    {
        SearchRecorder r;
        CommonScaffold scaffold(QStringLiteral("t"), new QLabel);
        scaffold.setSearchState(r.state());
        auto* bar = new QLabel(QStringLiteral("custom"));
        scaffold.setAppBar(bar);
        scaffold.setLoading(true);
        scaffold.resize(400, 300);
        scaffold.show();
        QVERIFY(bar->isVisible());
        auto* progress = scaffold.findChild<LinearProgressIndicator*>();
        QVERIFY(progress && progress->isVisible());
        QCOMPARE(progress->geometry().bottom(), bar->geometry().bottom());
        for (IconButton* button : scaffold.findChildren<IconButton*>())
            QVERIFY(!button->isVisible());
        scaffold.setLoading(false);
        QVERIFY(!progress->isVisible());

        // A second bar of its own takes the first one's place at the top.
        auto* second = new QLabel(QStringLiteral("second"));
        scaffold.setAppBar(second);
        QTRY_VERIFY(second->isVisible());
        QCOMPARE(second->geometry().top(), 0);
        QCOMPARE(scaffold.layout()->indexOf(second), 0);
    }

    // The floating button's extension follows the user's scrolling only: a page that scrolls
    // itself (following its newest rows, restoring a place) leaves it as it is.
    void fabExtensionFollowsOnlyTheUsersScrolling()
    {
        auto* area = new QScrollArea;
        auto* content = new QWidget;
        content->setFixedHeight(5000);
        area->setWidget(content);
        area->setWidgetResizable(true);
        CommonScaffold scaffold(QStringLiteral("t"), area);
        scaffold.setFloatingActionButton(new QLabel(QStringLiteral("fab")));
        scaffold.resize(400, 300);
        scaffold.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scaffold));
        QScrollBar* bar = area->verticalScrollBar();
        QVERIFY(bar->maximum() > 2000);
        QSignalSpy changes(&scaffold, &CommonScaffold::fabExtendedChanged);
        const auto wheel = [area](int angle) {
            const QPointF at = area->viewport()->rect().center();
            QWheelEvent event(at, area->viewport()->mapToGlobal(at), {}, QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QApplication::sendEvent(area->viewport(), &event);
        };

        // The page scrolls itself, either way: nothing changes.
        bar->setValue(1500);
        bar->setValue(700);
        QVERIFY(!scaffold.isFabExtended());

        struct Step
        {
            const char* what;
            std::function<void()> scroll;
            bool extended;
        };
        const std::vector<Step> steps {
            { "wheel towards the start", [&] { wheel(120); }, true },
            { "the page scrolls itself down", [&] { bar->setValue(2000); }, true },
            { "wheel towards the end", [&] { wheel(-120); }, false },
            { "the page scrolls itself to the top", [&] { bar->setValue(0); }, false },
            { "a wheel at the top goes nowhere", [&] { wheel(120); }, false },
            { "page down", [&] { QTest::keyClick(area, Qt::Key_PageDown); }, false },
            { "the bar's own arrow up", [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepSub); }, true },
            { "the bar dragged down",
                [&] {
                    bar->setSliderDown(true);
                    bar->setSliderPosition(bar->value() + 300);
                    bar->setSliderDown(false);
                },
                false },
        };
        for (const Step& step : steps) {
            step.scroll();
            QVERIFY2(scaffold.isFabExtended() == step.extended, step.what);
        }
        // Told once per change of the flag, never for the page's own scrolling.
        QCOMPARE(changes.size(), 4);
    }

    void genActionsSpacing()
    {
        QWidget* empty = genActions({});
        QCOMPARE(empty->layout()->count(), 1);
        QCOMPARE(empty->layout()->itemAt(0)->sizeHint().width(), 8);
        QWidget* two = genActions({ new QLabel, new QLabel }, 6);
        // widget, 6 gap, widget, 8 gap
        QCOMPARE(two->layout()->count(), 4);
        QCOMPARE(two->layout()->itemAt(1)->sizeHint().width(), 6);
        QCOMPARE(two->layout()->itemAt(3)->sizeHint().width(), 8);
        delete empty;
        delete two;
    }
};

KARVO_TEST_GUI_MAIN(TestUiScaffold)
#include "tst_ui_scaffold.moc"
