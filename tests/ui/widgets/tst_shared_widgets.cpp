// The shared widgets driven offscreen to their results: sheets, popups, the container
// transform, the reorder grid, the grid layout, the chart, the switchers and the input pages.
// Animations are set to a moment or made instant; nothing sleeps.

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "await_task.h"
#include "common/clock.h"
#include "fill_layer.h"
#include "l10n/app_localizations.h"
#include "test_main.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/navigation/window_metrics.h"
#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/donut_chart.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/grid.h"
#include "ui/widgets/input_pages.h"
#include "ui/widgets/motion.h"
#include "ui/widgets/open_container.h"
#include "ui/widgets/popup.h"
#include "ui/widgets/sheets.h"
#include "ui/widgets/super_grid.h"
#include "ui/widgets/switch.h"
#include "ui/widgets/transitions.h"
#include "widget_lookup.h"

using namespace karvo;
using karvo::test::startTask;
using karvo::test::topRouteContent;

namespace {

// A window with a navigator, sized as the test asks; the layout follows its width.
struct Window
{
    explicit Window(QSize size)
        : navigator(new QWidget)
    {
        navigator.resize(size);
        windowMetrics().setSize(size);
        navigator.show();
        setRootWindow(&navigator);
    }

    QWidget* root() const { return navigator.rootPage(); }

    Navigator navigator;
};

// Counts how often it is painted, and with which text.
// A popup box on the window's page, placed by `alignment`; its button, which opens `popup`,
// comes back in `target`.
CommonPopupBox* placePopupBox(
    Window& window, Qt::Alignment alignment, QPushButton*& target, CommonPopupBox::PopupBuilder popup)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    auto* box = new CommonPopupBox(
        [&target](CommonPopupBox::Open open) {
            target = new QPushButton(QStringLiteral("…"));
            QObject::connect(target, &QPushButton::clicked, target, [open] { open({}); });
            return target;
        },
        std::move(popup));
    layout->addWidget(box, 0, alignment);
    window.navigator.setRootPage(holder);
    QApplication::processEvents();
    return box;
}

class PaintCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;
    QString text;
    QString paintedText;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        paintedText = text;
    }
};

} // namespace

class TestSharedWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { AnimationController::setTimeDilation(0); }
    void cleanup() { AnimationController::setTimeDilation(1); }

    void sheetFollowsTheLayout_data();
    void sheetFollowsTheLayout();
    void sheetResolvesToThePoppedValue();
    void sideSheetSlidesAndDimsOnOneClock();
    void sheetAtRestHidesWhatLiesBeneath();
    void extendOpensPagesAndWideSheets();
    void sheetScaffoldAdaptsItsBar();

    void popupStaysInTheWindowAndRunsLeaves();
    void popupMenuSlidesToSubMenus();
    void popupMenuIsARaisedCard();

    void containerTransformHandsBackTheValue();
    void containerTransformSurvivesItsRow();
    void containerTransformReversesWithoutAJump();

    void reorderGridDragCommitsTheOrder();
    void listPageDragGrowsThePickedUpRow();
    void dialogBackdropFollowsTheWindow();
    void reorderGridDebouncesHovers();
    void reorderGridDeletes();

    void gridLayoutPlacesChildren();
    void flowLayoutWrapsRuns_data();
    void flowLayoutWrapsRuns();
    void donutAnimatesOnlyForNewData();
    void switcherAnimatesOnlyForANewKey();
    void switchThumbStepsAndReverses();
    void crossSlideAndLongPress();
    void expandIconTurnsBackFromWhereItStands();

    void listPageBackRuleAndResult();
};

void TestSharedWidgets::sheetFollowsTheLayout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("bottom");
    QTest::newRow("600 is mobile") << 600 << true;
    QTest::newRow("601 is not") << 601 << false;
}

