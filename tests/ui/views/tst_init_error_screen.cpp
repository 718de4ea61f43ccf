#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "test_main.h"
#include "ui/views/startup_error/init_error_screen.h"

using namespace karvo;
using namespace Qt::StringLiterals;

class TestInitErrorScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesErrorAndStackTrace()
    {
        QCOMPARE(InitErrorScreen::detailsText(u"x"_s, QString()), u"=== ERROR ===\nx\n\n=== STACK TRACE ===\n"_s);

        InitErrorScreen screen(u"database is locked"_s, u"#0 main"_s);
        screen.resize(400, 600);
        screen.show();
        auto* error = screen.findChild<QLabel*>(u"errorText"_s);
        QVERIFY(error);
        QCOMPARE(error->text(), u"database is locked"_s);
        QVERIFY(error->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(screen.findChild<QLabel*>(u"stackTraceText"_s)->textInteractionFlags() & Qt::TextSelectableByMouse);

        QTest::mouseClick(screen.findChild<QPushButton*>(u"copyDetails"_s), Qt::LeftButton);
        QCOMPARE(
            QApplication::clipboard()->text(), u"=== ERROR ===\ndatabase is locked\n\n=== STACK TRACE ===\n#0 main"_s);
        auto* snackBar = screen.findChild<QLabel*>(u"snackBar"_s);
        QVERIFY(snackBar->isVisible());
        QCOMPARE(snackBar->text(), u"Error details copied to clipboard"_s);
    }

    void stackTraceBoxFollowsTheTheme()
    {
        QCOMPARE(InitErrorScreen::stackTraceBackground(true), QColor(0x21, 0x21, 0x21));
        QCOMPARE(InitErrorScreen::stackTraceBackground(false), QColor(0xEE, 0xEE, 0xEE));
    }
};

KARVO_TEST_GUI_MAIN(TestInitErrorScreen)
#include "tst_init_error_screen.moc"
