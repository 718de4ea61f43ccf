// The kit's shared pieces offscreen: text colours that survive what resets palettes, the
// card list view's hover and keyboard rules, and the text field's message and eye.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include "test_main.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/drag_scroll.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/text_field.h"
#include "widget_lookup.h"

using namespace karvo;
using karvo::test::drag;
using namespace Qt::StringLiterals;

namespace {

// Collects the regions the viewport is asked to paint.
class PaintRecorder : public QObject
{
public:
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
};

QColor textColor(const QWidget& widget)
{
    return widget.palette().color(QPalette::WindowText);
}

void moveMouse(QWidget* viewport, QPoint point)
{
    QMouseEvent move(
        QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

} // namespace

class TestWidgetKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void textColorSurvivesRepolishAndMoves();
    void textColorFollowsTheTheme();

    void hoverRepaintsOnlyTheRowsItChanges();
    void hoverTracksThePointWhereAsked();
    void activationKeys_data();
    void activationKeys();

    void fieldMessageAfterAnEdit_data();
    void fieldMessageAfterAnEdit();
    void fieldEyeShowsTheText();

    void compactButtonThemes_data();
    void compactButtonThemes();
    void dragScrolls_data();
    void dragScrolls();
    void dragScrollKeepsClicksAndFlings();
};

void TestWidgetKit::initTestCase()
{
    theme().setApplyToApplication(true);
    installDragScroll();
}

void TestWidgetKit::init()
{
    theme().setInputs({});
}

void TestWidgetKit::textColorSurvivesRepolishAndMoves()
{
    QWidget first;
    QWidget second;
    new QVBoxLayout(&first);
    auto* label = new QLabel(QStringLiteral("text"));
    first.layout()->addWidget(label);
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));

    // Set after the first polish: the case a plain setPalette loses.
    const QColor red(200, 10, 10, 179);
    setTextColor(label, red);
    QCOMPARE(textColor(*label), red);

    // A new application style sheet re-polishes every widget.
    qApp->setStyleSheet(qApp->styleSheet() + QStringLiteral("\nQFrame#none { border: none; }"));
    QCOMPARE(textColor(*label), red);
    theme().apply();
    QCOMPARE(textColor(*label), red);

    label->setParent(&second);
    label->show();
    QCOMPARE(textColor(*label), red);

    // Set again, the newest colour wins and only one keeper holds it.
    setTextColor(label, QColor(Qt::blue));
    theme().apply();
    QCOMPARE(textColor(*label), QColor(Qt::blue));
    QCOMPARE(label->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

void TestWidgetKit::textColorFollowsTheTheme()
{
    QLabel label(QStringLiteral("text"));
    label.show();
    setTextColor(&label, colorRole(&ColorScheme::primary, 0.5));
    QColor expected = colorScheme().primary;
    expected.setAlphaF(expected.alphaF() * 0.5f);
    QCOMPARE(textColor(label), expected);

    ThemeInputs dark;
    dark.brightness = Brightness::dark;
    dark.seed = QColor(0xFF8E24AA);
    theme().setInputs(dark);
    expected = colorScheme().primary;
    expected.setAlphaF(expected.alphaF() * 0.5f);
    QVERIFY(expected != QColor());
    QCOMPARE(textColor(label), expected);
}

namespace {

// Five rows of 40 px in a 200 x 300 view.
struct CardList
{
    CardList()
    {
        for (int i = 0; i < 5; ++i) {
            auto* item = new QStandardItem(QString::number(i));
            item->setSizeHint({ 200, 40 });
            model.appendRow(item);
        }
        view.setModel(&model);
        view.resize(200, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.viewport()->installEventFilter(&recorder);
        // The pointer starts below the rows, where nothing is hovered; offscreen it would
        // otherwise sit at the origin, over the first row.
        moveMouse(view.viewport(), { 100, 250 });
    }

    QRect row(int i) const { return view.visualRect(model.index(i, 0)); }

    // Waits until every asked-for paint has arrived, then forgets them.
    void settle()
    {
        QApplication::processEvents();
        recorder.painted = {};
        recorder.paints = 0;
    }

    QStandardItemModel model;
    CardListView view;
    PaintRecorder recorder;
};

} // namespace

void TestWidgetKit::hoverRepaintsOnlyTheRowsItChanges()
{
    CardList list;
    QSignalSpy hovers(&list.view, &CardListView::hoverChanged);
    list.settle();

    moveMouse(list.view.viewport(), list.row(1).center());
    QCOMPARE(list.view.hoverIndex().row(), 1);
    QTRY_VERIFY(list.recorder.paints > 0);
    QCOMPARE(list.recorder.painted.boundingRect(), list.row(1));

    // Within the same row, nothing repaints and nobody hears of it.
    list.settle();
    moveMouse(list.view.viewport(), list.row(1).center() + QPoint(5, 3));
    QApplication::processEvents();
    QCOMPARE(list.recorder.paints, 0);
    QCOMPARE(hovers.size(), 1);

    // To the next row: the row left and the row entered, not the viewport.
    moveMouse(list.view.viewport(), list.row(2).center());
    QTRY_VERIFY(list.recorder.paints > 0);
    QCOMPARE(list.recorder.painted, QRegion(list.row(1)) + QRegion(list.row(2)));

    // Leaving clears the hover and repaints the row it was on.
    list.settle();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&list.view, &leave);
    QVERIFY(!list.view.hoverIndex().isValid());
    QTRY_VERIFY(list.recorder.paints > 0);
    QCOMPARE(list.recorder.painted.boundingRect(), list.row(2));
}

void TestWidgetKit::hoverTracksThePointWhereAsked()
{
    CardList list;
    list.view.setHoverTracksPoint(true);
    QSignalSpy hovers(&list.view, &CardListView::hoverChanged);
    moveMouse(list.view.viewport(), list.row(3).center());
    list.settle();

    const QPoint inside = list.row(3).center() + QPoint(20, 2);
    moveMouse(list.view.viewport(), inside);
    QCOMPARE(hovers.size(), 2);
    QCOMPARE(hovers.last().at(1).toPoint(), inside);
    QCOMPARE(list.view.hoverPoint(), inside);
    QTRY_VERIFY(list.recorder.paints > 0);
    QCOMPARE(list.recorder.painted.boundingRect(), list.row(3));
}

void TestWidgetKit::activationKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("spaceActivates");
    QTest::addColumn<bool>("activated");
    QTest::newRow("return") << int(Qt::Key_Return) << true << true;
    QTest::newRow("enter") << int(Qt::Key_Enter) << false << true;
    QTest::newRow("space") << int(Qt::Key_Space) << true << true;
    QTest::newRow("space where it does not activate") << int(Qt::Key_Space) << false << false;
    QTest::newRow("a letter") << int(Qt::Key_A) << true << false;
}

