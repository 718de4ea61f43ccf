// The editor page: the save button's state, the more menu's undo after an import, the find
// bar's counts, and imports from a loopback HTTP server and from files, including the answers
// and bytes that must be refused without touching the text.

#include <QApplication>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "await_task.h"
#include "controller/global_state.h"
#include "test_main.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/ui_messages.h"
#include "ui/theme/theme.h"
#include "ui/views/editor/code_editor.h"
#include "ui/views/editor/editor_page.h"
#include "ui/views/editor/find_controller.h"
#include "ui/views/editor/find_panel.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_dialog.h"

using namespace Qt::StringLiterals;
using namespace karvo;
using karvo::test::awaitTask;

namespace {

const QString original = u"const main = (config) => {\n  return config;\n}"_s;
const QByteArray imported = "const main = (config) => {\n  config.mode = 'rule'; // 'rule' mode\n  return config;\n}";
const QByteArray notUtf8 = "mode: r\xe8gle\n"; // Latin-1, not UTF-8

// The state of one entry of the more menu: its label and whether it can be pressed.
bool menuEntryEnabled(EditorPage& page, const QString& label)
{
    for (const PopupMenuItemData& item : page.moreMenuItems()) {
        if (item.label == label)
            return bool(item.onPressed) || !item.subItems.isEmpty();
    }
    return false;
}

} // namespace

class TestEditorPage : public QObject
{
    Q_OBJECT

private:
    QHttpServer _server;
    quint16 _port = 0;
    std::unique_ptr<QWidget> _window;
    QTemporaryDir _dir;

    QString url(const QString& path) const { return u"http://127.0.0.1:%1%2"_s.arg(_port).arg(path); }

    EditorPage* openPage(const QString& title = QString(), const QString& content = original)
    {
        auto* page = new EditorPage(title, content, { Language::javaScript }, {}, {}, _window.get());
        page->resize(_window->size());
        page->show();
        return page;
    }

    // "title: message" of the message dialog shown, which is then closed; empty for none.
    QString takeReport()
    {
        const QList<ModalRoute*> routes = openRoutes(_window.get());
        if (routes.isEmpty())
            return {};
        ModalRoute* route = routes.last();
        auto* dialog = qobject_cast<CommonDialog*>(route->content());
        QString message;
        if (dialog && dialog->child()) {
            if (auto* text = qobject_cast<QLabel*>(dialog->child()))
                message = text->text();
        }
        const QString report = dialog ? dialog->title() + u": "_s + message : QString();
        route->pop();
        return report;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AnimationController::setTimeDilation(0);
        globalState().setMessages(std::make_shared<UiAppMessages>());
        _server.route(u"/script.js"_s, [] { return QHttpServerResponse("text/plain", imported); });
        _server.route(u"/missing.js"_s, [] {
            return QHttpServerResponse(
                "text/html", QByteArray("<html>Not Found</html>"), QHttpServerResponse::StatusCode::NotFound);
        });
        _server.route(u"/latin1.yaml"_s, [] { return QHttpServerResponse("text/plain", notUtf8); });
        _server.route(u"/empty.js"_s, [] { return QHttpServerResponse("text/plain", QByteArray()); });
        _port = _server.listen(QHostAddress::LocalHost);
        QVERIFY(_port != 0);
        QVERIFY(_dir.isValid());
    }

    void init()
    {
        _window = std::make_unique<QWidget>();
        _window->resize(900, 700);
        _window->show();
        setRootWindow(_window.get());
    }

    void cleanup()
    {
        _window.reset();
        setRootWindow(nullptr);
    }

    void saveFollowsChanges()
    {
        EditorPage* page = openPage();
        QCOMPARE(page->titleField()->placeholderText(), u"Unnamed"_s);
        QVERIFY(!page->saveButton()->isEnabled());
        page->titleField()->setText(u"Rules"_s);
        QVERIFY(page->saveButton()->isEnabled());
        page->titleField()->setText(QString());
        QVERIFY(!page->saveButton()->isEnabled());
        page->editor()->insertPlainText(u"// x\n"_s);
        QVERIFY(page->saveButton()->isEnabled());
        page->editor()->undo();
        QVERIFY(!page->saveButton()->isEnabled());
    }

