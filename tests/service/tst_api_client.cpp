#include <QTest>

#include "common/json.h"
#include "hostile_server.h"
#include "service/outside_text.h"
#include "service_test_rig.h"
#include "test_main.h"

using namespace Qt::StringLiterals;
using namespace karvo;
using karvo::service::HttpFailure;
using karvo::service::HttpFailureKind;
using karvo::test::ServiceRig;

class TestApiClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headersCarryTheTokenOnlyToTheServiceHost()
    {
        ServiceRig rig;
        rig.run(rig.api->fetchEmailWhitelistConfig());
        const auto anonymous = rig.demo.requestsTo(u"/api/v1/guest/comm/config"_s).value(0);
        QVERIFY(anonymous.header("Authorization").isNull());
        QCOMPARE(anonymous.header("Accept"), "application/json");
        QCOMPARE(anonymous.header("Content-Type"), "application/json");
        QVERIFY(anonymous.header("User-Agent").startsWith("Mozilla/5.0 ("));
        QVERIFY(anonymous.header("User-Agent").endsWith(") Zephlane"));

        rig.run(rig.signIn());
        QCOMPARE(rig.api->token(), rig.demo.demoToken());
        rig.run(rig.api->fetchUserInfo());
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/info"_s).value(0).header("Authorization"),
            rig.demo.demoToken().toUtf8());

        // Another origin (the manifest, storage, a resolver) never sees the token.
        ServiceCall elsewhere;
        elsewhere.path = u"http://localhost:%1/sup.json"_s.arg(rig.demo.port());
        rig.run(rig.api->send(elsewhere));
        QVERIFY(rig.demo.requestsTo(u"/sup.json"_s).value(0).header("Authorization").isNull());
    }

    void tokenLivesInTheKeychainAndSignOutClearsEverything()
    {
        ServiceRig rig;
        rig.run(rig.signIn());
        QCOMPARE(rig.secrets->entries().value(u"auth_token"_s), rig.demo.demoToken());
        rig.run(rig.preferences->setBool(u"autoLogin"_s, true));
        QFile file(rig.home.filePath(u"prefs.json"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(rig.demo.demoToken().toUtf8()));

        rig.run(rig.api->clearSavedToken());
        rig.run(rig.api->clearSavedToken());
        QCOMPARE(rig.api->token(), std::nullopt);
        QCOMPARE(rig.run(rig.preferences->getBool(u"autoLogin"_s)), std::optional<bool>(false));
        QCOMPARE(rig.run(rig.preferences->getString(u"email"_s)), std::optional<QString>(QString()));

        // Signed out, an account read sends nothing.
        const ServiceError error = rig.failure(rig.api->fetchUserInfo());
        QCOMPARE(error.message(), u"Failed to get user info: "_s + l10n().notLoggedInCannotGetUserInfo());
        QCOMPARE(error.kind(), ServiceError::Kind::notLoggedIn);
        QVERIFY(rig.demo.requestsTo(u"/api/v1/user/info"_s).isEmpty());

        // A stored empty token keeps the one in use.
        rig.run(rig.api->saveToken(u"kept"_s));
        rig.run(rig.preferences->setString(u"auth_token"_s, QString()));
        rig.run(rig.api->loadSavedToken());
        QCOMPARE(rig.api->token(), u"kept"_s);
    }

    void loginChecksLocallyAndWordsRefusals_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("sent");
        const AppLocalizations& texts = l10n();
        QTest::newRow("blank e-mail") << u"   "_s << u"secret1"_s << texts.pleaseInputEmail() << false;
        QTest::newRow("empty password") << u"a@b.c"_s << QString() << texts.pleaseInputPassword() << false;
        QTest::newRow("five characters in blanks") << u"a@b.c"_s << u"  12345  "_s << texts.passwordTooShort() << false;
        QTest::newRow("wrong password") << u"demo@karvo.test"_s << u"wrong-password"_s << u"邮箱或密码错误"_s << true;
    }

    void loginChecksLocallyAndWordsRefusals()
    {
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        QFETCH(QString, email);
        QFETCH(QString, password);
        ServiceRig rig;
        const ServiceError error = rig.failure(rig.api->login(email, password));
        QTEST(error.message(), "expected");
        QTEST(!rig.demo.requestsTo(u"/api/v1/passport/auth/login"_s).isEmpty(), "sent");
        QCOMPARE(rig.api->token(), std::nullopt);
    }

    void loginRepliesWithoutAToken_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        const AppLocalizations& texts = l10n();
        QTest::newRow("message trimmed") << R"({"data":null,"message":"  busy  "})"_ba << u"busy"_s;
        // The service's word for success never stands in a failure banner.
        QTest::newRow("success wording") << R"({"data":null,"message":"ok"})"_ba << texts.loginFailedRetry();
        QTest::newRow("success wording in Chinese")
            << R"({"data":null,"message":"操作成功。"})"_ba << texts.loginFailedRetry();
        QTest::newRow("blank message") << R"({"data":null,"message":"  "})"_ba << texts.loginFailedRetry();
        QTest::newRow("empty auth_data") << R"({"data":{"auth_data":""}})"_ba << texts.loginFailedRetry();
        QTest::newRow("not an object") << R"([1,2])"_ba << u"Login failed, server returned format error (200)"_s;
        QTest::newRow("no body") << QByteArray() << texts.loginFailedEmptyData();
    }

    void loginRepliesWithoutAToken()
    {
        QFETCH(QByteArray, body);
        ServiceRig rig;
        rig.demo.addRule(standin::Rule { "POST", u"/api/v1/passport/auth/login"_s, 200, body });
        QTEST(rig.failure(rig.api->login(u"a@b.c"_s, u"secret1"_s)).message(), "expected");
    }

    void passwordsTravelOnlyOverHttpsOrToThisComputer_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("prefix");
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        const AppLocalizations& texts = l10n();
        QTest::newRow("sign-in") << 0 << texts.loginFailed();
        QTest::newRow("registration") << 1 << texts.registerFailed();
        QTest::newRow("password reset") << 2 << texts.resetPasswordFailed();
        QTest::newRow("password change") << 3 << texts.changePasswordFailed();
    }

    void passwordsTravelOnlyOverHttpsOrToThisComputer()
    {
        QFETCH(int, operation);
        ServiceRig rig;
        rig.run(rig.api->saveToken(u"token"_s));
        // A plain-http host that is not this computer: the demo, reached by another name.
        setSelectedServiceBaseUrl(u"http://service.example/api/v1"_s);
        rig.api->updateBaseUrl();
        const auto attempt = [&]() -> QCoro::Task<> {
            switch (operation) {
            case 0:
                co_await rig.api->login(u"a@b.c"_s, u"secret1"_s);
                break;
            case 1:
                co_await rig.api->register_(u"a@b.c"_s, u"secret1"_s, QString());
                break;
            case 2:
                co_await rig.api->resetPassword(u"a@b.c"_s, u"1234"_s, u"secret1"_s);
                break;
            default:
                co_await rig.api->changePassword(u"secret1"_s, u"secret2"_s);
            }
        };
        const ServiceError error = rig.failure(attempt());
        QFETCH(QString, prefix);
        QCOMPARE(error.message(), prefix + u": "_s + l10n().passwordNeedsHttps() + u" (service.example)"_s);
        QCOMPARE(error.kind(), ServiceError::Kind::network);
        QVERIFY(rig.waits.isEmpty());

        QVERIFY(ApiService::mayCarryPassword(QUrl(u"https://service.example/api/v1"_s)));
        QVERIFY(ApiService::mayCarryPassword(QUrl(u"http://127.0.0.1:8080/api/v1"_s)));
        QVERIFY(ApiService::mayCarryPassword(QUrl(u"http://[::1]/api/v1"_s)));
        QVERIFY(ApiService::mayCarryPassword(QUrl(u"http://LOCALHOST/api/v1"_s)));
        QVERIFY(!ApiService::mayCarryPassword(QUrl(u"http://127.0.0.1.example/api/v1"_s)));
        QVERIFY(!ApiService::mayCarryPassword(QUrl(u"ftp://127.0.0.1/api/v1"_s)));
    }

    // Replies of 50 MB in the shapes a hostile or broken service sends: the download stops at
    // the limit, long before the whole reply is read, and the failure says why.
    void hugeRepliesStopAtTheLimit_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("filler");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("declareLength");
        QTest::newRow("huge message") << "{\"data\":null,\"message\":\""_ba
                                      << "a"_ba
                                      << "\"}"_ba << true;
        QTest::newRow("huge message, no length") << "{\"data\":null,\"message\":\""_ba
                                                 << "a"_ba
                                                 << "\"}"_ba << false;
        QTest::newRow("trailing blanks") << R"({"data":null,"message":"m"})"_ba
                                         << " "_ba << QByteArray() << false;
        QTest::newRow("unused field") << "{\"data\":null,\"junk\":\""_ba
                                      << "x"_ba
                                      << "\",\"message\":\"m\"}"_ba << false;
    }

    void hugeRepliesStopAtTheLimit()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, filler);
        QFETCH(QByteArray, tail);
        QFETCH(bool, declareLength);
        constexpr qint64 replySize = 50 * 1024 * 1024;
        ServiceRig rig;
        test::HostileServer hostile;
        hostile.sendLarge({ head, filler.at(0), tail, replySize }, declareLength);
        setSelectedServiceBaseUrl(hostile.baseUrl());
        rig.api->updateBaseUrl();

        const ServiceError error = rig.failure(rig.api->login(u"a@b.c"_s, u"secret1"_s));
        QCOMPARE(error.message(), l10n().loginFailed() + u": "_s + l10n().responseDataTooLarge());
        // The client stopped taking it at its limit: most of the reply never left the server.
        // (At most the limit and the kernel's receive buffer, up to 32 MiB here, went out.)
        QVERIFY2(hostile.bytesSent() < replySize, qPrintable(QString::number(hostile.bytesSent())));
        QCOMPARE(hostile.requests(), 1);
    }

    // A message under the size limit but far too long for a banner is cut where it is read.
    void longServerTextsAreBoundedWhereTheyAreRead()
    {
        ServiceRig rig;
        const QByteArray message(2 * 1024 * 1024, 'a');
        rig.demo.addRule(standin::Rule {
            "POST", u"/api/v1/passport/auth/login"_s, 200, "{\"data\":null,\"message\":\""_ba + message + "\"}"_ba });
        const QString shown = rig.failure(rig.api->login(u"a@b.c"_s, u"secret1"_s)).message();
        QCOMPARE(shown.size(), service::maxLineCharacters);
        QVERIFY(shown.endsWith(u'…'));

        rig.demo.addRule(
            standin::Rule { "GET", u"/api/v1/guest/comm/config"_s, 500, "{\"message\":\""_ba + message + "\"}"_ba });
        QCOMPARE(rig.failure(rig.api->fetchEmailWhitelistConfig()).message().size(), service::maxLineCharacters);

        QCOMPARE(service::boundedText(u"ab😀"_s, 3), u"ab…"_s);
        QCOMPARE(service::boundedText(u"a😀b"_s, 3), u"a…"_s);
        QCOMPARE(service::boundedText(u"abc"_s, 3), u"abc"_s);
    }

    // A reply that trickles in never trips the silence time-out: the operation's deadline
    // ends it, with the catalog's time-out text, and it is not sent again.
    void tricklingRepliesEndAtTheDeadline()
    {
        ServiceRig rig;
        test::HostileServer hostile;
        hostile.sendTrickle(std::chrono::milliseconds(20));
        setSelectedServiceBaseUrl(hostile.baseUrl());
        rig.api->updateBaseUrl();
        rig.api->setOperationDeadline(std::chrono::milliseconds(400));

        const ServiceError signIn = rig.failure(rig.api->login(u"a@b.c"_s, u"secret1"_s));
        QCOMPARE(signIn.message(), l10n().networkConnectionTimeout());
        QCOMPARE(signIn.kind(), ServiceError::Kind::timeout);
        QCOMPARE(hostile.requests(), 1);

        const ServiceError read = rig.failure(rig.api->fetchEmailWhitelistConfig());
        QCOMPARE(read.message(), l10n().requestTimeout());
        QCOMPARE(read.kind(), ServiceError::Kind::timeout);
        QCOMPARE(hostile.requests(), 2);
        QVERIFY(rig.waits.isEmpty());
    }

    void sizeGuardCountsCharactersOfTheDecodedBody()
    {
        ServiceRig rig;
        const qsizetype limit = ApiService::maxResponseCharacters;
        // A JSON string body's text form is the string itself.
        rig.demo.addRule(standin::Rule { "GET", u"/api/v1/exact"_s, 200, '"' + QByteArray(limit, 'a') + '"',
            "application/json", 0, false, false, 1 });
        rig.demo.addRule(standin::Rule { "GET", u"/api/v1/over"_s, 200, '"' + QByteArray(limit + 1, 'a') + '"',
            "application/json", 0, false, false, 1 });
        ServiceCall exact;
        exact.path = u"/exact"_s;
        QCOMPARE(rig.run(rig.api->send(exact)).data->get_ref<const std::string&>().size(), size_t(limit));

        ServiceCall over;
        over.path = u"/over"_s;
        try {
            rig.run(rig.api->send(over));
            QFAIL("a reply over the limit passed");
        } catch (const HttpFailure& failure) {
            QCOMPARE(failure.kind, HttpFailureKind::unknown);
            QCOMPARE(failure.cause, l10n().responseDataTooLarge());
            QCOMPARE(ApiService::handleError(std::make_exception_ptr(failure), u"P"_s).message(),
                u"P: "_s + l10n().responseDataTooLarge());
        }
        QCOMPARE(rig.waits.size(), 0);
    }

    void readsAreRetriedAfterTimeOutsWithGrowingWaits()
    {
        ServiceRig rig;
        rig.api->httpOptions().receiveTimeout = std::chrono::milliseconds(150);
        rig.demo.addRule(
            standin::Rule { "GET", u"/api/v1/user/notice/fetch"_s, 200, std::nullopt, "application/json", 2000 });
        rig.run(rig.signIn());
        const ServiceError error = rig.failure(rig.api->fetchNotices());
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/notice/fetch"_s).size(), 4);
        QCOMPARE(rig.waits,
            (QList<std::chrono::milliseconds> {
                std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(3) }));
        QCOMPARE(error.message(), l10n().getNoticeFailed() + u": "_s + l10n().networkRequestFailed());
    }

    void aPostThatMayHaveArrivedIsNeverSentAgain()
    {
        ServiceRig rig;
        rig.api->httpOptions().receiveTimeout = std::chrono::milliseconds(150);
        rig.demo.addRule(
            standin::Rule { "POST", u"/api/v1/user/ticket/save"_s, 200, std::nullopt, "application/json", 2000 });
        rig.run(rig.signIn());
        const ServiceError error = rig.failure(rig.api->createTicket(u"s"_s, 1, u"m"_s));
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/ticket/save"_s).size(), 1);
        QVERIFY(rig.waits.isEmpty());
        QCOMPARE(error.kind(), ServiceError::Kind::timeout);
        QVERIFY(error.message().startsWith(l10n().createTicketFailed() + u": "_s));
    }

    void aPostThatCannotHaveArrivedIsRetried()
    {
        ServiceRig rig;
        rig.run(rig.signIn());
        // Nothing listens there: the connection is refused before anything is sent.
        setSelectedServiceBaseUrl(u"http://127.0.0.1:9/api/v1"_s);
        rig.api->updateBaseUrl();
        const ServiceError error = rig.failure(rig.api->createTicket(u"s"_s, 1, u"m"_s));
        QCOMPARE(rig.waits.size(), 3);
        QCOMPARE(error.message(), l10n().createTicketFailed() + u": "_s + l10n().networkRequestFailed());
    }

    void cancelledAndRefusedRepliesAreNotRetried()
    {
        ServiceRig rig;
        rig.demo.addRule(standin::Rule { "GET", u"/api/v1/guest/comm/config"_s, 500, R"({"message":"down"})"_ba });
        const ServiceError error = rig.failure(rig.api->fetchEmailWhitelistConfig());
        QCOMPARE(error.message(), u"down"_s);
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/guest/comm/config"_s).size(), 1);
        QVERIFY(rig.waits.isEmpty());
    }

    void gateRunsTenAndWakesWaitersInOrder()
    {
        ServiceRig rig;
        QList<Completer<void>> releases(13);
        QList<int> started;
        std::vector<QCoro::Task<int>> tasks;
        for (int i = 0; i < 13; ++i) {
            tasks.push_back(rig.api->executeRequest<int>([&, i]() -> QCoro::Task<int> {
                started.append(i);
                co_await releases[i].future();
                co_return i;
            }));
        }
        QTRY_COMPARE(started.size(), 10);
        QCOMPARE(rig.api->activeRequests(), 10);
        releases[4].complete();
        releases[0].complete();
        QTRY_COMPARE(started.size(), 12);
        QCOMPARE(started.mid(10), (QList<int> { 10, 11 }));
        for (int i = 1; i < 13; ++i) {
            if (!releases[i].isCompleted())
                releases[i].complete();
        }
        for (int i = 0; i < 13; ++i)
            QCOMPARE(rig.run(std::move(tasks[i])), i);
        QCOMPARE(started.last(), 12);
        QCOMPARE(rig.api->activeRequests(), 0);
    }

    void failedRequestsGiveTheirSlotBack()
    {
        ServiceRig rig;
        for (int i = 0; i < 12; ++i) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, rig.run(rig.api->executeRequest<int>([]() -> QCoro::Task<int> {
                throw std::runtime_error("boom");
                co_return 0;
            })));
        }
        QCOMPARE(rig.api->activeRequests(), 0);
    }

    void failuresAreWordedBehindThePrefix_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("ownMessage");
        QTest::addColumn<QString>("expected");
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        const QString failed = l10n().networkRequestFailed();
        const int bad = int(HttpFailureKind::badResponse);
        QTest::newRow("server message") << bad << R"({"message":"no"})"_ba << u"x"_s << u"no"_s;
        QTest::newRow("server message untrimmed") << bad << R"({"message":" no "})"_ba << u"x"_s << u" no "_s;
        QTest::newRow("numeric message") << bad << R"({"message":42})"_ba << u"x"_s << u"42"_s;
        QTest::newRow("blank message") << bad << R"({"message":"   "})"_ba << u"own"_s << u"P: own"_s;
        QTest::newRow("text body") << bad << R"("<html>")"_ba << u"own"_s << u"P: own"_s;
        QTest::newRow("object message") << bad << R"({"message":{"a":1}})"_ba << QString() << uR"({"a":1})"_s;
        QTest::newRow("nothing") << int(HttpFailureKind::connectionError) << QByteArray() << u" "_s
                                 << u"P: "_s + failed;
    }

    void failuresAreWordedBehindThePrefix()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, body);
        QFETCH(QString, ownMessage);
        std::optional<service::HttpReply> reply;
        if (!body.isEmpty())
            reply = service::HttpReply { 400, body, json::parse(body), {} };
        const HttpFailure failure(HttpFailureKind(kind), ownMessage, reply);
        QTEST(ApiService::handleError(std::make_exception_ptr(failure), u"P"_s).message(), "expected");
    }

    void ownTextsAndReadErrorsAreWordedToo()
    {
        AppLocalizations::load(Locale { u"en"_s, std::nullopt, std::nullopt });
        QCOMPARE(ApiService::handleError(std::make_exception_ptr(OperationFailure { u"mine"_s }), u"P"_s).message(),
            u"P: mine"_s);
        const ServiceError read
            = ApiService::handleError(std::make_exception_ptr(ReadError(u"data"_s, u"expected a boolean"_s)), u"P"_s);
        QCOMPARE(read.message(), u"P: data: expected a boolean"_s);
        QCOMPARE(read.kind(), ServiceError::Kind::badData);
    }

    // A guard that catches the project's error type catches the client's failures too, and
    // they keep what the wording needs.
    void clientFailuresAreTheProjectErrorType()
    {
        HttpFailure transport(
            HttpFailureKind::badResponse, u"refused"_s, service::HttpReply { 503, "{}", json::Json::object(), {} });
        transport.cause = u"limit"_s;
        try {
            throw transport;
        } catch (const KarvoError& error) {
            QCOMPARE(error.message(), u"refused"_s);
            const auto* failure = dynamic_cast<const HttpFailure*>(&error);
            QVERIFY(failure);
            QCOMPARE(failure->kind, HttpFailureKind::badResponse);
            QCOMPARE(failure->cause, u"limit"_s);
            QCOMPARE(failure->response->statusCode, 503);
        }
        try {
            throw OperationFailure(u"no token"_s, ServiceError::Kind::notLoggedIn);
        } catch (const KarvoError& error) {
            QCOMPARE(errorText(std::current_exception()), u"no token"_s);
            QCOMPARE(dynamic_cast<const OperationFailure&>(error).kind(), ServiceError::Kind::notLoggedIn);
        }
    }

    void moneyShowsTheSymbolAndTwoDecimals()
    {
        ApiService::resetCurrencySymbol();
        QCOMPARE(ApiService::formatCents(1999), u"¥19.99"_s);
        QCOMPARE(ApiService::formatCents(5), u"¥0.05"_s);
        QCOMPARE(ApiService::formatCents(-150), u"¥-1.50"_s);
    }
};

KARVO_TEST_MAIN(TestApiClient)
#include "tst_api_client.moc"