void TestWidgetKit::activationKeys()
{
    QFETCH(int, key);
    QFETCH(bool, spaceActivates);
    QFETCH(bool, activated);
    CardList list;
    list.view.setSpaceActivates(spaceActivates);
    QSignalSpy rows(&list.view, &CardListView::rowActivated);

    // No current row: nothing to activate.
    list.view.selectionModel()->clearCurrentIndex();
    QTest::keyClick(&list.view, Qt::Key(key));
    QCOMPARE(rows.size(), 0);

    list.view.setCurrentIndex(list.model.index(2, 0));
    QTest::keyClick(&list.view, Qt::Key(key));
    QCOMPARE(rows.size(), activated ? 1 : 0);
    if (activated)
        QCOMPARE(rows.first().first().toModelIndex().row(), 2);
}

// What an edit does to a shown message: kept until the next check, checked again, or taken
// away (the sign-in forms).
void TestWidgetKit::fieldMessageAfterAnEdit_data()
{
    QTest::addColumn<bool>("autovalidate");
    QTest::addColumn<bool>("clears");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::newRow("kept") << false << false << u"ab"_s << u"too short"_s;
    QTest::newRow("checked again, still wrong") << true << false << u"ab"_s << u"too short"_s;
    QTest::newRow("checked again, now right") << true << false << u"abcd"_s << QString();
    QTest::newRow("taken away, though still wrong") << false << true << u"ab"_s << QString();
}