void TestSharedWidgets::sheetFollowsTheLayout()
{
    QFETCH(int, width);
    QFETCH(bool, bottom);
    Window window(QSize(width, 700));
    SheetType shownAs = SheetType::page;
    auto pending = startTask(showSheet(window.root(), [&](SheetType type) {
        shownAs = type;
        return new AdaptiveSheetScaffold(type, QStringLiteral("Panel"), new QLabel(QStringLiteral("body")));
    }));
    QCOMPARE(shownAs, bottom ? SheetType::bottomSheet : SheetType::sideSheet);
    QWidget* sheet = topRouteContent(&window.navigator);
    QVERIFY(sheet);
    if (bottom) {
        QCOMPARE(sheet->geometry().bottom(), 699);
        QCOMPARE(sheet->width(), 600);
    } else {
        // At most 360 wide, its right edge on the window's.
        QCOMPARE(sheet->geometry(), QRect(width - 360, 0, 360, 700));
    }
    // A click on the scrim dismisses it with nothing.
    QTest::mouseClick(openRoutes(&window.navigator).last(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(pending->done);
    QVERIFY(!pending->value.isValid());
}

// The side sheet slides on the (0, 0, 0, 1) curve of its 300 ms clock and the scrim darkens on
// the ease curve of the same clock; closed half-way, both go back from where they stand.
void TestSharedWidgets::sideSheetSlidesAndDimsOnOneClock()
{
    AnimationController::setTimeDilation(1);
    Window window(QSize(1000, 700));
    QPointer<QLabel> body = new QLabel(QStringLiteral("body"));
    auto pending = startTask(showSheet(
        window.root(), [&](SheetType type) { return new AdaptiveSheetScaffold(type, QStringLiteral("Panel"), body); }));
    ModalRoute* route = openRoutes(&window.navigator).last();
    AnimationController* clock = route->findChild<AnimationController*>();
    QVERIFY(clock);
    QWidget* sheet = route->content();
    clock->setElapsed(150);
    QCOMPARE(route->barrierOpacity(), Curves::ease.transform(0.5));
    QCOMPARE(sheet->x(), int(std::round(1000 - 360 * Curves::sideSheet.transform(0.5))));
    const QRect halfway = sheet->geometry();
    popRoute(body);
    QCOMPARE(sheet->geometry(), halfway);
    QCOMPARE(route->barrierOpacity(), Curves::ease.transform(0.5));
    // 200 ms back for the whole way: half of it from half-way.
    clock->setElapsed(50);
    QCOMPARE(route->barrierOpacity(), Curves::ease.transform(0.25));
    QVERIFY(sheet->x() > halfway.x());
    QVERIFY(pending->done);
}

// Over its blurred backdrop, a side sheet at rest covers the window: what changes beneath it
// (a ticker, a map) or on it repaints nothing beneath; closed, the window shows its news.
void TestSharedWidgets::sheetAtRestHidesWhatLiesBeneath()
{
    Window window(QSize(1000, 700));
    auto* beneath = new PaintCounter(window.root());
    beneath->setGeometry(window.root()->rect());
    beneath->show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.navigator));
    beneath->paints = 0;
    beneath->repaint();
    QCOMPARE(beneath->paints, 1);
    auto* body = new QLabel(QStringLiteral("body"));
    auto pending = startTask(showSheet(
        window.root(), [&](SheetType type) { return new AdaptiveSheetScaffold(type, QStringLiteral("Panel"), body); }));
    window.navigator.repaint();
    beneath->paints = 0;
    beneath->text = QStringLiteral("changed while covered");
    beneath->repaint();
    body->repaint();
    QCOMPARE(beneath->paints, 0);

    popRoute(body);
    QVERIFY(pending->done);
    QTRY_COMPARE(beneath->paintedText, QStringLiteral("changed while covered"));
}

void TestSharedWidgets::sheetResolvesToThePoppedValue()
{
    Window window(QSize(1000, 700));
    QPointer<QPushButton> pick;
    auto pending = startTask(showSheet(window.root(), [&](SheetType type) {
        pick = new QPushButton(QStringLiteral("pick"));
        QObject::connect(pick, &QPushButton::clicked, pick, [p = pick] { popRoute(p, QStringLiteral("picked")); });
        return new AdaptiveSheetScaffold(type, QStringLiteral("Panel"), pick);
    }));
    QVERIFY(pick);
    QTest::mouseClick(pick, Qt::LeftButton);
    QVERIFY(pending->done);
    QCOMPARE(pending->value.toString(), QStringLiteral("picked"));
    // The sheet slides out and goes.
    QTRY_VERIFY(openRoutes(&window.navigator).isEmpty());
}

void TestSharedWidgets::extendOpensPagesAndWideSheets()
{
    installSheetPresenter();
    {
        Window window(QSize(1000, 700));
        ExtendProps props;
        props.maxWidth = 600;
        props.blur = false;
        auto pending = startTask(showExtend(
            window.root(), [](SheetType) { return new QLabel(QStringLiteral("wide")); }, props));
        QWidget* sheet = topRouteContent(&window.navigator);
        QVERIFY(sheet);
        QCOMPARE(sheet->geometry(), QRect(400, 0, 600, 700));
        QVERIFY(!openRoutes(&window.navigator).last()->options().blur);
        popRoute(sheet, 7);
        QCOMPARE(pending->value.toInt(), 7);
    }
    {
        // Forced to a page at any width.
        Window window(QSize(1000, 700));
        ExtendProps props;
        props.forceFull = true;
        QPointer<QLabel> page;
        auto pending = startTask(showExtend(
            window.root(),
            [&](SheetType type) {
                page = new QLabel(type == SheetType::page ? QStringLiteral("page") : QStringLiteral("sheet"));
                return page.data();
            },
            props));
        QCOMPARE(window.navigator.depth(), 2);
        QCOMPARE(page->text(), QStringLiteral("page"));
        popRoute(page, 3);
        QCOMPARE(pending->value.toInt(), 3);
    }
}

