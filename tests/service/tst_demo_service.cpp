#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTest>

#include "demo_service.h"
#include "test_main.h"

using namespace karvo::standin;
using namespace Qt::StringLiterals;

namespace {

// Whether `answer` holds a whole answer: its head and as much body as its length says.
bool isWhole(const QByteArray& answer)
{
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    const qsizetype lengthAt = answer.indexOf("Content-Length: ");
    if (headEnd < 0 || lengthAt < 0)
        return false;
    const qsizetype lengthEnd = answer.indexOf("\r\n", lengthAt);
    const qsizetype length = answer.mid(lengthAt + 16, lengthEnd - lengthAt - 16).toLongLong();
    return answer.size() >= headEnd + 4 + length;
}

// The answer to a GET of `path` (a POST of `body`, when given), read while the service (in
// this thread) runs.
QByteArray fetch(quint16 port, const QByteArray& path, const std::optional<QByteArray>& body = std::nullopt)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (body) {
        socket.write("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            + "Content-Length: " + QByteArray::number(body->size()) + "\r\n\r\n" + *body);
    } else {
        socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    QByteArray answer;
    // Only keeps a service that never answers from holding the test for ever.
    const QDeadlineTimer guard(60'000);
    while (!isWhole(answer) && !guard.hasExpired()) {
        QTest::qWait(10);
        answer += socket.readAll();
    }
    return answer;
}

} // namespace

// The demo service itself: the demo and every service test stand on it.
class TestDemoService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A client may give up at any moment: before a delayed answer is written, while a silent
    // one is held, or before it has even sent its whole request. The service answers the next
    // client as if nothing had happened.
    void survivesClientsThatHangUp_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("before a delayed answer") << false;
        QTest::newRow("while an answer is held for ever") << true;
    }

    void survivesClientsThatHangUp()
    {
        QFETCH(bool, silent);
        DemoService demo(QStringLiteral(KARVO_DEMO_FIXTURES));
        const quint16 port = demo.listen();
        QVERIFY(port != 0);
        Rule rule;
        rule.path = u"/s.json"_s;
        rule.body = QByteArray("{}");
        rule.delayMs = 200;
        rule.silent = silent;
        demo.addRule(rule);

        for (int i = 0; i < 3; ++i) {
            QTcpSocket quitter;
            quitter.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(quitter.waitForConnected());
            quitter.write("GET /s.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            // Held by the service before the client goes.
            QTRY_COMPARE(demo.requests().size(), i + 1);
            quitter.abort();
        }

        // Asked after the others gave up, answered after their delays ran out (timers of one
        // length fire in the order they were set).
        demo.clearRules();
        rule.silent = false;
        demo.addRule(rule);
        QByteArray answer = fetch(port, "/s.json");
        QVERIFY2(answer.startsWith("HTTP/1.1 200") && answer.endsWith("{}"), answer.constData());

        // Letting go of what is still held, its clients gone, harms nothing either.
        demo.reset();
        answer = fetch(port, "/s.json");
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
    }

    // The demo starts on the sign-in page: its manifest names the client's own release until an
    // offer is switched on over the admin API, and a reset switches it off again.
    void offersANewReleaseOnlyWhenAsked()
    {
        DemoService demo(QStringLiteral(KARVO_DEMO_FIXTURES));
        const quint16 port = demo.listen();
        QVERIFY(port != 0);
        const auto offered = [&] {
            const QByteArray answer = fetch(port, "/sup.json");
            const QByteArray body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
            const Json manifest = Json::parse(body.toStdString(), nullptr, false);
            return QString::fromStdString(manifest.value("/platforms/macos/version"_json_pointer, std::string())) + u'|'
                + QString::fromStdString(manifest.value("version", std::string()));
        };
        const QString own = QStringLiteral(KARVO_VERSION) + u'|' + QStringLiteral(KARVO_VERSION);
        QCOMPARE(offered(), own);

        QVERIFY(fetch(port, "/__admin/update", QByteArray("{\"offer\": true}")).startsWith("HTTP/1.1 200"));
        QCOMPARE(offered(), u"9.9.1|9.9.0"_s);
        QVERIFY(fetch(port, "/__admin/update", QByteArray("{\"offer\": 1}")).startsWith("HTTP/1.1 400"));

        demo.reset();
        QCOMPARE(offered(), own);
    }
};

KARVO_TEST_MAIN(TestDemoService)
#include "tst_demo_service.moc"