void TestWidgetKit::fieldMessageAfterAnEdit()
{
    QFETCH(bool, autovalidate);
    QFETCH(bool, clears);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TextField field;
    field.setValidator([](const QString& text) -> std::optional<QString> {
        return text.size() < 3 ? std::optional<QString>(u"too short"_s) : std::nullopt;
    });
    field.setAutovalidate(autovalidate);
    field.setClearsErrorOnEdit(clears);
    QVERIFY(!field.validate());
    QTest::keyClicks(field.lineEdit(), typed);
    QCOMPARE(field.errorText().value_or(QString()), message);
}

// The eye shows and hides the text and is named by what a press does.
void TestWidgetKit::fieldEyeShowsTheText()
{
    TextField field;
    field.setObscurable();
    QVERIFY(field.isObscured());
    QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);
    auto* eye = field.findChild<IconButton*>();
    QVERIFY(eye);
    const QString showName = eye->accessibleName();
    eye->click();
    QVERIFY(!field.isObscured());
    QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Normal);
    QVERIFY(eye->accessibleName() != showName);
    eye->click();
    QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);
}

// The compact themes of page actions reach a button handed over by itself as well as the
// buttons inside a container; a glyph size the button set itself wins over the theme's.
void TestWidgetKit::compactButtonThemes_data()
{
    QTest::addColumn<QString>("kind"); // "icon" or a text button's variant
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<int>("ownGlyph"); // 0: none
    QTest::addColumn<QSize>("size"); // invalid: only the height is checked
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("glyph");
    QTest::addRow("tonal icon button itself") << "icon" << false << 0 << QSize(28, 28) << 28 << 20;
    QTest::addRow("tonal icon button inside") << "icon" << true << 0 << QSize(28, 28) << 28 << 20;
    QTest::addRow("own glyph kept") << "icon" << true << 16 << QSize(24, 24) << 24 << 16;
    QTest::addRow("filled itself") << "filled" << false << 0 << QSize() << 32 << 0;
    QTest::addRow("tonal itself") << "tonal" << false << 0 << QSize() << 32 << 0;
    QTest::addRow("filled inside") << "filled" << true << 0 << QSize() << 32 << 0;
    QTest::addRow("text button untouched") << "text" << false << 0 << QSize() << 40 << 0;
}

void TestWidgetKit::compactButtonThemes()
{
    QFETCH(QString, kind);
    QFETCH(bool, wrapped);
    QFETCH(int, ownGlyph);
    QFETCH(QSize, size);
    QFETCH(int, height);
    QFETCH(int, glyph);

    QWidget holder;
    auto* row = new QHBoxLayout(&holder);
    QWidget* button = nullptr;
    if (kind == u"icon") {
        auto* icon = new IconButton(Icons::delete_, QStringLiteral("Delete"));
        icon->setProperty("variant", QStringLiteral("tonal"));
        if (ownGlyph)
            icon->setGlyphSize(ownGlyph);
        button = icon;
    } else {
        button = makeButton(QStringLiteral("Add"), kind);
    }
    row->addWidget(button);
    if (kind == u"icon")
        applyMinIconButtonTheme(wrapped ? &holder : button);
    else
        applyMinFilledButtonTheme(wrapped ? &holder : button);
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder));

    if (size.isValid())
        QCOMPARE(button->size(), size);
    QCOMPARE(button->height(), height);
    if (auto* icon = qobject_cast<IconButton*>(button)) {
        QCOMPARE(icon->iconSize(), QSize(glyph, glyph));
        // The tonal fill lies around the glyph, inside the round shape.
        const QImage image = icon->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QColor fill = image.pixelColor(int(size.width() / 2 * ratio), int(2 * ratio));
        QCOMPARE(fill.rgb(), colorScheme().secondaryContainer.rgb());
    }
}

