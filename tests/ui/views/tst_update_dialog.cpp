#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "await_task.h"
#include "test_main.h"
#include "ui/navigation/overlay.h"
#include "ui/views/update/update_dialog.h"

using namespace karvo;
using namespace Qt::StringLiterals;
using karvo::test::startTask;

// The offer of a new version: its texts, the notes shown as written, and the answer of each
// button.
class TestUpdateDialog : public QObject
{
    Q_OBJECT

private:
    static QStringList labelTexts(const QWidget* dialog)
    {
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

private Q_SLOTS:
    void offersTheVersionAndAnswersEachButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("download") << u"updateDownload"_s << QVariant(true);
        QTest::newRow("cancel") << u"updateCancel"_s << QVariant(false);
        // Escape dismisses: nothing chosen, so nothing is downloaded.
        QTest::newRow("escape") << QString() << QVariant();
    }

    void offersTheVersionAndAnswersEachButton()
    {
        QFETCH(QString, button);
        QFETCH(QVariant, answer);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* dialog = new UpdateDialog(u"Faster <b>start</b>\nFixes"_s, u"macOS (Intel)"_s, u"2.1.0"_s);
        auto answered = startTask(showDialog(&window, dialog));

        const QStringList texts = labelTexts(dialog);
        QVERIFY2(texts.contains(u"Discover the new version"_s), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(u"2.1.0 (macOS (Intel))"_s));
        // Release notes are outside text: markup in them is shown, not obeyed.
        QVERIFY2(texts.filter(u"Faster &lt;b&gt;start&lt;/b&gt;<br>Fixes"_s).size() == 1, qPrintable(texts.join(u'|')));
        QCOMPARE(dialog->findChild<QPushButton*>(u"updateCancel"_s)->text(), u"Cancel"_s);
        QCOMPARE(dialog->findChild<QPushButton*>(u"updateDownload"_s)->text(), u"Go to download"_s);
        QVERIFY(dialog->sizeHint().width() <= 500);
        QVERIFY(dialog->sizeHint().height() >= 200 && dialog->sizeHint().height() <= 400);

        // The keyboard is in the dialog from the start.
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        if (button.isEmpty())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        QTRY_VERIFY(answered->done);
        QCOMPARE(answered->value, answer);
    }
};

KARVO_TEST_GUI_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
