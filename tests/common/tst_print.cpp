#include <QTest>
#include <QThread>

#include "common/framework_errors.h"
#include "common/print.h"
#include "common/sensitive_filter.h"
#include "test_main.h"

using namespace karvo;
using namespace Qt::StringLiterals;

class TestPrint : public QObject
{
    Q_OBJECT

private:
    QList<std::pair<QString, LogLevel>> _lines;

private Q_SLOTS:
    void init()
    {
        _lines.clear();
        commonPrint().setAppLogSink([this](const QString& line, LogLevel level) { _lines.append({ line, level }); });
    }

    void cleanup() { commonPrint().setAppLogSink({}); }

    void masksUrlsAndSecrets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("url with path and query")
            << u"fetch https://sub.example.com/api/v1?token=abc&flag=1 done"_s << u"[APP] fetch **** done"_s;
        QTest::newRow("closing parenthesis stays") << u"(see http://a.b/c)"_s << u"[APP] (see ****)"_s;
        QTest::newRow("angle brackets and quotes end a url")
            << u"<http://a.b/c> \"https://d.e/f\""_s << u"[APP] <****> \"****\""_s;
        QTest::newRow("upper-case url alone is kept") << u"GET HTTPS://A.B/C"_s << u"[APP] GET HTTPS://A.B/C"_s;
        QTest::newRow("upper-case url masked beside a lower-case one")
            << u"HTTPS://A.B/C then http://d.e"_s << u"[APP] **** then ****"_s;
        QTest::newRow("plain text") << u"启动成功"_s << u"[APP] 启动成功"_s;
        QTest::newRow("query-style token") << u"saved token=abc123; ok"_s << u"[APP] saved token=****; ok"_s;
        QTest::newRow("json secrets")
            << u"{\"auth_token\":\"t0k\",\"password\": \"pw\",\"email\":\"a@b.c\"}"_s
            << u"[APP] {\"auth_token\":\"****\",\"password\": \"****\",\"email\":\"a@b.c\"}"_s;
        QTest::newRow("authorization header") << u"Authorization: Bearer xyz.abc"_s << u"[APP] Authorization: ****"_s;
        QTest::newRow("registered secret anywhere") << u"login s3cr3t-value failed"_s << u"[APP] login **** failed"_s;
    }

    void masksUrlsAndSecrets()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        commonPrint().addSecret(u"s3cr3t-value"_s);
        commonPrint().log(text, LogLevel::warning);
        commonPrint().removeSecret(u"s3cr3t-value"_s);
        QCOMPARE(_lines.size(), 1);
        QCOMPARE(_lines.first().first, line);
        QCOMPARE(_lines.first().second, LogLevel::warning);
    }

    void linesReachTheListOnlyWhileASinkIsAttached()
    {
        commonPrint().log(u"one"_s);
        commonPrint().setAppLogSink({});
        commonPrint().log(u"two"_s);
        QCOMPARE(_lines.size(), 1);
        QCOMPARE(_lines.first().first, u"[APP] one"_s);
        QCOMPARE(_lines.first().second, LogLevel::info);
    }

    // What the framework reports at warning level and above reaches the log, once, with where it
    // came from; its debug and info lines do not.
    void frameworkErrorsAreLogged()
    {
        logFrameworkErrors();
        logFrameworkErrors();
        qDebug("framework debug line");
        qInfo("framework info line");
        qWarning("framework warning line");
        qCritical("framework critical line");
        QCOMPARE(_lines.size(), 2);
        QVERIFY2(_lines.at(0).first.startsWith(u"[APP] exception: framework warning line stack: "_s),
            qPrintable(_lines.at(0).first));
        QVERIFY(_lines.at(1).first.startsWith(u"[APP] exception: framework critical line stack: "_s));
        QCOMPARE(_lines.at(0).second, LogLevel::warning);
        QCOMPARE(_lines.at(1).second, LogLevel::warning);

        // From another thread it is logged on the interface's.
        QThread* thread = QThread::create([] { qWarning("framework warning from a worker"); });
        thread->start();
        thread->wait();
        delete thread;
        QTRY_COMPARE(_lines.size(), 3);
        QVERIFY(_lines.at(2).first.startsWith(u"[APP] exception: framework warning from a worker stack: "_s));
    }

    void filterSensitiveDomains_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString long63 = u"a1"_s.repeated(29) + u"b.xyz"_s;
        const QString long64 = u"a1"_s.repeated(30) + u".xyz"_s;
        QCOMPARE(long63.size(), 63);
        QCOMPARE(long64.size(), 64);

        QTest::newRow("resolve, high score") << u"[DNS] resolve a1b2c3d4e5.xyz"_s << u"[DNS] resolve ****"_s;
        QTest::newRow("resolve, example.com") << u"[DNS] resolve example.com"_s << u"[DNS] resolve example.com"_s;
        QTest::newRow("15 characters is not long")
            << u"[DNS] resolve sub.example.com"_s << u"[DNS] resolve sub.example.com"_s;
        QTest::newRow("hyphen and digit on a suspicious top") << u"[DNS] resolve x-9.top"_s << u"[DNS] resolve ****"_s;
        QTest::newRow("4 characters can be masked") << u"[DNS] resolve a1.b"_s << u"[DNS] resolve ****"_s;
        QTest::newRow("63 characters") << u"[DNS] resolve "_s + long63 << u"[DNS] resolve ****"_s;
        QTest::newRow("64 characters never") << u"[DNS] resolve "_s + long64 << u"[DNS] resolve "_s + long64;
        QTest::newRow("arrow line") << u"[DNS] a1b2c3d4e5.xyz --> 10.0.0.1"_s << u"[DNS] **** --> 10.0.0.1"_s;
        QTest::newRow("cache hit") << u"[DNS] cache hit a1b2c3d4e5.xyz"_s << u"[DNS] cache hit ****"_s;
        QTest::newRow("resolve error") << u"[DNS] resolve a1b2c3d4e5.xyz error: timeout"_s
                                       << u"[DNS] resolve **** error: timeout"_s;
        QTest::newRow("not a DNS line") << u"dial a1b2c3d4e5.xyz"_s << u"dial a1b2c3d4e5.xyz"_s;
        QTest::newRow("exempt subdomain")
            << u"[DNS] resolve x1y2-cdn.github.com"_s << u"[DNS] resolve x1y2-cdn.github.com"_s;
        QTest::newRow("exempt only as whole labels") << u"[DNS] resolve x1y2-github.com"_s << u"[DNS] resolve ****"_s;
        QTest::newRow("local names exempt") << u"[DNS] resolve a1b2.local"_s << u"[DNS] resolve a1b2.local"_s;
        QTest::newRow("local must be a whole label") << u"[DNS] resolve a1b2.xlocal"_s << u"[DNS] resolve ****"_s;
        QTest::newRow("exempt match ignores case")
            << u"[DNS] resolve a1b2c3.GitHub.com"_s << u"[DNS] resolve a1b2c3.GitHub.com"_s;

        QTest::newRow("private and loopback addresses stay")
            << u"192.168.1.10 10.8.0.5 172.20.0.1 127.0.0.1"_s << u"192.168.1.10 10.8.0.5 172.20.0.1 127.0.0.1"_s;
        QTest::newRow("public addresses masked")
            << u"172.32.0.1 203.0.113.7 198.51.100.24"_s << u"172.***.***.*1 203.***.***.*7 198.***.***.*4"_s;
        QTest::newRow("link-local, shared and impossible addresses are public")
            << u"169.254.1.1 100.64.0.9 999.1.1.1"_s << u"169.***.***.*1 100.***.***.*9 999.***.***.*1"_s;
        QTest::newRow("address between Chinese text") << u"连接203.0.113.7失败"_s << u"连接203.***.***.*7失败"_s;
        QTest::newRow("ipv6 link-local") << u"dial [fe80::1]:53"_s << u"dial [fe80:****:****:****]:53"_s;
        QTest::newRow("ipv6 loopback") << u"[::1]"_s << u"[:****:****:****]"_s;
        QTest::newRow("bracketed hex without colon") << u"[abcdef] [DNS]"_s << u"[abcdef] [DNS]"_s;
    }

    void filterSensitiveDomains()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(karvo::filterSensitiveDomains(text), shown);
    }
};

KARVO_TEST_MAIN(TestPrint)
#include "tst_print.moc"