namespace {

// What a drag starts on, inside a scroll area 300 px high.
enum class DragOn
{
    listRow,
    button,
    innerAreaWithoutRange,
    textEditor,
    selectableLabel,
    markedOwner,
};

struct DragFixture
{
    std::unique_ptr<QWidget> window;
    QAbstractScrollArea* area = nullptr;
    QWidget* target = nullptr;
    QPoint pressAt { 20, 250 }; // in the target
};

// A scroll area whose content is a tall column with `top` first.
DragFixture columnArea(QWidget* top)
{
    DragFixture f;
    auto* area = new QScrollArea;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(top);
    layout->addStretch();
    column->setMinimumHeight(2000);
    area->setWidget(column);
    area->setWidgetResizable(true);
    f.window.reset(area);
    f.area = area;
    f.target = top;
    f.pressAt = QPoint(10, 10);
    return f;
}

DragFixture dragFixture(DragOn on)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << u"line %1"_s.arg(i);
    switch (on) {
    case DragOn::listRow: {
        DragFixture f;
        auto* list = new QListView;
        list->setModel(new QStringListModel(lines, list));
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        f.window.reset(list);
        f.area = list;
        f.target = list->viewport();
        return f;
    }
    case DragOn::button:
        return columnArea(new QPushButton(u"Press"_s));
    case DragOn::innerAreaWithoutRange: {
        auto* inner = new QScrollArea;
        inner->setFixedHeight(80);
        inner->setWidget(new QLabel(u"wide "_s.repeated(100)));
        DragFixture f = columnArea(inner);
        f.target = inner->viewport();
        f.pressAt = QPoint(20, 40);
        return f;
    }
    case DragOn::textEditor: {
        DragFixture f;
        auto* editor = new QPlainTextEdit(lines.join(u'\n'));
        f.window.reset(editor);
        f.area = editor;
        f.target = editor->viewport();
        return f;
    }
    case DragOn::selectableLabel: {
        auto* label = new QLabel(u"Select me"_s);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setMinimumHeight(250);
        DragFixture f = columnArea(label);
        f.pressAt = QPoint(20, 220);
        return f;
    }
    case DragOn::markedOwner: {
        auto* owner = new QWidget;
        owner->setMinimumHeight(250);
        setOwnsDrag(owner);
        DragFixture f = columnArea(owner);
        f.pressAt = QPoint(20, 220);
        return f;
    }
    }
    return {};
}

DragFixture shownFixture(DragOn on)
{
    DragFixture f = dragFixture(on);
    f.window->resize(300, 300);
    f.window->show();
    (void)QTest::qWaitForWindowExposed(f.window.get());
    return f;
}

} // namespace

// A drag moves the content with the hand, unless what was pressed drags on its own.
void TestWidgetKit::dragScrolls_data()
{
    QTest::addColumn<DragOn>("on");
    QTest::addColumn<int>("scrolled");
    QTest::newRow("list row") << DragOn::listRow << 200;
    QTest::newRow("button") << DragOn::button << 200;
    QTest::newRow("inner area that cannot move that way") << DragOn::innerAreaWithoutRange << 200;
    QTest::newRow("text editor selects") << DragOn::textEditor << 0;
    QTest::newRow("selectable text selects") << DragOn::selectableLabel << 0;
    QTest::newRow("widget with its own drag") << DragOn::markedOwner << 0;
}

void TestWidgetKit::dragScrolls()
{
    QFETCH(DragOn, on);
    QFETCH(int, scrolled);
    DragFixture f = shownFixture(on);
    QVERIFY(f.area->verticalScrollBar()->maximum() > 0);
    drag(f.target, f.pressAt, QPoint(0, -200), 500);
    QCOMPARE(f.area->verticalScrollBar()->value(), scrolled);
}

// A press without a move is still a click, a drag is not, and a quick flick carries on.
void TestWidgetKit::dragScrollKeepsClicksAndFlings()
{
    DragFixture f = shownFixture(DragOn::button);
    auto* button = static_cast<QPushButton*>(f.target);
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10), 500);
    QCOMPARE(clicked.size(), 1);
    drag(button, QPoint(10, 10), QPoint(0, -50), 500);
    QCOMPARE(f.area->verticalScrollBar()->value(), 50);
    QCOMPARE(clicked.size(), 1);

    f.area->verticalScrollBar()->setValue(0);
    const double dilation = AnimationController::timeDilation();
    AnimationController::setTimeDilation(0);
    drag(button, QPoint(10, 10), QPoint(0, -100), 1);
    AnimationController::setTimeDilation(dilation);
    QVERIFY(f.area->verticalScrollBar()->value() > 100);
    QCOMPARE(clicked.size(), 1);
}

KARVO_TEST_GUI_MAIN(TestWidgetKit)
#include "tst_widget_kit.moc"
