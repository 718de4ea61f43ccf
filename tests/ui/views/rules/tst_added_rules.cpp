#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "common/task.h"
#include "controller/global_state.h"
#include "database/database.h"
#include "database/rules_dao.h"
#include "database_faults.h"
#include "enum/enum_table.h"
#include "providers/database_providers.h"
#include "test_main.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/snack_bar.h"
#include "ui/navigation/ui_messages.h"
#include "ui/theme/theme.h"
#include "ui/views/rules/added_rules_view.h"
#include "ui/views/rules/rule_dialog.h"
#include "ui/views/rules/rules_list_model.h"
#include "ui/views/rules/rules_list_view.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/common_scaffold.h"
#include "ui/widgets/text_field.h"

using namespace Qt::StringLiterals;
using namespace karvo;
using karvo::test::awaitTask;

Q_DECLARE_METATYPE(std::optional<Rule>)

namespace {

Rule storedRule(qint64 id, const QString& value, std::optional<QString> order = std::nullopt)
{
    return Rule { id, value, std::move(order) };
}

QStringList valuesOf(const QList<Rule>& rules)
{
    QStringList values;
    for (const Rule& rule : rules)
        values << rule.value;
    return values;
}

} // namespace

class TestAddedRules : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<Database> _db;
    std::unique_ptr<DatabaseProviders> _providers;
    std::unique_ptr<QWidget> _window;

    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            awaitTask(_db->get(_db->rulesDao().allGlobalAddedRules()));
            QCoreApplication::processEvents();
        }
    }

    QList<Rule> stored() { return awaitTask(_db->get(_db->rulesDao().allGlobalAddedRules())); }

    // The dialog on top of the window, once it is there.
    template <typename T> T* topDialog()
    {
        T* found = nullptr;
        [&] {
            QTRY_VERIFY(!openRoutes(_window.get()).isEmpty());
            found = qobject_cast<T*>(openRoutes(_window.get()).last()->content());
        }();
        return found;
    }

    // The page over two stored rules: "a" (id 1) above "b" (id 2).
    AddedRulesView* openWithTwoRules()
    {
        awaitTask(_db->restore({}, {}, { storedRule(1, u"DOMAIN,a,DIRECT"_s), storedRule(2, u"DOMAIN,b,DIRECT"_s) },
            { ProfileRuleLink { std::nullopt, 1, std::nullopt, std::nullopt },
                ProfileRuleLink { std::nullopt, 2, std::nullopt, std::nullopt } }));
        AddedRulesView* page = openPage();
        [page] { QTRY_COMPARE(page->model()->rowCount(), 2); }();
        return page;
    }

    void answerTop(const QVariant& answer)
    {
        QTRY_VERIFY(!openRoutes(_window.get()).isEmpty());
        openRoutes(_window.get()).last()->pop(answer);
    }

    AddedRulesView* openPage()
    {
        auto* page = new AddedRulesView(_providers->globalRulesProvider(), _window.get());
        page->resize(_window->size());
        page->show();
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        globalState().setMessages(std::make_shared<UiAppMessages>());
        // The application's look, so that sizes set by the style sheet are the drawn ones.
        theme().setApplyToApplication(true);
    }

    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        _db = std::make_unique<Database>(_dir->filePath(u"database.sqlite"_s));
        _providers = std::make_unique<DatabaseProviders>(*_db);
        _window = std::make_unique<QWidget>();
        _window->resize(800, 600);
        _window->show();
        setRootWindow(_window.get());
    }

    void cleanup()
    {
        _window.reset();
        _providers.reset();
        _db.reset();
        _dir.reset();
    }

    void dialogBuildsTheLine_data()
    {
        QTest::addColumn<std::optional<Rule>>("rule");
        QTest::addColumn<QString>("type"); // empty: keep the shown type
        QTest::addColumn<QString>("content"); // "-": keep the shown content
        QTest::addColumn<QString>("target"); // "-": keep the shown target
        QTest::addColumn<bool>("flipSrc");
        QTest::addColumn<bool>("flipNoResolve");
        QTest::addColumn<QString>("line");

        const std::optional<Rule> none;
        QTest::newRow("new: DOMAIN to DIRECT")
            << none << QString() << u"a.example"_s << u"-"_s << false << false << u"DOMAIN,a.example,DIRECT"_s;
        // The flags only count for the types that take them.
        QTest::newRow("flags dropped for DOMAIN-SUFFIX") << none << u"DOMAIN-SUFFIX"_s << u"b.example"_s << u"-"_s
                                                         << true << true << u"DOMAIN-SUFFIX,b.example,DIRECT"_s;
        QTest::newRow("IP-CIDR with both flags") << none << u"IP-CIDR"_s << u"10.0.0.0/8"_s << u"REJECT"_s << true
                                                 << true << u"IP-CIDR,10.0.0.0/8,REJECT,src,no-resolve"_s;
        QTest::newRow("edit keeps an unchanged line")
            << std::optional(storedRule(7, u"IP-CIDR,10.0.0.0/8,DIRECT,no-resolve"_s, u"a3"_s)) << QString() << u"-"_s
            << u"-"_s << false << false << u"IP-CIDR,10.0.0.0/8,DIRECT,no-resolve"_s;
        QTest::newRow("flags read anywhere, written src first")
            << std::optional(storedRule(8, u"GEOIP,no-resolve,CN,src,DIRECT"_s)) << QString() << u"-"_s << u"-"_s
            << false << false << u"GEOIP,CN,DIRECT,src,no-resolve"_s;
        QTest::newRow("content with commas stays whole")
            << std::optional(storedRule(9, u"AND,((DOMAIN,a.example),(NETWORK,UDP)),REJECT"_s)) << QString() << u"-"_s
            << u"-"_s << false << false << u"AND,((DOMAIN,a.example),(NETWORK,UDP)),REJECT"_s;
        QTest::newRow("a typed target that is no fixed one") << none << QString() << u"c.example"_s << u"Proxy Group"_s
                                                             << false << false << u"DOMAIN,c.example,Proxy Group"_s;
        QTest::newRow("texts are taken as typed") << none << QString() << u" d.example "_s << u"DIRECT "_s << false
                                                  << false << u"DOMAIN, d.example ,DIRECT "_s;
        // Too short to be a rule: it opens with empty fields instead of failing.
        QTest::newRow("a short stored line") << std::optional(storedRule(10, u"MATCH"_s)) << QString() << u"e.example"_s
                                             << u"DIRECT"_s << false << false << u"DOMAIN,e.example,DIRECT"_s;
    }

    void dialogBuildsTheLine()
    {
        QFETCH(std::optional<Rule>, rule);
        QFETCH(QString, type);
        QFETCH(QString, content);
        QFETCH(QString, target);
        QFETCH(bool, flipSrc);
        QFETCH(bool, flipNoResolve);
        QFETCH(QString, line);

        AddOrEditRuleDialog dialog(rule);
        if (!type.isEmpty())
            dialog.setRuleAction(*enumFromText<RuleAction>(type));
        if (content != u"-")
            dialog.contentField()->setText(content);
        if (target != u"-")
            dialog.targetField()->setText(target);
        if (flipSrc)
            dialog.srcCard()->click();
        if (flipNoResolve)
            dialog.noResolveCard()->click();
        const std::optional<Rule> result = dialog.result();
        QVERIFY(result);
        QCOMPARE(result->value, line);
        if (rule) {
            QCOMPARE(result->id, rule->id);
            QCOMPARE(result->order, rule->order);
        } else {
            QVERIFY(result->id != 0);
            QCOMPARE(result->order, std::nullopt);
        }
    }

    void dialogShowsItsState()
    {
        AddOrEditRuleDialog fresh;
        QCOMPARE(fresh.title(), u"Add rule"_s);
        QCOMPARE(fresh.typeButton()->text(), u"DOMAIN"_s);
        QCOMPARE(fresh.contentField()->text(), QString());
        QCOMPARE(fresh.targetField()->text(), u"DIRECT"_s);
        QVERIFY(!fresh.showsFlags());
        fresh.setRuleAction(RuleAction::IP_CIDR6);
        QVERIFY(fresh.showsFlags());
        QCOMPARE(fresh.typeButton()->text(), u"IP-CIDR6"_s);
        // Laid out: the target with its menu arrow is 200 wide, and the flag cards start at the
        // content's left edge.
        fresh.show();
        QTRY_VERIFY(fresh.srcCard()->isVisible());
        QCOMPARE(fresh.targetField()->width(), 200);
        QCOMPARE(fresh.targetField()->height(), fresh.contentField()->height());
        QVERIFY(fresh.targetField()->isAncestorOf(fresh.targetMenuButton()));
        const auto leftOf = [&fresh](QWidget* widget) { return widget->mapTo(&fresh, QPoint(0, 0)).x(); };
        QCOMPARE(leftOf(fresh.srcCard()), leftOf(fresh.contentField()));

        AddOrEditRuleDialog edit(storedRule(3, u"IP-ASN,13335,DIRECT,no-resolve"_s));
        QCOMPARE(edit.title(), u"Edit rule"_s);
        QVERIFY(edit.noResolve());
        QVERIFY(edit.noResolveCard()->isSelected());
        QVERIFY(!edit.srcCard()->isSelected());

        // Both empty fields are refused at once, each with its own text.
        edit.contentField()->setText(QString());
        edit.targetField()->setText(QString());
        QCOMPARE(edit.result(), std::nullopt);
        QCOMPARE(edit.contentField()->errorText(), std::optional(u"Content cannot be empty"_s));
        QCOMPARE(edit.targetField()->errorText(), std::optional(u"Rule target cannot be empty"_s));
    }

    void addEditDragDeleteAndReopen()
    {
        AddedRulesView* page = openPage();
        QTRY_VERIFY(page->showsEmptyState());

        // Add three rules; each new one shows at the top at once.
        for (const QString& host : { u"one.example"_s, u"two.example"_s, u"three.example"_s }) {
            runDetached(page->handleAddOrUpdate(), u"add"_s);
            auto* dialog = topDialog<AddOrEditRuleDialog>();
            QVERIFY(dialog);
            dialog->contentField()->setText(host);
            dialog->handleSubmit();
            QTRY_COMPARE(page->model()->rules().first().value, u"DOMAIN,%1,DIRECT"_s.arg(host));
        }
        QVERIFY(!page->showsEmptyState());
        settle();
        QCOMPARE(valuesOf(stored()),
            (QStringList {
                u"DOMAIN,three.example,DIRECT"_s, u"DOMAIN,two.example,DIRECT"_s, u"DOMAIN,one.example,DIRECT"_s }));

        // A dismissed dialog stores nothing.
        runDetached(page->handleAddOrUpdate(), u"add"_s);
        QVERIFY(topDialog<AddOrEditRuleDialog>());
        answerTop({});
        settle();
        QCOMPARE(stored().size(), 3);

        // Drag the top rule below the last one: it stays where it was dropped, though the
        // rules around it were never moved.
        RulesListView* list = page->listView();
        QTRY_COMPARE(list->model()->rowCount(), 3);
        const QRect first = list->visualRect(list->model()->index(0, 0));
        const QRect last = list->visualRect(list->model()->index(2, 0));
        list->startDrag(0, first.center());
        list->moveDrag(last.center() + QPoint(0, last.height() / 2 + 2));
        QCOMPARE(list->dropGap(), 3);
        list->endDrag();
        const QStringList dragged { u"DOMAIN,two.example,DIRECT"_s, u"DOMAIN,one.example,DIRECT"_s,
            u"DOMAIN,three.example,DIRECT"_s };
        QCOMPARE(valuesOf(page->model()->rules()), dragged);
        settle();
        QCOMPARE(valuesOf(stored()), dragged);
        QCOMPARE(valuesOf(page->model()->rules()), dragged);

        // Editing the dragged rule keeps its place and its id.
        const Rule moved = page->model()->rules().last();
        QVERIFY(moved.order);
        runDetached(page->handleAddOrUpdate(moved), u"edit"_s);
        auto* edit = topDialog<AddOrEditRuleDialog>();
        QVERIFY(edit);
        QCOMPARE(edit->contentField()->text(), u"three.example"_s);
        edit->contentField()->setText(u"3.example"_s);
        edit->handleSubmit();
        settle();
        QCOMPARE(page->model()->rules().size(), 3);
        QCOMPARE(page->model()->rules().last().id, moved.id);
        QCOMPARE(page->model()->rules().last().value, u"DOMAIN,3.example,DIRECT"_s);
        QCOMPARE(stored().last().order, moved.order);

        // Select the middle rule and delete it; cancelling first keeps everything.
        const qint64 middle = page->model()->rules()[1].id;
        Q_EMIT list->toggled(1);
        QCOMPARE(page->selection(), QSet<qint64> { middle });
        runDetached(page->handleDelete(), u"delete"_s);
        answerTop(false);
        settle();
        QCOMPARE(stored().size(), 3);
        QCOMPARE(page->selection(), QSet<qint64> { middle });
        runDetached(page->handleDelete(), u"delete"_s);
        answerTop(true);
        QTRY_VERIFY(page->selection().isEmpty());
        settle();
        const QStringList left { u"DOMAIN,two.example,DIRECT"_s, u"DOMAIN,3.example,DIRECT"_s };
        QCOMPARE(valuesOf(page->model()->rules()), left);
        delete page;

        // Another run of the application finds the same order.
        _providers.reset();
        _providers = std::make_unique<DatabaseProviders>(*_db);
        AddedRulesView* again = openPage();
        QTRY_COMPARE(valuesOf(again->model()->rules()), left);
    }

    void selectionActionsAndBack()
    {
        AddedRulesView* page = openWithTwoRules();
        auto buttonTexts = [page] {
            QStringList texts;
            for (QPushButton* button : page->scaffold()->findChildren<QPushButton*>())
                if (button->isVisibleTo(page))
                    texts << button->text();
            return texts;
        };
        QTRY_COMPARE(buttonTexts(), QStringList { u"Add"_s });
        // The compact themes reach the buttons themselves: 32-high filled buttons and a 28-wide
        // tonal delete button with a 20 glyph.
        auto shownButton = [page](const QString& text) -> QPushButton* {
            for (QPushButton* button : page->scaffold()->findChildren<QPushButton*>())
                if (button->isVisibleTo(page) && button->text() == text)
                    return button;
            return nullptr;
        };
        QTRY_COMPARE(shownButton(u"Add"_s)->height(), 32);

        page->handleSelected(1);
        QTRY_COMPARE(buttonTexts(), QStringList { u"Select all"_s });
        QTRY_COMPARE(shownButton(u"Select all"_s)->height(), 32);
        IconButton* remove = nullptr;
        for (IconButton* button : page->scaffold()->findChildren<IconButton*>())
            if (button->isVisibleTo(page) && button->toolTip() == u"Delete"_s)
                remove = button;
        QVERIFY(remove);
        QCOMPARE(remove->size(), QSize(28, 28));
        QCOMPARE(remove->iconSize(), QSize(20, 20));
        QCOMPARE(remove->property("variant").toString(), u"tonal"_s);
        page->handleSelectAll();
        QCOMPARE(page->selection(), (QSet<qint64> { 1, 2 }));
        // With everything selected, Select all clears.
        page->handleSelectAll();
        QVERIFY(page->selection().isEmpty());
        QTRY_COMPARE(buttonTexts(), QStringList { u"Add"_s });

        page->handleSelected(2);
        QVERIFY(!page->handleBack());
        QVERIFY(page->selection().isEmpty());
        QVERIFY(page->handleBack());
    }

    // Only a long press picks a rule up; pulling at once is neither a drag nor a tap.
    // A rule line longer than the row is wrapped, not cut: the whole line can be read in a
    // narrow side sheet, and the row grows with it.
    void longRuleLinesWrap()
    {
        RulesListView view;
        RulesListModel model;
        view.setModel(&model);
        const QString longLine
            = u"PROCESS-NAME,very-long-process-name-that-does-not-fit-on-one-narrow-line.exe,Proxy"_s;
        model.setRules({ Rule { 1, u"GEOIP,CN,DIRECT"_s, {} }, Rule { 2, longLine, {} } });
        view.resize(400, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int shortRow = view.visualRect(model.index(0, 0)).height();
        const int longRow = view.visualRect(model.index(1, 0)).height();
        QVERIFY2(longRow > shortRow, qPrintable(u"%1 %2"_s.arg(shortRow).arg(longRow)));
        // Wider, the line fits on one row again.
        view.resize(1400, 600);
        QTRY_COMPARE(view.visualRect(model.index(1, 0)).height(), shortRow);
    }

    void onlyALongPressPicksARuleUp()
    {
        AddedRulesView* page = openWithTwoRules();
        RulesListView* list = page->listView();
        QSignalSpy moved(list, &RulesListView::moved);
        QSignalSpy edits(list, &RulesListView::editRequested);
        const QRect first = list->visualRect(list->model()->index(0, 0));
        const QRect second = list->visualRect(list->model()->index(1, 0));
        const QPoint from = first.center();
        const QPoint below = second.center() + QPoint(0, second.height() / 2 + 2);
        auto send = [list](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, {});
            QCoreApplication::sendEvent(list->viewport(), &event);
        };

        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, below, Qt::LeftButton);
        QVERIFY(!list->isDragging());
        send(QEvent::MouseButtonRelease, below, Qt::NoButton);
        QCOMPARE(moved.count(), 0);
        QCOMPARE(edits.count(), 0);

        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        QTRY_VERIFY(list->isDragging());
        send(QEvent::MouseMove, below, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, below, Qt::NoButton);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.first(), (QVariantList { 0, 2 }));
        QCOMPARE(edits.count(), 0);
    }

    void keyboardMovesTheCurrentRule()
    {
        AddedRulesView* page = openWithTwoRules();
        RulesListView* list = page->listView();
        QSignalSpy moved(list, &RulesListView::moved);
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.first(), (QVariantList { 0, 2 }));
        settle();
        QCOMPARE(valuesOf(stored()), (QStringList { u"DOMAIN,a,DIRECT"_s, u"DOMAIN,b,DIRECT"_s }));
        // The current row went with the moved rule: Space selects that rule.
        QTRY_COMPARE(page->model()->rules().size(), 2);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(page->selection(), QSet<qint64> { 2 });
    }

    // On a database that refuses writes, adding, deleting and moving a rule each say why, and
    // the list shows the stored rules in their stored order again (a delete: their selection too).
    void refusedChangeIsSaidAndUndone_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("add") << u"add"_s;
        QTest::newRow("delete") << u"delete"_s;
        QTest::newRow("move") << u"move"_s;
    }

    void refusedChangeIsSaidAndUndone()
    {
        QFETCH(QString, change);
        AddedRulesView* page = openWithTwoRules();
        const QStringList before = valuesOf(page->model()->rules());
        awaitTask(test::setWritesRefused(*_db, true));

        if (change == u"add") {
            runDetached(page->handleAddOrUpdate(), u"add"_s);
            auto* dialog = topDialog<AddOrEditRuleDialog>();
            QVERIFY(dialog);
            dialog->contentField()->setText(u"c"_s);
            dialog->handleSubmit();
        } else if (change == u"delete") {
            page->handleSelected(1);
            runDetached(page->handleDelete(), u"delete"_s);
            answerTop(true);
        } else {
            Q_EMIT page->listView()->moved(0, 2);
        }
        QTRY_COMPARE(
            currentSnackBarText(_window.get()), u"Could not save database.sqlite: the folder is not writable"_s);
        QCOMPARE(valuesOf(page->model()->rules()), before);
        QCOMPARE(page->selection(), change == u"delete" ? QSet<qint64> { 1 } : QSet<qint64> {});
        settle();
        QCOMPARE(valuesOf(page->model()->rules()), before);
        QCOMPARE(valuesOf(stored()), before);
    }

    // Two rules stored with the same key leave no key for a rule dropped between them: the move
    // is refused without a word, nothing escapes into the event loop, and the stored order stays.
    void aMoveWithNoKeyLeftStoresNothing()
    {
        awaitTask(_db->restore({}, {},
            { storedRule(1, u"DOMAIN,a,DIRECT"_s), storedRule(2, u"DOMAIN,b,DIRECT"_s),
                storedRule(3, u"DOMAIN,c,DIRECT"_s) },
            { ProfileRuleLink { std::nullopt, 1, std::nullopt, u"a1"_s },
                ProfileRuleLink { std::nullopt, 2, std::nullopt, u"a1"_s },
                ProfileRuleLink { std::nullopt, 3, std::nullopt, std::nullopt } }));
        AddedRulesView* page = openPage();
        RulesListView* list = page->listView();
        QTRY_COMPARE(list->model()->rowCount(), 3);
        Q_EMIT list->moved(2, 1);
        settle();
        // The keyless rule got no key: it is still stored after both keyed ones.
        const QList<Rule> after = stored();
        QCOMPARE(after.size(), 3);
        QCOMPARE(after.last().id, 3);
        QCOMPARE(after.last().order, std::nullopt);
        QCOMPARE(page->model()->rowCount(), 3);
        QVERIFY(openRoutes(_window.get()).isEmpty());
    }
};

KARVO_TEST_GUI_MAIN(TestAddedRules)
#include "tst_added_rules.moc"
