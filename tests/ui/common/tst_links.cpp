#include <QApplication>
#include <QTest>

#include "controller/shell.h"
#include "l10n/app_localizations.h"
#include "recording_launcher.h"
#include "ui/common/links.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/snack_bar.h"

#include "test_main.h"

using namespace karvo;
using karvo::test::RecordingLauncher;

class TestLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void allowed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("webOrMail");
        QTest::newRow("https") << u"https://example.com/a?b=1"_qs << true << true;
        QTest::newRow("http, upper-case scheme") << u"HTTP://example.com"_qs << true << true;
        QTest::newRow("spaces around") << u"  https://example.com  "_qs << true << true;
        QTest::newRow("mailto") << u"mailto:help@example.com"_qs << false << true;
        QTest::newRow("file") << u"file:///etc/passwd"_qs << false << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_qs << false << false;
        QTest::newRow("custom scheme") << u"chatwoot://https://host/token"_qs << false << false;
        QTest::newRow("no host") << u"https://"_qs << false << false;
        QTest::newRow("relative") << u"/path/only"_qs << false << false;
        QTest::newRow("empty") << QString() << false << false;
    }

    void allowed()
    {
        QFETCH(QString, text);
        QFETCH(bool, web);
        QFETCH(bool, webOrMail);
        QCOMPARE(allowedLink(text).isValid(), web);
        QCOMPARE(allowedLink(text, LinkPolicy::webOrMail).isValid(), webOrMail);
    }

    void onlyAllowedLinksReachTheLauncher()
    {
        auto launcher = std::make_shared<RecordingLauncher>();
        shell().setUrlLauncher(launcher);
        QVERIFY(!openExternalLink(nullptr, u"file:///etc/passwd"_qs));
        QVERIFY(launcher->launched.isEmpty());
        QVERIFY(openExternalLink(nullptr, u"https://example.com"_qs));
        QCOMPARE(launcher->launched, QList<QUrl> { QUrl(u"https://example.com"_qs) });
        launcher->answer = false;
        QVERIFY(!openExternalLink(nullptr, u"https://example.com/down"_qs));
    }

    void aRefusedLinkSaysSoOnScreen()
    {
        auto launcher = std::make_shared<RecordingLauncher>();
        shell().setUrlLauncher(launcher);
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(!openExternalLink(&window, u"file:///etc/passwd"_qs));
        QCOMPARE(currentSnackBarText(&window), l10n().linkNotOpened());
        clearSnackBars(&window);
        launcher->answer = false;
        QVERIFY(!openExternalLink(&window, u"https://example.com/down"_qs));
        QCOMPARE(currentSnackBarText(&window), l10n().unableToOpenLink());
        QVERIFY(launcher->launched.size() == 1);
    }
};

KARVO_TEST_GUI_MAIN(TestLinks)
#include "tst_links.moc"