void TestSharedWidgets::sheetScaffoldAdaptsItsBar()
{
    AdaptiveSheetScaffold bottom(SheetType::bottomSheet, QStringLiteral("T"), new QWidget);
    QVERIFY(bottom.isTitleCentred());
    QVERIFY(!bottom.closeButton() && !bottom.leadingButton());

    AdaptiveSheetScaffold side(SheetType::sideSheet, QStringLiteral("T"), new QWidget);
    QVERIFY(side.closeButton());
    QVERIFY(!side.leadingButton());
    QVERIFY(!side.isTitleCentred());

    AdaptiveSheetScaffold withActions(SheetType::sideSheet, QStringLiteral("T"), new QWidget, { new QPushButton });
    QVERIFY(!withActions.closeButton());

    AdaptiveSheetScaffold page(SheetType::page, QStringLiteral("T"), new QWidget);
    QVERIFY(page.leadingButton());
}

void TestSharedWidgets::popupStaysInTheWindowAndRunsLeaves()
{
    Window window(QSize(800, 600));
    int runs = 0;
    QPushButton* target = nullptr;
    auto* box = placePopupBox(window, Qt::AlignRight | Qt::AlignTop, target, [&] {
        return new CommonPopupMenu({ { QStringLiteral("Run"), [&runs] { ++runs; }, std::nullopt, false, {} },
            { QStringLiteral("Nothing"), {}, std::nullopt, false, {} } });
    });

    QTest::mouseClick(target, Qt::LeftButton);
    QVERIFY(box->isOpen());
    QWidget* popup = box->popup();
    QVERIFY(popup);
    // At the right edge: 16 clear of it.
    QVERIFY(popup->geometry().right() + 1 <= 800 - 16);

    // The dimmed entry does nothing; the leaf closes the popup and runs once.
    auto buttons = popup->findChildren<QAbstractButton*>();
    QCOMPARE(buttons.size(), 2);
    QVERIFY(!buttons[1]->isEnabled());
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    QCOMPARE(runs, 1);
    QTRY_VERIFY(!box->isOpen());

    // A click outside closes it without running anything.
    QTest::mouseClick(target, Qt::LeftButton);
    QVERIFY(box->isOpen());
    QTest::mouseClick(openRoutes(&window.navigator).last(), Qt::LeftButton, {}, QPoint(5, 590));
    QTRY_VERIFY(!box->isOpen());
    QCOMPARE(runs, 1);
}

