#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "l10n/app_localizations.h"
#include "test_main.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/widgets/input_dialogs.h"
#include "ui/widgets/list_item.h"
#include "ui/widgets/text_field.h"
#include "widget_lookup.h"

using namespace karvo;
using karvo::test::buttonWithText;

namespace {

// The dialog open in the window now.
template <typename T> T* openDialog(QWidget& window)
{
    const QList<ModalRoute*> routes = openRoutes(&window);
    return routes.isEmpty() ? nullptr : qobject_cast<T*>(routes.last()->content());
}

void dismiss(QWidget& window)
{
    QTest::mouseClick(openRoutes(&window).last(), Qt::LeftButton, {}, QPoint(2, 2));
}

} // namespace

class TestUiDialogs : public QObject
{
    Q_OBJECT

    QWidget _window;

private Q_SLOTS:
    void initTestCase()
    {
        _window.resize(900, 700);
        _window.show();
    }

    void cleanup()
    {
        for (ModalRoute* route : openRoutes(&_window))
            route->pop();
    }

    void inputDialogResetButton_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("reset");
        QTest::newRow("at the reset value") << QStringLiteral("7890") << false;
        QTest::newRow("changed value") << QStringLiteral("1234") << true;
    }

    void inputDialogResetButton()
    {
        QFETCH(QString, value);
        QFETCH(bool, reset);
        InputDialogProps props;
        props.title = QStringLiteral("Port");
        props.value = value;
        props.resetValue = QStringLiteral("7890");
        InputDialog dialog(props);
        QCOMPARE(dialog.hasResetButton(), reset);
        QCOMPARE(buttonWithText(&dialog, l10n().reset()) != nullptr, reset);
        QVERIFY(buttonWithText(&dialog, l10n().submit()));
    }

    void inputDialogResults()
    {
        std::optional<QString> result;
        bool done = false;
        InputDialogProps props;
        props.title = QStringLiteral("Name");
        props.value = QStringLiteral("a");
        props.resetValue = QStringLiteral("default");
        props.validator = [](const QString& t) -> std::optional<QString> {
            if (t.trimmed().isEmpty())
                return QStringLiteral("required");
            return std::nullopt;
        };
        auto run = [&] {
            done = false;
            [](InputDialogProps p, std::optional<QString>& r, bool& d, QWidget* w) -> QCoro::Task<> {
                r = co_await showInputDialog(w, p);
                d = true;
            }(props, result, done, &_window);
        };

        // Invalid text keeps the dialog open with the message.
        run();
        auto* dialog = openDialog<InputDialog>(_window);
        QVERIFY(dialog);
        dialog->field()->setText(QStringLiteral("   "));
        QTest::mouseClick(buttonWithText(dialog, l10n().submit()), Qt::LeftButton);
        QVERIFY(!done);
        QCOMPARE(dialog->field()->errorText(), std::optional<QString>(QStringLiteral("required")));

        // Valid text closes with exactly that text; Enter submits.
        dialog->field()->setText(QStringLiteral("  spaced  "));
        auto* editor = qobject_cast<QPlainTextEdit*>(dialog->field()->editor());
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(done);
        QCOMPARE(result, std::optional<QString>(QStringLiteral("  spaced  ")));

        // Reset answers the reset value even after typing.
        run();
        dialog = openDialog<InputDialog>(_window);
        dialog->field()->setText(QStringLiteral("typed"));
        QTest::mouseClick(buttonWithText(dialog, l10n().reset()), Qt::LeftButton);
        QVERIFY(done);
        QCOMPARE(result, std::optional<QString>(QStringLiteral("default")));

        // Dismissed: nothing.
        run();
        dismiss(_window);
        QVERIFY(done);
        QVERIFY(!result);
    }

    void addDialog()
    {
        QVariant result;
        bool done = false;
        auto run = [&](QWidget* dialog) {
            done = false;
            [](QWidget* w, QWidget* d, QVariant& r, bool& f) -> QCoro::Task<> {
                r = co_await showDialog(w, d);
                f = true;
            }(&_window, dialog, result, done);
        };

        auto* single
            = new AddDialog(QStringLiteral("Add"), std::nullopt, Field { QStringLiteral("Value"), QString(), nullptr });
        run(single);
        single->submit();
        QVERIFY(!done);
        QCOMPARE(single->valueInput()->errorText(), std::optional<QString>(l10n().emptyTip(l10n().value())));
        single->valueInput()->setText(QStringLiteral("v"));
        single->submit();
        QVERIFY(done);
        QCOMPARE(result.toString(), QStringLiteral("v"));

        // The caller's validator speaks first.
        auto refuseAll = std::make_shared<const Field::Validator>(
            [](const QString&) -> std::optional<QString> { return QStringLiteral("no"); });
        auto* pair = new AddDialog(QStringLiteral("Add"), Field { QStringLiteral("Key"), QString(), refuseAll },
            Field { QStringLiteral("Value"), QStringLiteral("x"), nullptr });
        run(pair);
        pair->submit();
        QVERIFY(!done);
        QCOMPARE(pair->keyInput()->errorText(), std::optional<QString>(QStringLiteral("no")));
        pop(pair);

        auto* keyValue = new AddDialog(QStringLiteral("Add"), Field { QStringLiteral("Key"), QString(), nullptr },
            Field { QStringLiteral("Value"), QStringLiteral("x"), nullptr });
        run(keyValue);
        keyValue->submit();
        QCOMPARE(keyValue->keyInput()->errorText(), std::optional<QString>(l10n().emptyTip(l10n().key())));
        keyValue->keyInput()->setText(QStringLiteral("k"));
        keyValue->submit();
        QVERIFY(done);
        QCOMPARE(result.toStringList(), (QStringList { QStringLiteral("k"), QStringLiteral("x") }));
    }

    void optionsDialogRows()
    {
        OptionsDialog missing(QStringLiteral("t"), { QStringLiteral("a"), QStringLiteral("b") }, 5);
        QVERIFY(!missing.currentRow());
        QStringList many;
        for (int i = 0; i < 30; ++i)
            many << QString::number(i);
        auto* dialog = new OptionsDialog(QStringLiteral("t"), many, 27);
        std::optional<int> chosen;
        bool done = false;
        [](QWidget* w, QWidget* d, std::optional<int>& c, bool& f) -> QCoro::Task<> {
            const QVariant v = co_await showDialog(w, d);
            if (v.isValid())
                c = v.toInt();
            f = true;
        }(&_window, dialog, chosen, done);
        // The current row is brought into view once shown.
        QTRY_VERIFY(dialog->currentRow()->visibleRegion().boundingRect().height() > 0);
        auto* row = static_cast<ListItem*>(dialog->rows()[3]);
        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(done);
        QCOMPARE(chosen, std::optional<int>(3));
    }

    void switchRowTogglesAnywhere()
    {
        std::optional<bool> got;
        ListItem row(QStringLiteral("TUN"), SwitchDelegate { false, [&](bool v) { got = v; } });
        row.resize(300, 56);
        row.show();
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(got, std::optional<bool>(true));
    }

    void inputRowReportsNoneWhenDismissed()
    {
        QList<std::optional<QString>> changes;
        auto* row = new ListItem(QStringLiteral("Port"),
            InputDelegate { QStringLiteral("Port"), QStringLiteral("7890"), std::nullopt, std::nullopt, {},
                [&](const std::optional<QString>& v) { changes << v; } });
        row->setParent(&_window);
        row->show();
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY(openDialog<InputDialog>(_window));
        dismiss(_window);
        QTRY_COMPARE(changes.size(), 1);
        QVERIFY(!changes[0]);

        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY(openDialog<InputDialog>(_window));
        openDialog<InputDialog>(_window)->handleUpdate();
        QTRY_COMPARE(changes.size(), 2);
        QCOMPARE(changes[1], std::optional<QString>(QStringLiteral("7890")));
        delete row;
    }

    // A picker whose options include "none" (the default language): dismissing it must not
    // read as choosing that option.
    void dismissedPickerWritesNothing()
    {
        using Choice = std::optional<QString>;
        const QList<Choice> options { std::nullopt, QStringLiteral("en"), QStringLiteral("zh_CN") };
        QList<Choice> written;
        auto* row = new ListItem(QStringLiteral("Language"),
            OptionsDelegate::of<Choice>(
                QStringLiteral("Language"), options, Choice(QStringLiteral("zh_CN")),
                [](const Choice& c) { return c.value_or(QStringLiteral("Default")); },
                [&](const Choice& c) { written << c; }));
        row->setParent(&_window);
        row->show();

        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY(openDialog<OptionsDialog>(_window));
        dismiss(_window);
        QCoreApplication::processEvents();
        QVERIFY(written.isEmpty());

        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY(openDialog<OptionsDialog>(_window));
        auto* dialog = openDialog<OptionsDialog>(_window);
        QCOMPARE(dialog->current(), std::optional<int>(2));
        QTest::mouseClick(static_cast<ListItem*>(dialog->rows()[0]), Qt::LeftButton);
        QTRY_COMPARE(written.size(), 1);
        QCOMPARE(written[0], Choice());
        delete row;
    }

private:
    static void pop(QWidget* dialog) { popRoute(dialog); }
};

KARVO_TEST_GUI_MAIN(TestUiDialogs)
#include "tst_ui_dialogs.moc"