    // As drawn, with the application's style sheet: the large body size 16, grown at half the
    // text scale's rate (1.4 gives 19, not the 22 of scaled body text).
    void codeIsSetInTheLargeBodySize_data()
    {
        QTest::addColumn<double>("textScale");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("1.0") << 1.0 << 16;
        QTest::newRow("1.4") << 1.4 << 19;
    }

    void codeIsSetInTheLargeBodySize()
    {
        QFETCH(double, textScale);
        QFETCH(int, pixelSize);
        ThemeInputs inputs;
        inputs.textScale = textScale;
        theme().setInputs(inputs);
        theme().setApplyToApplication(true);
        const auto restore = qScopeGuard([] {
            theme().setApplyToApplication(false);
            theme().setInputs({});
            qApp->setStyleSheet(QString());
        });
        EditorPage* page = openPage();
        QTRY_COMPARE(page->editor()->font().pixelSize(), pixelSize);
        QCOMPARE(page->editor()->font().family(), u"JetBrains Mono"_s);
    }

    void importFromUrl_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("text"); // the editor's text afterwards
        QTest::addColumn<QString>("report"); // the start of the message shown, empty for none

        QTest::newRow("a script") << u"/script.js"_s << true << QString::fromUtf8(imported) << QString();
        QTest::newRow("no body gives an empty editor") << u"/empty.js"_s << true << QString() << QString();
        // An error page is a failure, never text for the editor.
        QTest::newRow("not found") << u"/missing.js"_s << false << original << u"Import failed: "_s;
        QTest::newRow("not UTF-8") << u"/latin1.yaml"_s << false << original
                                   << u"Import failed: The content is not valid UTF-8 text"_s;
        QTest::newRow("nobody listening") << u"http://127.0.0.1:1/x.js"_s << false << original << u"Import failed: "_s;
    }

    void importFromUrl()
    {
        QFETCH(QString, path);
        QFETCH(bool, replaced);
        QFETCH(QString, text);
        QFETCH(QString, report);

        EditorPage* page = openPage();
        const QString target = path.startsWith(u'/') ? url(path) : path;
        QCOMPARE(awaitTask(page->importFromUrl(target)), replaced);
        QCOMPARE(page->text(), text);
        const QString shown = takeReport();
        QVERIFY2(report.isEmpty() ? shown.isEmpty() : shown.startsWith(report), qPrintable(shown));
        // A failure always says why.
        QVERIFY(report.isEmpty() || shown.size() > 15);

        // Undo is offered exactly when something was put in, and one undo takes it all back.
        QCOMPARE(menuEntryEnabled(*page, u"undo"_s), replaced);
        QVERIFY(!menuEntryEnabled(*page, u"redo"_s));
        if (replaced) {
            QVERIFY(page->saveButton()->isEnabled());
            page->editor()->undo();
            QCOMPARE(page->text(), original);
            QVERIFY(!page->saveButton()->isEnabled());
            QVERIFY(menuEntryEnabled(*page, u"redo"_s));
        }
    }

    void importFromFile_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // none: no file at all
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("report");

        QTest::newRow("UTF-8 with a BOM and CJK")
            << QByteArray("\xef\xbb\xbf// \xe8\xa7\x84\xe5\x88\x99\n") << true << QString();
        QTest::newRow("Latin-1") << notUtf8 << false << u"Import failed: The content is not valid UTF-8 text"_s;
        QTest::newRow("cut inside a character")
            << QByteArray("// \xe8\xa7") << false << u"Import failed: The content is not valid UTF-8 text"_s;
        QTest::newRow("missing file") << QByteArray() << false << u"Import failed: "_s;
    }

    void importFromFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, replaced);
        QFETCH(QString, report);

        const QString path = _dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        if (!bytes.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        EditorPage* page = openPage();
        QCOMPARE(awaitTask(page->importFromFile(path)), replaced);
        if (replaced) {
            QCOMPARE(page->text(), u"// 规则\n"_s);
            page->editor()->undo();
        } else {
            const QString shown = takeReport();
            QVERIFY2(shown.startsWith(report) && shown.size() > 15, qPrintable(shown));
        }
        QCOMPARE(page->text(), original);
    }

    void findBarCounts()
    {
        EditorPage* page = openPage(u"t"_s, u"config\nconfig.mode\nreturn config;"_s);
        QVERIFY(!page->findPanel()->isVisible());
        // The Search entry opens the bar.
        for (const PopupMenuItemData& item : page->moreMenuItems()) {
            if (item.label == u"Search"_s)
                item.onPressed();
        }
        QVERIFY(page->findController()->isOpen());
        QTRY_VERIFY(page->findPanel()->isVisible());
        QCOMPARE(page->findPanel()->height(), FindPanel::desktopHeight);
        QCOMPARE(page->findPanel()->resultLabel()->text(), u"none"_s);
        // Compact buttons round 16-pixel glyphs; the close button filled (tonal).
        for (IconButton* button : { page->findPanel()->nextButton(), page->findPanel()->previousButton(),
                 page->findPanel()->closeButton() }) {
            QCOMPARE(button->iconSize(), QSize(16, 16));
            QCOMPARE(button->size(), QSize(24, 24));
        }
        QVERIFY(page->findPanel()->closeButton()->isChecked());
        QVERIFY(!page->findPanel()->nextButton()->isChecked());
        {
            // The glyph is drawn at its size, not squeezed by the theme's padding: the close
            // mark spans most of its 16 pixels on the tonal fill.
            const QImage shot = page->findPanel()->closeButton()->grab().toImage();
            const QRgb fill = shot.pixel(shot.width() / 2, 3 * int(shot.devicePixelRatio()));
            int left = shot.width(), right = -1;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    if (qAbs(qGray(shot.pixel(x, y)) - qGray(fill)) > 40) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            QVERIFY2(
                right - left + 1 >= int(8 * shot.devicePixelRatio()), qPrintable(QString::number(right - left + 1)));
        }
        // Enter without a result does nothing.
        QTest::keyClick(page->findPanel()->input(), Qt::Key_Return);
        QCOMPARE(page->findPanel()->resultLabel()->text(), u"none"_s);
        QTest::keyClicks(page->findPanel()->input(), u"config"_s);
        QCOMPARE(page->findPanel()->resultLabel()->text(), u"1/3"_s);
        QTest::keyClick(page->findPanel()->input(), Qt::Key_Return);
        QCOMPARE(page->findPanel()->resultLabel()->text(), u"2/3"_s);
        QCOMPARE(page->editor()->textCursor().selectionStart(), 7);
        // An import changes the matches under the open bar.
        page->editor()->replaceAll(u"config"_s);
        QCOMPARE(page->findPanel()->resultLabel()->text(), u"1/1"_s);
        page->findPanel()->closeButton()->click();
        QVERIFY(!page->findController()->isOpen());
        QTRY_VERIFY(!page->findPanel()->isVisible());
    }

    void leavingAsksTheOwner()
    {
        QList<QStringList> asked;
        bool answer = false;
        auto* page = new EditorPage(
            u"name"_s, original, { Language::javaScript }, {},
            [&](QWidget*, QString title, QString text) -> QCoro::Task<bool> {
                asked << QStringList { title, text };
                co_return answer;
            },
            _window.get());
        page->editor()->replaceAll(u"x"_s);
        QVERIFY(!awaitTask(page->handlePop()));
        answer = true;
        QVERIFY(awaitTask(page->handlePop()));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.last(), (QStringList { u"name"_s, u"x"_s }));
    }
};

KARVO_TEST_GUI_MAIN(TestEditorPage)
#include "tst_editor_page.moc"