void TestSharedWidgets::popupMenuSlidesToSubMenus()
{
    int chosen = 0;
    PopupMenuItemData leaf { QStringLiteral("Deep"), [&chosen] { chosen = 2; }, std::nullopt, false, {} };
    PopupMenuItemData nested { QStringLiteral("More"), {}, std::nullopt, false, { leaf } };
    CommonPopupMenu menu({ { QStringLiteral("Top"), {}, std::nullopt, false, { nested } } });
    menu.show();
    auto top = menu.findChildren<QAbstractButton*>();
    QCOMPARE(top.size(), 1);
    QTest::mouseClick(top[0], Qt::LeftButton);
    QCOMPARE(menu.slide()->state(), CrossSlideState::showSecond);
    // One more level down, then the leaf runs.
    QAbstractButton* more = nullptr;
    for (QAbstractButton* b : menu.findChildren<QAbstractButton*>()) {
        if (b->text() == QStringLiteral("More"))
            more = b;
    }
    QVERIFY(more);
    QTest::mouseClick(more, Qt::LeftButton);
    for (QAbstractButton* b : menu.findChildren<QAbstractButton*>()) {
        if (b->text() == QStringLiteral("Deep"))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    QCOMPARE(chosen, 2);
    // The back arrow of the first sub-menu slides back to the entries.
    auto* back = menu.slide()->second()->findChild<QToolButton*>();
    QVERIFY(back);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(menu.slide()->state(), CrossSlideState::showFirst);
}

void TestSharedWidgets::containerTransformHandsBackTheValue()
{
    AnimationController::setTimeDilation(1);
    Window window(QSize(800, 600));
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    QVariant closedWith = QStringLiteral("untouched");
    int closes = 0;
    QPointer<QWidget> page;
    auto* container = new OpenContainer([](OpenContainer::OpenAction) { return new QLabel(QStringLiteral("row")); },
        [&](OpenContainer::CloseAction) {
            page = new QLabel(QStringLiteral("page"));
            return page.data();
        },
        [&](const QVariant& value) {
            closedWith = value;
            ++closes;
        });
    layout->addWidget(container);
    layout->addStretch();
    window.navigator.setRootPage(holder);
    QApplication::processEvents();
    const QRect rowRect(container->mapTo(&window.navigator, QPoint(0, 0)), container->size());

    QTest::mouseClick(container->closedWidget(), Qt::LeftButton);
    QVERIFY(container->isOpen());
    AnimationController* animation = container->animation();
    QVERIFY(animation);
    // Before the page fades in the box still has the row's place.
    QWidget* frame = page->parentWidget();
    QCOMPARE(frame->geometry(), rowRect);
    QVERIFY(!container->isVisible());
    animation->setElapsed(300);
    QCOMPARE(frame->geometry(), window.navigator.rect());

    popRoute(page, QStringList { QStringLiteral("a"), QStringLiteral("b") });
    QCOMPARE(closes, 1);
    QCOMPARE(closedWith.toStringList(), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    // Shrinking back into the row's place, then the row shows again.
    animation->setElapsed(100);
    QVERIFY(frame->width() < window.navigator.width());
    animation->setElapsed(300);
    QVERIFY(container->isVisible());
    QVERIFY(!container->isOpen());

    // Popped without a value: the callback hears nothing.
    QTest::mouseClick(container->closedWidget(), Qt::LeftButton);
    container->animation()->finish();
    popRoute(page);
    QCOMPARE(closes, 2);
    QVERIFY(!closedWith.isValid());
}

// Closed half-way through opening: the box shrinks back from where it stands, on the same
// curve, and the page fades with the plain sequence.
void TestSharedWidgets::containerTransformReversesWithoutAJump()
{
    AnimationController::setTimeDilation(1);
    Window window(QSize(800, 600));
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    QPointer<QWidget> page;
    auto* container = new OpenContainer([](OpenContainer::OpenAction) { return new QLabel(QStringLiteral("row")); },
        [&](OpenContainer::CloseAction) {
            page = new QLabel(QStringLiteral("page"));
            return page.data();
        },
        {});
    layout->addWidget(container);
    layout->addStretch();
    window.navigator.setRootPage(holder);
    QApplication::processEvents();

    QTest::mouseClick(container->closedWidget(), Qt::LeftButton);
    AnimationController* animation = container->animation();
    QWidget* frame = page->parentWidget();
    animation->setElapsed(150);
    const QRect halfway = frame->geometry();
    const auto opacity = [&] {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(page->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    const double shown = opacity();
    QVERIFY(halfway.width() > container->width() / 2 && halfway.width() < window.navigator.width());
    popRoute(page);
    QCOMPARE(frame->geometry(), halfway);
    QCOMPARE(opacity(), shown);
    animation->setElapsed(100);
    QVERIFY(frame->width() < halfway.width());
    animation->setElapsed(300);
    QVERIFY(container->isVisible());
}

void TestSharedWidgets::containerTransformSurvivesItsRow()
{
    Window window(QSize(800, 600));
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    QVariant closedWith;
    QPointer<QWidget> page;
    QPointer<OpenContainer> container
        = new OpenContainer([](OpenContainer::OpenAction) { return new QLabel(QStringLiteral("row")); },
            [&](OpenContainer::CloseAction close) {
                page = new QPushButton(QStringLiteral("save"));
                QObject::connect(static_cast<QPushButton*>(page.data()), &QPushButton::clicked, page,
                    [close] { close(QStringLiteral("saved")); });
                return page.data();
            },
            [&](const QVariant& value) { closedWith = value; });
    layout->addWidget(container);
    window.navigator.setRootPage(holder);
    QApplication::processEvents();
    auto pending = startTask(container->openContainer());
    QVERIFY(page);
    // The row leaves its page while the page is open; closing still hands the value over.
    delete container.data();
    QTest::mouseClick(page, Qt::LeftButton);
    QCOMPARE(closedWith.toString(), QStringLiteral("saved"));
    QTRY_VERIFY(openRoutes(&window.navigator).isEmpty());
    QCOMPARE(pending->value.toString(), QStringLiteral("saved"));
}

void TestSharedWidgets::reorderGridDragCommitsTheOrder()
{
    ManualClock clock;
    std::vector<SuperGridItem> items;
    for (int i = 0; i < 5; ++i)
        items.push_back({ GridItem { 1, 1 }, new QLabel(QString::number(i)), i });
    int updates = 0;
    SuperGrid* grid = nullptr;
    QList<QVariant> saved;
    grid = new SuperGrid(std::move(items), 4, 8, 8,
        [&] {
            ++updates;
            if (grid) {
                saved.clear();
                for (const SuperGridItem& item : grid->currentChildren())
                    saved << item.id;
            }
        },
        nullptr, { &clock, [] { return 0.5; } });
    // Told once at creation, with the list it was given.
    QCOMPARE(updates, 1);
    QCOMPARE(grid->currentChildren().size(), size_t(5));
    grid->resize(440, 300);
    grid->show();
    QApplication::processEvents();
    QVERIFY(test::awaitTask(grid->isTransformCompleter()));

    QWidget* first = grid->cellAt(0);
    const QPoint pressAt = first->rect().center();
    QTest::mousePress(first, Qt::LeftButton, {}, pressAt);
    const QPoint overFourth = first->mapFrom(grid, grid->shownRect(3).center().toPoint());
    QTest::mouseMove(first, overFourth);
    QCOMPARE(grid->dragIndex(), 0);
    // The copy under the pointer is the card alone: its square corners, outside the rounded
    // card, let what lies beneath show through.
    QWidget* feedback = grid->dragFeedback();
    QVERIFY(feedback && feedback->isVisible());
    const int margin = (feedback->width() - first->width()) / 2;
    QImage drawn(feedback->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    feedback->render(&drawn, {}, {}, QWidget::DrawChildren);
    QVERIFY(qAlpha(drawn.pixel(margin, margin)) < 128);
    // The hover acts after 300 ms of hovering.
    clock.advance(299);
    QCOMPARE(grid->indexList(), (std::vector { 0, 1, 2, 3, 4 }));
    clock.advance(1);
    QCOMPARE(grid->indexList(), (std::vector { 1, 2, 3, 0, 4 }));

    QTest::mouseRelease(first, Qt::LeftButton, {}, overFourth);
    QVERIFY(!grid->isDropping());
    QCOMPARE(updates, 2);
    QCOMPARE(saved, (QList<QVariant> { 1, 2, 3, 0, 4 }));
    QCOMPARE(grid->dragIndex(), -1);
    delete grid;
}

void TestSharedWidgets::reorderGridDebouncesHovers()
{
    AnimationController::setTimeDilation(1);
    ManualClock clock;
    std::vector<SuperGridItem> items;
    for (int i = 0; i < 5; ++i)
        items.push_back({ GridItem { 1, 1 }, new QLabel(QString::number(i)), i });
    int updates = 0;
    SuperGrid grid(std::move(items), 5, 0, 0, [&] { ++updates; }, nullptr, { &clock, {} });
    grid.resize(500, 200);
    grid.show();
    QApplication::processEvents();

    QWidget* cell = grid.cellAt(4);
    QTest::mousePress(cell, Qt::LeftButton, {}, cell->rect().center());
    // Back and forth faster than the delay: only the last hover counts.
    QTest::mouseMove(cell, cell->mapFrom(&grid, grid.shownRect(1).center().toPoint()));
    clock.advance(100);
    QTest::mouseMove(cell, cell->mapFrom(&grid, grid.shownRect(2).center().toPoint()));
    clock.advance(300);
    QCOMPARE(grid.indexList(), (std::vector { 0, 1, 4, 2, 3 }));
    // The others glide over the re-pack's 300 ms; the flying drop is awaited by a save.
    QVERIFY(grid.transformController()->isAnimating());
    grid.transformController()->finish();
    QTest::mouseRelease(cell, Qt::LeftButton, {}, cell->mapFrom(&grid, grid.shownRect(2).center().toPoint()));
    QVERIFY(grid.isDropping());
    bool saved = false;
    [](SuperGrid& g, bool& flag) -> QCoro::Task<> { flag = co_await g.isTransformCompleter(); }(grid, saved);
    QVERIFY(!saved);
    grid.dropController()->finish();
    QVERIFY(saved);
    QCOMPARE(updates, 2);
    QCOMPARE(grid.currentChildren()[2].id.toInt(), 4);
}

void TestSharedWidgets::reorderGridDeletes()
{
    std::vector<SuperGridItem> items { { GridItem { 2, std::nullopt }, new QLabel(QStringLiteral("only")), 9 } };
    int updates = 0;
    SuperGrid grid(std::move(items), 4, 8, 8, [&] { ++updates; });
    grid.resize(400, 200);
    grid.show();
    QApplication::processEvents();
    QWidget* button = grid.deleteButtonAt(0);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(updates, 2);
    QCOMPARE(grid.length(), 0);
    QVERIFY(grid.currentChildren().empty());
}

void TestSharedWidgets::gridLayoutPlacesChildren()
{
    QWidget host;
    auto* grid = new Grid(4, 10, 10, &host);
    auto* wide = new QLabel(QStringLiteral("wide"));
    wide->setFixedHeight(40);
    auto* small = new QLabel(QStringLiteral("small"));
    grid->addWidget(wide, GridItem { 2, std::nullopt });
    grid->addWidget(small, GridItem { 1, 1 });
    host.resize(430, 200);
    host.show();
    QApplication::processEvents();
    // Cell extent (430 + 10) / 4 = 110.
    QCOMPARE(wide->geometry(), QRect(0, 0, 210, 40));
    QCOMPARE(small->geometry(), QRect(220, 0, 100, 100));
    QCOMPARE(grid->heightForWidth(430), 100);
    grid->setCells(small, GridItem { 4, std::nullopt });
    QApplication::processEvents();
    // Now four columns wide: below the wide one, across all columns.
    QCOMPARE(small->geometry().topLeft(), QPoint(0, 50));
}

void TestSharedWidgets::flowLayoutWrapsRuns_data()
{
    QTest::addColumn<bool>("centred");
    QTest::addColumn<QList<int>>("lefts");
    // Three chips of 100 with 8 between in 250: two to the first run (208 wide), one to the second.
    QTest::newRow("from the start") << false << QList<int> { 0, 108, 0 };
    QTest::newRow("centred") << true << QList<int> { 21, 129, 75 };
}

void TestSharedWidgets::flowLayoutWrapsRuns()
{
    QFETCH(bool, centred);
    QFETCH(QList<int>, lefts);
    QWidget host;
    auto* flow = new FlowLayout(&host, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    if (centred)
        flow->setAlignment(Qt::AlignHCenter);
    QList<QWidget*> chips;
    for (int i = 0; i < 3; ++i) {
        chips << new QWidget;
        chips.last()->setFixedSize(100, 30);
        flow->addWidget(chips.last());
    }
    flow->setGeometry(QRect(0, 0, 250, 100));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(chips[i]->geometry().left(), lefts[i]);
    QCOMPARE(chips[2]->geometry().top(), 38);
    QCOMPARE(flow->heightForWidth(250), 68);
}

void TestSharedWidgets::donutAnimatesOnlyForNewData()
{
    AnimationController::setTimeDilation(1);
    const QColor up(Qt::red);
    DonutChart chart({ { 10, up }, { 10, up } });
    QVERIFY(!chart.animation()->isAnimating());
    chart.setData({ { 10, up }, { 1000, up } });
    QVERIFY(chart.animation()->isAnimating());
    chart.animation()->setElapsed(150);
    QVERIFY(std::abs(chart.shownData()[1].value() - 101) < 1e-6);
    chart.animation()->finish();
    chart.setData({ { 10, up }, { 1000, up } });
    QVERIFY(!chart.animation()->isAnimating());
}

void TestSharedWidgets::switcherAnimatesOnlyForANewKey()
{
    AnimationController::setTimeDilation(1);
    FadeThroughBox box;
    box.resize(100, 40);
    box.setChild(new QLabel(QStringLiteral("1")), QStringLiteral("one"));
    QVERIFY(!box.animation()->isAnimating());
    box.setChild(new QLabel(QStringLiteral("1 again")), QStringLiteral("one"));
    QVERIFY(!box.animation()->isAnimating());
    QVERIFY(!box.outgoing());

    QPointer<QLabel> second = new QLabel(QStringLiteral("2"));
    box.setChild(second, QStringLiteral("two"));
    QVERIFY(box.animation()->isAnimating());
    QPointer<QWidget> old = box.outgoing();
    QVERIFY(old);
    box.animation()->setElapsed(90);
    // A third of the way: the old child has faded out, the new one not yet in.
    auto* outEffect = qobject_cast<TransformEffect*>(old->graphicsEffect());
    QVERIFY(outEffect && outEffect->opacity() == 0);
    box.animation()->finish();
    QVERIFY(!old);
    QCOMPARE(box.child(), second.data());
    QVERIFY(!second->graphicsEffect());
}

// The switch's thumb runs 150 ms on the ease-out cubic of the one clock; turned back half-way
// it starts home from where it stands, and the painted thumb ends where the state says.
void TestSharedWidgets::switchThumbStepsAndReverses()
{
    AnimationController::setTimeDilation(1);
    QWidget host;
    auto* toggle = new Switch(&host);
    // Away from the pointer, which would tint the thumb.
    host.resize(200, 100);
    toggle->move(100, 50);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto* thumb = toggle->findChild<Tween*>();
    QVERIFY(thumb);
    const auto thumbColourAt = [&](int x) { return toggle->grab().toImage().pixelColor(x, 16); };
    // The thumb's centre at rest: 24 off, 44 on (the track's ends inside its 8 of side room).
    QCOMPARE(thumbColourAt(24), colorScheme().outline);

    toggle->setChecked(true);
    QVERIFY(thumb->isRunning());
    QCOMPARE(thumb->value(), 0.0);
    thumb->controller().setElapsed(75);
    QCOMPARE(thumb->value(), easeOutCubic(0.5));
    const double halfway = thumb->value();

    QSignalSpy finished(thumb, &Tween::finished);
    toggle->setChecked(false);
    QCOMPARE(thumb->value(), halfway);
    thumb->controller().setElapsed(75);
    QCOMPARE(thumb->value(), halfway * (1 - easeOutCubic(0.5)));
    QCOMPARE(finished.count(), 0);
    thumb->controller().setElapsed(150);
    QCOMPARE(thumb->value(), 0.0);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!thumb->isRunning());
    QCOMPARE(thumbColourAt(24), colorScheme().outline);

    toggle->setChecked(true);
    thumb->controller().finish();
    QCOMPARE(thumb->value(), 1.0);
    QCOMPARE(thumbColourAt(44), colorScheme().onPrimary);
    QCOMPARE(thumbColourAt(24), colorScheme().primary);
}

void TestSharedWidgets::expandIconTurnsBackFromWhereItStands()
{
    AnimationController::setTimeDilation(1);
    // Created expanded: turned half a circle, without animating.
    CommonExpandIcon icon(true);
    QCOMPARE(icon.rotation(), 180.0);
    QVERIFY(!icon.animation()->isAnimating());
    icon.setExpanded(false);
    icon.animation()->setElapsed(100);
    const double halfway = icon.rotation();
    // The turn follows the fast-out-slow-in curve of the controller's value, both ways.
    QVERIFY(std::abs(halfway - 180.0 * Curves::fastOutSlowIn.transform(0.5)) < 1e-6);
    // Undone half-way: it turns back from where it stands, over the time already spent.
    icon.setExpanded(true);
    QCOMPARE(icon.rotation(), halfway);
    icon.animation()->setElapsed(50);
    QVERIFY(icon.rotation() > halfway && icon.rotation() < 180.0);
    icon.animation()->setElapsed(100);
    QCOMPARE(icon.rotation(), 180.0);
    QVERIFY(!icon.animation()->isAnimating());
}

void TestSharedWidgets::crossSlideAndLongPress()
{
    AnimationController::setTimeDilation(1);
    auto* first = new QLabel(QStringLiteral("first"));
    auto* second = new QLabel(QStringLiteral("second\nsecond"));
    AnimatedCrossSlide slide(first, second, CrossSlideState::showSecond, {});
    slide.show();
    // Created showing the second: at once, no animation.
    QVERIFY(!slide.animation()->isAnimating());
    QVERIFY(second->isVisible() && !first->isVisible());
    slide.setState(CrossSlideState::showFirst);
    QVERIFY(slide.animation()->isAnimating());
    slide.animation()->finish();
    QVERIFY(first->isVisible() && !second->isVisible());
    QCOMPARE(slide.sizeHint().height(), first->sizeHint().height());

    int longPresses = 0;
    int taps = 0;
    auto* button = new QPushButton(QStringLiteral("hold"));
    EffectGestureDetector detector(
        button, [&] { ++longPresses; }, nullptr, [&] { ++taps; });
    detector.show();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(longPresses, 0);
    QCOMPARE(taps, 1);
    QCOMPARE(detector.scale(), 1.0);
    QTest::mousePress(button, Qt::LeftButton);
    QTRY_COMPARE(longPresses, 1);
    detector.animation()->finish();
    QCOMPARE(detector.scale(), 0.95);
    QTest::mouseRelease(button, Qt::LeftButton);
    detector.animation()->finish();
    QCOMPARE(detector.scale(), 1.0);
    // The release that ends a long press is no tap.
    QCOMPARE(taps, 1);
}

void TestSharedWidgets::listPageBackRuleAndResult()
{
    Window window(QSize(800, 600));
    QPointer<ListInputPage> page
        = new ListInputPage(QStringLiteral("DNS"), { QStringLiteral("a"), QStringLiteral("b") });
    auto pending = startTask(window.navigator.push(page));
    page->toggleSelected(QStringLiteral("a"));
    QVERIFY(page->model().isSelecting());
    // The actions of selection mode wear the compact themes: a 28-wide tonal delete button
    // with a 20 glyph, a 32-high select-all button.
    const auto deleteButton = [&]() -> IconButton* {
        for (IconButton* button : page->findChildren<IconButton*>()) {
            if (button->toolTip() == l10n().delete_() && button->isVisibleTo(page))
                return button;
        }
        return nullptr;
    };
    QTRY_VERIFY(deleteButton());
    QCOMPARE(deleteButton()->size(), QSize(28, 28));
    QCOMPARE(deleteButton()->iconSize(), QSize(20, 20));
    QCOMPARE(deleteButton()->property("variant").toString(), QStringLiteral("tonal"));
    QPushButton* selectAll = nullptr;
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
        if (button->text() == l10n().selectAll())
            selectAll = button;
    }
    QVERIFY(selectAll && selectAll->property("compact").toBool());
    // Back with a selection clears it and stays.
    QVERIFY(!page->back());
    QVERIFY(!pending->done);
    QVERIFY(!page->model().isSelecting());
    // The validator names the field when a value exists already.
    QVERIFY(page->uniqueValidator(QStringLiteral("b"), std::nullopt).has_value());
    QVERIFY(!page->uniqueValidator(QStringLiteral("b"), QStringLiteral("b")).has_value());
    // A second back leaves with the (unchanged) list.
    QVERIFY(page->back());
    QVERIFY(pending->done);
    QCOMPARE(pending->value.toStringList(), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
}

void TestSharedWidgets::listPageDragGrowsThePickedUpRow()
{
    Window window(QSize(800, 600));
    QPointer<ListInputPage> page
        = new ListInputPage(QStringLiteral("DNS"), { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    auto pending = startTask(window.navigator.push(page));
    QTRY_COMPARE(page->rows().size(), 3);
    QWidget* first = page->rows().first();
    QTRY_VERIFY(first->isVisible() && first->height() > 0);
    const QRect rowRect(first->mapTo(page, QPoint(0, 0)), first->size());
    const QRect lastRect(page->rows().last()->mapTo(page, QPoint(0, 0)), page->rows().last()->size());

    // A long press anywhere on the row picks it up at its own size; it grows to 102 % with the drag.
    AnimationController::setTimeDilation(1);
    QTest::mousePress(first, Qt::LeftButton, {}, first->rect().center());
    QTRY_VERIFY(page->isDragging());
    CommonProxyDecorator* decorator = page->dragDecorator();
    QVERIFY(decorator && decorator->isVisible());
    QVERIFY(decorator->animation()->isAnimating());
    decorator->animation()->setElapsed(0);
    QCOMPARE(decorator->scale(), 1.0);
    QCOMPARE(decorator->rowTopLeft(), rowRect.topLeft());
    decorator->animation()->setElapsed(CommonProxyDecorator::dragAnimationMs / 2);
    QVERIFY(decorator->scale() > 1.0 && decorator->scale() < 1.02);
    decorator->animation()->finish();
    QCOMPARE(decorator->scale(), 1.02);
    // Grown about its centre: the grown row still fits the decorator, the row's place in its middle.
    QVERIFY(decorator->width() >= qRound(rowRect.width() * 1.02));
    // (The decorator form has no divider: its picture may be a pixel shorter.)
    QCOMPARE(decorator->geometry().center().x(), rowRect.center().x());
    QVERIFY(qAbs(decorator->geometry().center().y() - rowRect.center().y()) <= 1);

    // Dropped below the last row: the first moves to the end.
    const QPoint below = lastRect.bottomLeft() + QPoint(rowRect.width() / 2, 4);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, page->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QCoreApplication::sendEvent(page, &event);
    };
    send(QEvent::MouseMove, below, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, below, Qt::NoButton);
    QVERIFY(!page->isDragging());
    QCOMPARE(page->model().items(), (QStringList { QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a") }));
}

// The blurred picture behind a dialog is of the window as it stands: one opened before its
// window shows gets it once the window is on screen, and the window's new size gets a new one.
void TestSharedWidgets::dialogBackdropFollowsTheWindow()
{
    QWidget window;
    window.resize(400, 300);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new test::Fill(Qt::red, &window));
    auto* route = new DialogRoute(&window, new QLabel(QStringLiteral("notice")), {});
    route->open();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!route->backdrop().isNull());
    QCOMPARE(route->backdrop().pixelColor(1, 1), QColor(Qt::red));

    window.resize(600, 400);
    // No picture of the old size hides the window in the meantime.
    QVERIFY(!route->testAttribute(Qt::WA_OpaquePaintEvent));
    QTRY_COMPARE(route->backdrop().size(), QSize(60, 40));
    QCOMPARE(route->backdrop().pixelColor(59, 39), QColor(Qt::red));
    QVERIFY(route->testAttribute(Qt::WA_OpaquePaintEvent));
}

// The menu stands on the page as a raised card, a shadow beneath it.
void TestSharedWidgets::popupMenuIsARaisedCard()
{
    Window window(QSize(800, 600));
    QPushButton* target = nullptr;
    auto* box = placePopupBox(window, Qt::AlignHCenter | Qt::AlignTop, target, [] {
        return new CommonPopupMenu({ { QStringLiteral("Run"), [] {}, std::nullopt, false, {} } });
    });
    QTest::mouseClick(target, Qt::LeftButton);
    QWidget* popup = box->popup();
    QVERIFY(popup);
    ModalRoute* route = openRoutes(&window.navigator).last();
    const QImage picture = route->grab().toImage();
    const QRect menu = popup->geometry();
    QVERIFY(picture.pixelColor(menu.center().x(), menu.bottom() + 4).alpha() > 0);
}

KARVO_TEST_GUI_MAIN(TestSharedWidgets)
#include "tst_shared_widgets.moc"
