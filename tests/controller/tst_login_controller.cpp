#include <QSignalSpy>
#include <QTest>

#include "common/task.h"
#include "controller/auth_forms.h"
#include "l10n/app_localizations.h"
#include "login_test_rig.h"
#include "test_main.h"

using namespace Qt::StringLiterals;
using namespace karvo;
using karvo::test::LoginRig;

namespace {

// Runs the event loop until the controller's host search is over.
bool settled(const LoginController& c)
{
    return QTest::qWaitFor([&] { return !c.isLoadingConfig() && !c.isAutoLoggingIn(); }, 20'000);
}

} // namespace

class TestLoginController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInKeepsWhatTheOptionsAskFor_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<bool>("rememberAccountAfter");
        QTest::addColumn<bool>("passwordKept");
        QTest::newRow("neither option") << false << false << true << false;
        QTest::newRow("remember me") << true << false << true << true;
        QTest::newRow("auto login") << false << true << false << true;
    }

    void signInKeepsWhatTheOptionsAskFor()
    {
        QFETCH(bool, remember);
        QFETCH(bool, autoLogin);
        LoginRig rig;
        LoginController c(rig.services());
        QSignalSpy signedIn(&c, &LoginController::signedIn);
        QSignalSpy pulses(&accountState(), &AccountState::loginSucceeded);
        const bool before = accountState().loginSuccess();
        c.setEmail(rig.demo.demoEmail());
        c.setPassword(rig.demo.demoPassword());
        c.setRememberAccountOption(remember);
        c.setAutoLoginOption(autoLogin);
        rig.run(c.login());

        QCOMPARE(signedIn.size(), 1);
        QCOMPARE(pulses.size(), 1);
        QCOMPARE(accountState().loginSuccess(), !before);
        QCOMPARE(rig.afterSignInCalls, 1);
        QVERIFY(!c.isLoading());
        QCOMPARE(c.errorMessage(), std::nullopt);
        QCOMPARE(rig.boolPreference(u"hasLoggedInBefore"_s), true);
        QCOMPARE(rig.boolPreference(u"autoLogin"_s), autoLogin);
        QFETCH(bool, rememberAccountAfter);
        QCOMPARE(rig.boolPreference(u"rememberAccount"_s), rememberAccountAfter);
        QCOMPARE(rig.stringPreference(u"email"_s), rig.demo.demoEmail());
        QFETCH(bool, passwordKept);
        QCOMPARE(rig.secrets->entries().value(u"password"_s), passwordKept ? rig.demo.demoPassword() : QString());
        QCOMPARE(rig.secrets->entries().value(u"auth_token"_s), rig.demo.demoToken());
        // The preferences file holds neither secret, whatever was ticked.
        const QByteArray file = rig.preferencesFile();
        QVERIFY(file.contains("hasLoggedInBefore"));
        QVERIFY(!file.contains(rig.demo.demoPassword().toUtf8()));
        QVERIFY(!file.contains(rig.demo.demoToken().toUtf8()));
    }

    void twoSignInsFlipTheSignalTwice()
    {
        LoginRig rig;
        LoginController c(rig.services());
        QSignalSpy pulses(&accountState(), &AccountState::loginSucceeded);
        const bool before = accountState().loginSuccess();
        c.setEmail(rig.demo.demoEmail());
        c.setPassword(rig.demo.demoPassword());
        rig.run(c.login());
        rig.run(c.login());
        QCOMPARE(pulses.size(), 2);
        QCOMPARE(accountState().loginSuccess(), before);
    }

    void signInFailuresShowTheirText()
    {
        LoginRig rig;
        LoginController c(rig.services());
        QSignalSpy signedIn(&c, &LoginController::signedIn);
        c.setEmail(rig.demo.demoEmail());

        // Wrong password: the service's words.
        c.setPassword(u"not-the-password"_s);
        rig.run(c.login());
        QCOMPARE(c.errorMessage(), u"邮箱或密码错误"_s);
        QVERIFY(!c.isLoading());

        // The service is down: the client's own failure text, as the client words it.
        rig.demo.addRule(
            standin::Rule { "POST", u"/api/v1/passport/auth/login"_s, 500, "<html>down</html>"_ba, "text/html" });
        const QString expected = rig.failure(rig.api->login(rig.demo.demoEmail(), u"not-the-password"_s)).message();
        rig.run(c.login());
        QCOMPARE(c.errorMessage(), auth::userText(expected));
        QVERIFY(!c.errorMessage()->contains(u"Exception: "_s));
        rig.demo.clearRules();

        // No host selected and none answers.
        rig.forgetHost();
        rig.noLiveHost();
        rig.run(c.login());
        QCOMPARE(c.errorMessage(), l10n().cannotConnectApiHost());

        // Nothing was kept from the failed attempts.
        QCOMPARE(signedIn.size(), 0);
        QCOMPARE(rig.boolPreference(u"hasLoggedInBefore"_s), std::nullopt);
        QVERIFY(!rig.secrets->entries().contains(u"auth_token"_s));
    }

    void signInFindsAHostWhenNoneIsSelected()
    {
        LoginRig rig;
        rig.forgetHost();
        LoginController c(rig.services());
        QSignalSpy signedIn(&c, &LoginController::signedIn);
        c.setEmail(rig.demo.demoEmail());
        c.setPassword(rig.demo.demoPassword());
        rig.run(c.login());
        QCOMPARE(signedIn.size(), 1);
        QCOMPARE(selectedServiceBaseUrl(), rig.demo.apiBaseUrl());
    }

    // A sign-in whose page goes while the service answers ends there: the gone page's form is
    // neither read nor remembered.
    void aPageGoneDuringSignInEndsIt()
    {
        LoginRig rig;
        rig.demo.addRule(
            standin::Rule { "POST", u"/api/v1/passport/auth/login"_s, 200, std::nullopt, "application/json", 300 });
        auto c = std::make_unique<LoginController>(rig.services());
        c->setEmail(rig.demo.demoEmail());
        c->setPassword(rig.demo.demoPassword());
        runDetached(c->login(), u"login"_s);
        QTRY_VERIFY(std::any_of(rig.demo.requests().cbegin(), rig.demo.requests().cend(),
            [](const auto& request) { return request.path.endsWith(u"/passport/auth/login"_s); }));
        c.reset();
        QTRY_VERIFY(rig.api->token().has_value());
        QCOMPARE(rig.boolPreference(u"hasLoggedInBefore"_s), std::nullopt);
    }

    void anEmptyFieldSendsNothing()
    {
        LoginRig rig;
        LoginController c(rig.services());
        c.setEmail(rig.demo.demoEmail());
        rig.run(c.login());
        QVERIFY(rig.demo.requestsTo(u"/api/v1/passport/auth/login"_s).isEmpty());
        QVERIFY(!c.isLoading());
    }

    void failureTextsLoseEveryExceptionPrefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << u"邮箱或密码错误"_s << u"邮箱或密码错误"_s;
        QTest::newRow("prefix") << u"Exception: Login failed"_s << u"Login failed"_s;
        QTest::newRow("twice") << u"Exception: a: Exception: b"_s << u"a: b"_s;
    }

    void failureTextsLoseEveryExceptionPrefix()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(auth::userText(text), shown);
    }

    void optionsExcludeEachOther()
    {
        LoginRig rig;
        LoginController c(rig.services());
        c.setAutoLoginOption(true);
        c.setRememberAccountOption(true);
        QVERIFY(!c.autoLoginOption());
        QVERIFY(c.rememberAccountOption());
        c.setAutoLoginOption(true);
        QVERIFY(!c.rememberAccountOption());
        c.setAutoLoginOption(false);
        QVERIFY(!c.autoLoginOption() && !c.rememberAccountOption());
    }

    void savedSignInFillsTheForm_data()
    {
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("before");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shownPassword");
        QTest::addColumn<bool>("autoTicked");
        QTest::addColumn<bool>("rememberTicked");
        QTest::addColumn<bool>("autoLoginPending");
        QTest::newRow("auto login") << true << false << true << u"a@b.cc"_s << u"pw"_s << u"pw"_s << true << false
                                    << true;
        QTest::newRow("auto login without password")
            << true << false << true << u"a@b.cc"_s << QString() << QString() << true << false << false;
        QTest::newRow("remembered") << false << true << true << u"a@b.cc"_s << u"pw"_s << u"pw"_s << false << true
                                    << false;
        QTest::newRow("no e-mail, signed in before")
            << false << false << true << QString() << QString() << QString() << false << true << false;
        QTest::newRow("nothing asked to be kept")
            << false << false << false << u"a@b.cc"_s << u"pw"_s << QString() << false << false << false;
    }

    void savedSignInFillsTheForm()
    {
        QFETCH(bool, autoLogin);
        QFETCH(bool, remember);
        QFETCH(bool, before);
        QFETCH(QString, email);
        QFETCH(QString, password);
        LoginRig rig;
        rig.forgetHost(); // no automatic sign-in from here
        rig.run(rig.preferences->setBool(u"autoLogin"_s, autoLogin));
        rig.run(rig.preferences->setBool(u"rememberAccount"_s, remember));
        rig.run(rig.preferences->setBool(u"hasLoggedInBefore"_s, before));
        rig.run(rig.preferences->setString(u"email"_s, email));
        rig.run(rig.preferences->setString(u"password"_s, password));
        LoginController c(rig.services());
        QSignalSpy restored(&c, &LoginController::credentialsRestored);
        rig.run(c.loadSavedCredentials());

        QCOMPARE(restored.size(), 1);
        QCOMPARE(c.email(), email);
        QTEST(c.password(), "shownPassword");
        QTEST(c.autoLoginOption(), "autoTicked");
        QTEST(c.rememberAccountOption(), "rememberTicked");
        QVERIFY(c.credentialsLoaded());
        QFETCH(bool, autoLoginPending);
        QCOMPARE(c.autoLoginAttempted(), !autoLoginPending);
    }

    void autoLoginRunsOnceAlthoughBothTriggersFire()
    {
        LoginRig rig;
        rig.saveSignIn(true, rig.demo.demoEmail(), rig.demo.demoPassword(), true);
        LoginController c(rig.services());
        QSignalSpy signedIn(&c, &LoginController::signedIn);
        rig.run(c.initializeApp());
        QVERIFY(settled(c));
        QTRY_COMPARE(signedIn.size(), 1);
        QTest::qWait(50);
        QCOMPARE(signedIn.size(), 1);
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/user/info"_s).size(), 1);
        QVERIFY(rig.demo.requestsTo(u"/api/v1/passport/auth/login"_s).isEmpty());
        QCOMPARE(rig.afterSignInCalls, 1);
        QVERIFY(c.autoLoginAttempted());
    }

    void autoLoginWaitsForTheHostSearch()
    {
        LoginRig rig;
        rig.saveSignIn(true, rig.demo.demoEmail(), rig.demo.demoPassword(), true);
        rig.forgetHost();
        LoginController c(rig.services());
        QSignalSpy signedIn(&c, &LoginController::signedIn);
        rig.run(c.initializeApp());
        QVERIFY(settled(c));
        QTRY_COMPARE(signedIn.size(), 1);
        QVERIFY(c.configLoaded());
    }

    void refusedTokenClearsTheSavedSignIn()
    {
        LoginRig rig;
        rig.saveSignIn(true, rig.demo.demoEmail(), rig.demo.demoPassword(), false);
        rig.run(rig.preferences->setString(u"auth_token"_s, u"expired-token"_s));
        LoginController c(rig.services());
        QSignalSpy signedIn(&c, &LoginController::signedIn);
        rig.run(c.initializeApp());
        QVERIFY(settled(c));
        QTRY_VERIFY(c.autoLoginAttempted() && !c.isAutoLoggingIn());
        QCOMPARE(signedIn.size(), 0);
        QCOMPARE(c.errorMessage(), std::nullopt);
        QVERIFY(!rig.secrets->entries().contains(u"auth_token"_s));
        QVERIFY(!rig.secrets->entries().contains(u"password"_s));
        QCOMPARE(rig.stringPreference(u"email"_s), QString());
        QCOMPARE(rig.boolPreference(u"autoLogin"_s), false);
        QCOMPARE(rig.boolPreference(u"rememberAccount"_s), false);
        // The form keeps what it showed; the user signs in again.
        QCOMPARE(c.email(), rig.demo.demoEmail());
    }

    void unreachableServiceKeepsTheSavedSignIn()
    {
        LoginRig rig;
        rig.saveSignIn(true, rig.demo.demoEmail(), rig.demo.demoPassword(), true);
        rig.demo.addRule(
            standin::Rule { "GET", u"/api/v1/user/info"_s, 200, std::nullopt, "application/json", 0, false, true });
        LoginController c(rig.services());
        QSignalSpy signedIn(&c, &LoginController::signedIn);
        rig.run(c.initializeApp());
        QVERIFY(settled(c));
        QTRY_VERIFY(c.autoLoginAttempted() && !c.isAutoLoggingIn());
        QCOMPARE(signedIn.size(), 0);
        QCOMPARE(rig.secrets->entries().value(u"auth_token"_s), rig.demo.demoToken());
        QCOMPARE(rig.boolPreference(u"autoLogin"_s), true);
    }

    void signInWaitsWhileAutoLoginRuns()
    {
        LoginRig rig;
        rig.saveSignIn(true, rig.demo.demoEmail(), rig.demo.demoPassword(), true);
        rig.demo.addRule(standin::Rule { "GET", u"/api/v1/user/info"_s, 200, std::nullopt, "application/json", 400 });
        LoginController c(rig.services());
        runDetachedForTest(c);
        QTRY_VERIFY(c.isAutoLoggingIn());
        QCOMPARE(c.buttonState(), LoginController::ButtonState::loading);
        rig.run(c.login());
        QVERIFY(rig.demo.requestsTo(u"/api/v1/passport/auth/login"_s).isEmpty());
        QTRY_VERIFY(!c.isAutoLoggingIn());
    }

    void hostSearchRetriesWithGrowingWaits()
    {
        LoginRig rig;
        rig.forgetHost();
        rig.noLiveHost();
        LoginController c(rig.services());
        rig.run(c.initializeApp());
        QVERIFY(settled(c));
        QCOMPARE(c.errorMessage(), l10n().cannotConnectApiHost());
        QCOMPARE(c.configError(), LoginController::ConfigError::noApiHost);
        QVERIFY(c.showConfigRetry());
        QCOMPARE(c.buttonState(), LoginController::ButtonState::action);

        for (int retry = 1; retry <= LoginController::maxRetries; ++retry) {
            const int wait = 1 << retry;
            QCOMPARE(c.retryCountdownText(), u"Retrying in %1s (%2/5)"_s.arg(wait).arg(retry));
            rig.clock.advance(1000);
            if (wait > 1)
                QCOMPARE(c.retryCountdown(), wait - 1);
            rig.clock.advance(qint64(wait - 1) * 1000);
            QVERIFY(settled(c));
            QTRY_VERIFY(!c.isLoadingConfig() && (c.isAutoRetrying() || retry == LoginController::maxRetries));
        }
        // The sixth failure in a row: no more automatic retries.
        QCOMPARE(c.retryCountdownText(), QString());
        QCOMPARE(c.errorMessage(), l10n().cannotConnectApiHost() + u'\n' + l10n().maxRetriesReached());
        QCOMPARE(rig.clock.pendingTimers(), size_t(0));

        // A manual retry starts the count again; a success clears it all.
        c.retryNow();
        QVERIFY(settled(c));
        QTRY_COMPARE(c.retryCountdownText(), u"Retrying in 2s (1/5)"_s);
        rig.demo.reset();
        rig.clock.advance(500);
        c.retryNow();
        QVERIFY(settled(c));
        QTRY_VERIFY(c.configLoaded());
        QVERIFY(!c.showConfigRetry());
        QCOMPARE(c.retryCount(), 0);
        QCOMPARE(c.errorMessage(), std::nullopt);
        QCOMPARE(rig.clock.pendingTimers(), size_t(0));
    }

    void aGonePageStopsTheCountdown()
    {
        LoginRig rig;
        rig.forgetHost();
        rig.noLiveHost();
        auto c = std::make_unique<LoginController>(rig.services());
        rig.run(c->initializeApp());
        QVERIFY(settled(*c));
        QVERIFY(c->isAutoRetrying());
        c->deactivate();
        QCOMPARE(rig.clock.pendingTimers(), size_t(0));
        c.reset();
        rig.clock.advance(5000);
    }

    void inviteCodeFromCopiedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("fragment query") << u"https://x.cc/#/register?code=AB12"_s << u"AB12"_s;
        QTest::newRow("fragment query wins") << u"https://x.cc/?code=Q1#/register?code=F2"_s << u"F2"_s;
        QTest::newRow("plain query") << u"https://x.cc/register?code=Q1&a=b"_s << u"Q1"_s;
        QTest::newRow("second question mark ends it") << u"https://x.cc/#/r?code=Z9?x=1"_s << u"Z9"_s;
        QTest::newRow("encoded") << u"https://x.cc/#/r?code=a%2Bb"_s << u"a+b"_s;
        QTest::newRow("empty code") << u"https://x.cc/#/register?code="_s << QString();
        QTest::newRow("no code") << u"https://x.cc/#/register"_s << QString();
        QTest::newRow("not a link") << u"hello there"_s << QString();
    }

    void inviteCodeFromCopiedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(auth::extractInviteCode(text).value_or(QString()), code);
    }

    void registrationAddressRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("suffixes");
        QTest::addColumn<QString>("message");
        const AppLocalizations& l = l10n();
        QTest::newRow("empty") << QString() << false << l.emailInput();
        QTest::newRow("full address") << u"me@mail.example.com"_s << false << QString();
        QTest::newRow("short top level") << u"me@mail.c"_s << false << l.pleaseInputEmail();
        QTest::newRow("odd character") << u"m e@mail.cc"_s << false << l.pleaseInputEmail();
        QTest::newRow("local part") << u"me"_s << true << QString();
        QTest::newRow("ending only") << u"@x.cc"_s << true << l.emailInput();
        QTest::newRow("two at signs") << u"me@x@y"_s << true << l.emailInputError();
    }

    void registrationAddressRules()
    {
        QFETCH(QString, text);
        QFETCH(bool, suffixes);
        QTEST(auth::validateRegisterEmail(text, suffixes).value_or(QString()), "message");
    }

    void composedAddressUsesTheChosenEnding()
    {
        const QStringList endings { u"@a.cc"_s, u"@b.cc"_s };
        QCOMPARE(auth::composeEmail(u" me@other.org"_s, endings, u"@b.cc"_s),
            (auth::ComposedEmail { u"me"_s, u"me@b.cc"_s }));
        QCOMPARE(auth::composeEmail(u" me@other.org "_s, {}, std::nullopt),
            (auth::ComposedEmail { u"me@other.org"_s, u"me@other.org"_s }));
    }

    void passwordRules()
    {
        const AppLocalizations& l = l10n();
        QCOMPARE(auth::validateRegisterPassword(u"1234567"_s), l.passwordInputMustBeAtLeast8Characters());
        QCOMPARE(auth::validateRegisterPassword(u"12345678"_s), std::nullopt);
        QCOMPARE(auth::validateNewPassword(u"12345"_s), l.passwordLengthCannotBeLessThan6());
        QCOMPARE(auth::validateNewPassword(u"123456"_s), std::nullopt);
        QCOMPARE(auth::validateConfirmPassword(QString(), u"123456"_s), l.confirmNewPassword());
        QCOMPARE(auth::validateConfirmPassword(u"123457"_s, u"123456"_s), l.inputNewPasswordAgainError());
        QCOMPARE(auth::validateResetPassword(QString()), l.newPassword());
    }

    void customerServiceChoice_data()
    {
        using Kind = auth::CustomerServiceChoice::Kind;
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("crisp");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("address");
        QTest::newRow("not loaded") << false << u"site"_s << int(Kind::configLoading) << QString() << QString()
                                    << QString();
        QTest::newRow("empty") << true << QString() << int(Kind::notFound) << QString() << QString() << QString();
        QTest::newRow("chatwoot") << true << u"ChatWoot://chat.example.com/tok/en"_s << int(Kind::chatwoot)
                                  << u"https://chat.example.com"_s << u"tok/en"_s << QString();
        QTest::newRow("chatwoot with scheme")
            << true << u"chatwoot://https://chat.example.com:8443/tok"_s << int(Kind::chatwoot)
            << u"https://chat.example.com:8443"_s << u"tok"_s << QString();
        QTest::newRow("chatwoot without token")
            << true << u"chatwoot://chat.example.com"_s << int(Kind::chatwootFormatError) << QString() << QString()
            << QString();
        QTest::newRow("chatwoot empty token") << true << u"chatwoot://chat.example.com/"_s
                                              << int(Kind::chatwootFormatError) << QString() << QString() << QString();
        QTest::newRow("chatwoot host starting with http")
            << true << u"chatwoot://httpchat.example.com/t"_s << int(Kind::chatwoot)
            << u"https://httpchat.example.com"_s << u"t"_s << QString();
        QTest::newRow("chatwoot scheme without token")
            << true << u"chatwoot://https://chat.example.com/"_s << int(Kind::chatwootFormatError) << QString()
            << QString() << QString();
        QTest::newRow("salesmartly") << true << u"salesmartly://https://s.example.com/c"_s << int(Kind::salesmartly)
                                     << QString() << QString() << u"https://s.example.com/c"_s;
        QTest::newRow("salesmartly empty")
            << true << u"salesmartly://"_s << int(Kind::salesmartlyFormatError) << QString() << QString() << QString();
        QTest::newRow("crisp") << true << u"1234-abcd"_s << int(Kind::crisp) << QString() << QString() << QString();
    }

    void customerServiceChoice()
    {
        QFETCH(bool, loaded);
        QFETCH(QString, crisp);
        const auto choice = auth::chooseCustomerService(loaded, crisp.isNull() ? std::nullopt : std::optional(crisp));
        QTEST(int(choice.kind), "kind");
        QTEST(choice.host, "host");
        QTEST(choice.token, "token");
        QTEST(choice.address, "address");
    }

private:
    static void runDetachedForTest(LoginController& c) { runDetached(c.initializeApp(), u"test"_s); }
};

KARVO_TEST_MAIN(TestLoginController)
#include "tst_login_controller.moc"
