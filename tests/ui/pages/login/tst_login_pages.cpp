#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <QScopeGuard>

#include "common/task.h"
#include "l10n/app_localizations.h"
#include "login_test_rig.h"
#include "test_main.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/login/auth_button.h"
#include "ui/pages/login/auth_field.h"
#include "ui/pages/login/auth_layout.h"
#include "ui/pages/login/change_password_page.h"
#include "ui/pages/login/countdown_button.h"
#include "ui/pages/login/error_banner.h"
#include "ui/pages/login/login_page.h"
#include "ui/pages/login/register_page.h"
#include "ui/pages/login/reset_password_page.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/animation_controller.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/color_ext.h"
#include "ui/widgets/material_texts.h"

// Until the shell's route table is in, navigation by route name is not checked.
#if __has_include("ui/navigation/routes.h")
#include "ui/navigation/routes.h"
#define EXPECT_PAGE(name) QTRY_COMPARE(currentName(), name)
#else
#define EXPECT_PAGE(name) QTest::qWait(100)
#endif

using namespace Qt::StringLiterals;
using namespace karvo;
using karvo::test::LoginRig;

namespace {

QLabel* namedLabel(const QString& name)
{
    auto* label = new QLabel(name);
    label->setObjectName(name);
    return label;
}

void type(AuthField& field, const QString& text)
{
    field.edit()->clear();
    QTest::keyClicks(field.edit(), text);
}

} // namespace

class TestLoginPages : public QObject
{
    Q_OBJECT

    QWidget _window;
    Navigator* _navigator = nullptr;

    // The pages go before the rig whose clock and services they use.
    void clearPages()
    {
        while (_navigator->canPop())
            _navigator->pop();
        _navigator->setRootPage(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString currentName() const
    {
        return _navigator->currentPage() ? _navigator->currentPage()->objectName() : QString();
    }

    // A request the service refused ("Exception: 被拒绝"): the banner shows the service's text
    // without "Exception: ", exactly one request went out, the page stays, and the send button
    // is free again.
    template <class Page> void verifyRefused(Page* page, LoginRig& rig, const QString& path)
    {
        QVERIFY(page->errorMessage());
        const QString said = *page->errorMessage();
        QVERIFY2(said.endsWith(u"被拒绝"_s) && !said.contains(u"Exception: "_s), qPrintable(said));
        QCOMPARE(page->errorBanner().message(), said);
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/passport/"_s + path).size(), 1);
        QCOMPARE(_navigator->currentPage(), static_cast<QWidget*>(page));
        QVERIFY(!page->sendButton().isCountingDown());
        QVERIFY(page->sendButton().isEnabled());
    }

private Q_SLOTS:
    void initTestCase()
    {
        AnimationController::setTimeDilation(0);
        _window.resize(1280, 800);
        _navigator = new Navigator(nullptr, &_window);
        _navigator->resize(_window.size());
        Navigator::setRoot(_navigator);
        _window.show();
#if __has_include("ui/navigation/routes.h")
        AppRoutes::registerRoute(u"/home"_s, [] { return namedLabel(u"home"_s); });
        AppRoutes::registerRoute(u"/"_s, [] { return namedLabel(u"signin"_s); });
#endif
    }

    void cleanup()
    {
        while (_navigator->canPop())
            _navigator->pop();
        _navigator->setRootPage(nullptr);
        clearSnackBars(&_window);
    }

    void signInGoesHome()
    {
        LoginRig rig;
        auto* page = new LoginPage(rig.services(), true);
        _navigator->setRootPage(page);
        QTRY_VERIFY(page->controller().configLoaded());
        QVERIFY(!page->retryPanel()->isVisible());
        QCOMPARE(page->loginButton().state(), AuthButton::State::action);

        // Empty fields: their messages, and nothing is sent.
        QTest::mouseClick(&page->loginButton(), Qt::LeftButton);
        QCOMPARE(page->emailField().errorText(), l10n().pleaseInputEmail());
        QCOMPARE(page->passwordField().errorText(), l10n().pleaseInputPassword());

        type(page->emailField(), rig.demo.demoEmail());
        type(page->passwordField(), u"wrong-password"_s);
        QTest::mouseClick(&page->loginButton(), Qt::LeftButton);
        QTRY_COMPARE(page->errorBanner().message(), u"邮箱或密码错误"_s);
        QCOMPARE(page->emailField().text(), rig.demo.demoEmail());

        type(page->passwordField(), rig.demo.demoPassword());
        QSignalSpy signedIn(&page->controller(), &LoginController::signedIn);
        QTest::keyClick(page->passwordField().edit(), Qt::Key_Return);
        QTRY_COMPARE(signedIn.size(), 1);
        EXPECT_PAGE(u"home"_s);
        clearPages();
    }

    // A message from outside can be one long run without a space: it wraps inside the banner
    // instead of widening the form past the window.
    void aLongRunWrapsInTheBanner()
    {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* banner = new ErrorBanner;
        layout->addWidget(banner);
        const QString junk(1000, u'A');
        banner->setMessage(junk);
        QCOMPARE(banner->message(), junk);
        QVERIFY2(form.minimumSizeHint().width() < 400, qPrintable(QString::number(form.minimumSizeHint().width())));
    }

    void layoutSwitchesAbove600()
    {
        LoginRig rig;
        rig.forgetHost();
        rig.noLiveHost();
        LoginPage page(rig.services(), true);
        page.resize(600, 800);
        page.show();
        QVERIFY(!page.frame().isWide());
        page.resize(601, 800);
        QVERIFY(page.frame().isWide());
        QVERIFY(page.emailField().isVisible());

        // The host search failed: the banner, its icon and the countdown pill.
        QTRY_VERIFY(!page.controller().isLoadingConfig() && page.controller().isAutoRetrying());
        QCOMPARE(page.errorBanner().message(), l10n().cannotConnectApiHost());
        QCOMPARE(page.errorBanner().icon(), char32_t(0xE173));
        QVERIFY(page.retryPanel()->isVisible());
        QVERIFY(page.findChild<QLabel*>() != nullptr);
        QVERIFY(!page.customerServiceButton()->isVisible());
        // The sign-in still works: it looks for a host itself.
        QCOMPARE(page.loginButton().state(), AuthButton::State::action);
    }

    // The language changed on the page: the rights line and the host search's banner follow it,
    // the line added after the last automatic retry included.
    void languageChangeReachesFooterAndBanner()
    {
        LoginRig rig;
        rig.forgetHost();
        rig.noLiveHost();
        LoginPage page(rig.services(), true);
        page.resize(1280, 800);
        page.show();
        QTRY_VERIFY(!page.controller().isLoadingConfig() && page.controller().isAutoRetrying());
        const auto footers = [&page] {
            int shown = 0;
            for (const QLabel* label : page.findChildren<QLabel*>())
                shown += label->text() == AuthLayout::footerText() ? 1 : 0;
            return shown;
        };
        QCOMPARE(footers(), 2);

        const Locale english { u"en"_s, std::nullopt, std::nullopt };
        LocaleNotifier::instance().load(Locale { u"ru"_s, std::nullopt, std::nullopt });
        const auto restore = qScopeGuard([&] { LocaleNotifier::instance().load(english); });
        QCOMPARE(footers(), 2);
        QCOMPARE(page.errorBanner().message(), l10n().cannotConnectApiHost());

        for (int retry = 1; retry <= LoginController::maxRetries; ++retry) {
            rig.clock.advance(qint64(1 << retry) * 1000);
            QTRY_VERIFY(!page.controller().isLoadingConfig()
                && (page.controller().isAutoRetrying() || retry == LoginController::maxRetries));
        }
        LocaleNotifier::instance().load(Locale { u"zh"_s, std::nullopt, u"CN"_s });
        QCOMPARE(page.errorBanner().message(), l10n().cannotConnectApiHost() + u'\n' + l10n().maxRetriesReached());
    }

    // The controls float over the page (the retry pill at the top right, the language and theme
    // at the top left), and the form scrolls under them: at any scroll position no text of the
    // form shows beneath them.
    void floatingControlsCoverNoText_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("default window") << QSize(680, 580);
        QTest::newRow("large") << QSize(1280, 800);
        QTest::newRow("narrow") << QSize(600, 580);
        QTest::newRow("narrow and low") << QSize(420, 480);
    }

    void floatingControlsCoverNoText()
    {
        QFETCH(QSize, size);
        LoginRig rig;
        rig.forgetHost();
        rig.noLiveHost();
        LoginPage page(rig.services(), true);
        page.resize(size);
        page.show();
        QTRY_VERIFY(!page.controller().isLoadingConfig() && page.controller().isAutoRetrying());
        QVERIFY(page.retryPanel()->isVisible());
        AuthLayout& frame = page.frame();
        QScrollArea* scroll = nullptr;
        for (QScrollArea* area : frame.findChildren<QScrollArea*>())
            if (area->isVisible())
                scroll = area;
        QVERIFY(scroll);
        const QList<QWidget*> floating { page.retryPanel(), page.customerServiceButton()->parentWidget() };
        for (const int position :
            { 0, scroll->verticalScrollBar()->maximum() / 2, scroll->verticalScrollBar()->maximum() }) {
            scroll->verticalScrollBar()->setValue(position);
            const QRect shown(scroll->viewport()->mapTo(&frame, QPoint()), scroll->viewport()->size());
            for (QLabel* label : scroll->widget()->findChildren<QLabel*>()) {
                if (!label->isVisible() || label->text().isEmpty())
                    continue;
                const QRect text = QRect(label->mapTo(&frame, QPoint()), label->size()) & shown;
                for (QWidget* control : floating)
                    QVERIFY2(!text.intersects(control->geometry()),
                        qPrintable(u"\"%1\" under a control at scroll %2"_s.arg(label->text()).arg(position)));
            }
        }
    }

    void registrationSignsInAndGoesHome()
    {
        LoginRig rig;
        auto* page = new RegisterPage(rig.services(), true);
        _navigator->setRootPage(page);
        QTRY_VERIFY(!page->isLoadingConfig());
        QVERIFY(page->settings().isEmailVerify);
        QVERIFY(page->emailCodeField().isVisible());
        QCOMPARE(page->selectedSuffix(), u"@gmail.com"_s);

        type(page->emailField(), u"newbie@elsewhere.org"_s);
        QCOMPARE(page->email(), u"newbie@gmail.com"_s);
        page->selectSuffix(u"@karvo.test"_s);
        QCOMPARE(page->email(), u"newbie@karvo.test"_s);

        QTest::mouseClick(&page->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(page->sendButton().isCountingDown());
        QCOMPARE(page->sendButton().shownText(), u"60Seconds"_s);
        QCOMPARE(rig.demo.requestsTo(u"/api/v1/passport/comm/sendEmailVerify"_s).size(), 1);
        rig.clock.advance(1000);
        QCOMPARE(page->sendButton().shownText(), u"59Seconds"_s);

        type(page->passwordField(), u"1234567"_s);
        QTest::mouseClick(&page->registerButton(), Qt::LeftButton);
        QCOMPARE(page->passwordField().errorText(), l10n().passwordInputMustBeAtLeast8Characters());
        QCOMPARE(page->emailCodeField().errorText(), l10n().pleaseInputEmailCode());
        type(page->passwordField(), u"newbie-pass"_s);
        type(page->emailCodeField(), u"123456"_s);
        QSignalSpy pulses(&accountState(), &AccountState::loginSucceeded);
        QTest::mouseClick(&page->registerButton(), Qt::LeftButton);
        QTRY_COMPARE(pulses.size(), 1);
        EXPECT_PAGE(u"home"_s);
        QCOMPARE(rig.afterSignInCalls, 1);
        QCOMPARE(rig.stringPreference(u"email"_s), u"newbie@karvo.test"_s);
        QCOMPARE(rig.secrets->entries().value(u"password"_s), u"newbie-pass"_s);
        QCOMPARE(rig.boolPreference(u"autoLogin"_s), false);
        QCOMPARE(rig.boolPreference(u"rememberAccount"_s), true);
        QVERIFY(!rig.preferencesFile().contains("newbie-pass"));
        clearPages();
    }

    // Each failing request of the registration page: the banner says why (without
    // "Exception: "), the page stays, and what was stored is what the Part keeps.
    void registrationFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("send");
        QTest::addColumn<bool>("remembered");
        QTest::newRow("send code") << u"comm/sendEmailVerify"_s << true << false;
        QTest::newRow("registration refused") << u"auth/register"_s << false << false;
        QTest::newRow("sign-in after registering") << u"auth/login"_s << false << true;
    }

    void registrationFailures()
    {
        QFETCH(QString, path);
        QFETCH(bool, send);
        QFETCH(bool, remembered);
        LoginRig rig;
        auto* page = new RegisterPage(rig.services(), true);
        _navigator->setRootPage(page);
        QTRY_VERIFY(!page->isLoadingConfig());
        type(page->emailField(), u"newbie"_s);
        type(page->passwordField(), u"newbie-pass"_s);
        type(page->emailCodeField(), u"123456"_s);
        rig.demo.addRule(standin::Rule {
            "POST", u"/api/v1/passport/"_s + path, 200, R"({"status":"fail","message":"Exception: 被拒绝"})"_ba });
        QSignalSpy pulses(&accountState(), &AccountState::loginSucceeded);
        QTest::mouseClick(send ? static_cast<QWidget*>(&page->sendButton()) : &page->registerButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->isLoading());
        verifyRefused(page, rig, path);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(pulses.size(), 0);
        QVERIFY(page->registerButton().isEnabled());
        QCOMPARE(rig.stringPreference(u"email"_s), remembered ? u"newbie@gmail.com"_s : QString());
        QCOMPARE(rig.secrets->entries().contains(u"password"_s), remembered);
        clearPages();
    }

    // The account exists once the service said so: closing the page while it answered still
    // signs in with the new credentials, and nothing is shown or opened.
    void registrationClosedMidwayStillSignsIn()
    {
        LoginRig rig;
        auto* page = new RegisterPage(rig.services(), true);
        _navigator->setRootPage(page);
        QTRY_VERIFY(!page->isLoadingConfig());
        type(page->emailField(), u"newbie"_s);
        type(page->passwordField(), u"newbie-pass"_s);
        type(page->emailCodeField(), u"123456"_s);
        rig.demo.addRule(
            standin::Rule { "POST", u"/api/v1/passport/auth/register"_s, 200, std::nullopt, "application/json", 300 });
        QSignalSpy pulses(&accountState(), &AccountState::loginSucceeded);
        QTest::mouseClick(&page->registerButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.demo.requestsTo(u"/api/v1/passport/auth/register"_s).size(), 1);
        clearPages();
        QTRY_COMPARE(rig.demo.requestsTo(u"/api/v1/passport/auth/login"_s).size(), 1);
        QCOMPARE(rig.stringPreference(u"email"_s), u"newbie@gmail.com"_s);
        QCOMPARE(pulses.size(), 0);
        QCOMPARE(rig.afterSignInCalls, 0);
    }

    // The ending picker is text and an arrow in the field: no border line of its own.
    void emailEndingPickerHasNoBorder()
    {
        LoginRig rig;
        RegisterPage page(rig.services(), true);
        page.resize(500, 900);
        page.show();
        QTRY_VERIFY(!page.isLoadingConfig());
        auto* picker = page.findChild<QComboBox*>();
        QVERIFY(picker && picker->isVisible());
        const QImage shot = picker->grab().toImage();
        const int y = shot.height() / 2;
        QCOMPARE(shot.pixelColor(0, y), shot.pixelColor(3, y));
    }

    // Sending checks no field: with only an ending chosen, the ending alone is the address.
    void sendingWithOnlyAnEndingAsksForItsCode()
    {
        LoginRig rig;
        RegisterPage page(rig.services(), true);
        page.resize(500, 900);
        page.show();
        QTRY_VERIFY(!page.isLoadingConfig());
        QTest::mouseClick(&page.sendButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.demo.requestsTo(u"/api/v1/passport/comm/sendEmailVerify"_s).size(), 1);
        const standin::LoggedRequest sent = rig.demo.requestsTo(u"/api/v1/passport/comm/sendEmailVerify"_s).first();
        QVERIFY2(sent.body.contains("%40gmail.com") || sent.body.contains("@gmail.com"), sent.body.constData());
        QCOMPARE(page.emailField().errorText(), std::nullopt);
        QVERIFY(!page.frame().isWide());
    }

    void registrationSettingsUnreadable()
    {
        LoginRig rig;
        rig.demo.addRule(standin::Rule { "GET", u"/api/v1/guest/comm/config"_s, 500, "{}"_ba });
        RegisterPage page(rig.services(), true);
        QTRY_VERIFY(!page.isLoadingConfig());
        QCOMPARE(page.errorMessage(), u"Failed to get the configuration, please try again later"_s);
        QVERIFY(!page.settings().isEmailVerify);
        QVERIFY(page.emailCodeField().isHidden());
    }

    void inviteCodeComesFromTheClipboard()
    {
        LoginRig rig;
        QGuiApplication::clipboard()->setText(u"  https://karvo.test/#/register?code=FRIEND42  "_s);
        RegisterPage page(rig.services(), true);
        QTRY_VERIFY(!page.isLoadingConfig());
        QVERIFY(page.inviteField().text().isEmpty());
        rig.clock.advance(500);
        QCOMPARE(page.inviteField().text(), u"FRIEND42"_s);
        QGuiApplication::clipboard()->clear();
    }

    // The narrow heading over the backdrop: white in the light theme, the on-surface colour in
    // the dark one, on both pages.
    void narrowHeadingFollowsTheTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void narrowHeadingFollowsTheTheme()
    {
        QFETCH(bool, dark);
        ThemeInputs inputs;
        inputs.brightness = dark ? Brightness::dark : Brightness::light;
        theme().setInputs(inputs);
        const auto restore = qScopeGuard([] { theme().setInputs({}); });
        const QColor title = dark ? colorScheme().onSurface : QColor(Qt::white);
        const QColor subtitle = dark ? withOpacity(colorScheme().onSurface, 0.7) : QColor(255, 255, 255, 230);
        LoginRig rig;
        ResetPasswordPage reset(rig.services());
        RegisterPage registering(rig.services(), true);
        QTRY_VERIFY(!registering.isLoadingConfig());
        const std::pair<QWidget*, std::pair<QString, QString>> pages[] = {
            { &reset, { l10n().retrievePassword(), l10n().resetPasswordDesc() } },
            { &registering, { l10n().createAccount(), l10n().joinUs() } },
        };
        for (const auto& [page, texts] : pages) {
            page->resize(500, 900);
            page->show();
            QVERIFY(QTest::qWaitForWindowExposed(page));
            auto shownColour = [page](const QString& text) {
                for (QLabel* label : page->findChildren<QLabel*>()) {
                    if (label->isVisible() && label->text() == text)
                        return label->palette().color(QPalette::WindowText);
                }
                return QColor();
            };
            QCOMPARE(shownColour(texts.first), title);
            QCOMPARE(shownColour(texts.second), subtitle);
        }
    }

    void resetPasswordThenSignInWithTheNewOne()
    {
        LoginRig rig;
        _navigator->setRootPage(namedLabel(u"below"_s));
        auto* page = new ResetPasswordPage(rig.services());
        runDetached(_navigator->push(page), u"push"_s);
        QTRY_COMPARE(_navigator->currentPage(), static_cast<QWidget*>(page));

        page->sendButton().click();
        QCOMPARE(page->errorMessage(), l10n().pleaseInputEmail());
        QCOMPARE(page->errorBanner().message(), l10n().pleaseInputEmail());
        type(page->emailField(), rig.demo.demoEmail());
        page->sendButton().click();
        QTRY_VERIFY(page->sendButton().isCountingDown());
        QVERIFY(page->errorBanner().message().isEmpty());
        // 60 … 0, then "Send" again a second later.
        rig.clock.advance(60'000);
        QCOMPARE(page->sendButton().shownText(), u"0Seconds"_s);
        QVERIFY(!page->sendButton().isEnabled());
        rig.clock.advance(1000);
        QCOMPARE(page->sendButton().shownText(), l10n().send());
        QVERIFY(page->sendButton().isEnabled());

        type(page->codeField(), u"000000"_s);
        type(page->passwordField(), u"fresh-pass-1"_s);
        page->resetButton().click();
        QTRY_VERIFY(page->errorBanner().message().endsWith(u"邮箱验证码有误"_s));

        QPointer<ResetPasswordPage> alive(page);
        type(page->codeField(), u"123456"_s);
        QTest::keyClick(page->passwordField().edit(), Qt::Key_Return);
        QTRY_COMPARE(currentName(), u"below"_s);
        QTRY_VERIFY(!alive);
        rig.run(rig.api->login(rig.demo.demoEmail(), u"fresh-pass-1"_s));
        clearPages();
    }

    // A failed send or reset: the banner says why, no countdown starts, the page stays.
    void resetPasswordFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("send");
        QTest::newRow("send code") << u"comm/sendEmailVerify"_s << true;
        QTest::newRow("reset refused") << u"auth/forget"_s << false;
    }

    void resetPasswordFailures()
    {
        QFETCH(QString, path);
        QFETCH(bool, send);
        LoginRig rig;
        _navigator->setRootPage(namedLabel(u"below"_s));
        auto* page = new ResetPasswordPage(rig.services());
        runDetached(_navigator->push(page), u"push"_s);
        QTRY_COMPARE(_navigator->currentPage(), static_cast<QWidget*>(page));
        type(page->emailField(), rig.demo.demoEmail());
        type(page->codeField(), u"123456"_s);
        type(page->passwordField(), u"fresh-pass-1"_s);
        rig.demo.addRule(standin::Rule {
            "POST", u"/api/v1/passport/"_s + path, 200, R"({"status":"fail","message":"Exception: 被拒绝"})"_ba });
        (send ? static_cast<QAbstractButton*>(&page->sendButton()) : &page->resetButton())->click();
        QTRY_VERIFY(!page->isLoading());
        verifyRefused(page, rig, path);
        if (QTest::currentTestFailed())
            return;
        clearPages();
    }

    void changingThePasswordSignsOut()
    {
        LoginRig rig;
        rig.saveSignIn(true, rig.demo.demoEmail(), rig.demo.demoPassword(), false);
        rig.run(rig.signIn());
        _navigator->setRootPage(namedLabel(u"account"_s));
        auto* page = new ChangePasswordPage(rig.services());
        runDetached(_navigator->push(page), u"push"_s);
        QTRY_COMPARE(_navigator->currentPage(), static_cast<QWidget*>(page));

        type(page->currentField(), rig.demo.demoPassword());
        type(page->newField(), u"12345"_s);
        type(page->confirmField(), QString());
        QTest::mouseClick(&page->submitButton(), Qt::LeftButton);
        QCOMPARE(page->newField().errorText(), l10n().passwordLengthCannotBeLessThan6());
        QCOMPARE(page->confirmField().errorText(), l10n().confirmNewPassword());

        type(page->newField(), u"another-pass"_s);
        type(page->confirmField(), u"another-pass"_s);
        // The success is said before the sign-out starts.
        std::optional<QString> shownAtSignOut;
        rig.secrets->onRemove = [this, &shownAtSignOut](const QString&) {
            if (!shownAtSignOut)
                shownAtSignOut = currentSnackBarText(&_window);
        };
        QTest::mouseClick(&page->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.api->token(), std::nullopt);
        rig.secrets->onRemove = {};
        QCOMPARE(shownAtSignOut, std::optional(l10n().changePasswordSuccess()));
        EXPECT_PAGE(u"signin"_s);
        QVERIFY(!rig.secrets->entries().contains(u"auth_token"_s));
        QVERIFY(!rig.secrets->entries().contains(u"password"_s));
        QCOMPARE(rig.boolPreference(u"autoLogin"_s), false);
        rig.run(rig.api->login(rig.demo.demoEmail(), u"another-pass"_s));
        clearPages();
    }

    // The change form's labels sit in its fields, not above them.
    void changeFormLabelsSitInTheFields()
    {
        LoginRig rig;
        ChangePasswordPage page(rig.services());
        page.resize(900, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        for (const QString& label : { l10n().currentPassword(), l10n().newPassword(), l10n().confirmNewPassword() }) {
            for (QLabel* shown : page.findChildren<QLabel*>())
                QVERIFY2(!shown->isVisible() || shown->text() != label, qPrintable(label));
        }
    }

    // The change form's fields have no border line, idle, focused or with a message; its back
    // button is the plain "Back" (it returns to the account page, not to sign-in).
    void changeFormFieldsDrawNoLine()
    {
        LoginRig rig;
        ChangePasswordPage page(rig.services());
        page.resize(900, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        AuthField& field = page.currentField();
        const int y = field.editor()->mapTo(&field, field.editor()->rect().center()).y();
        // A line would be in the primary colour (focused) or the error colour: the edge stays grey.
        auto grey = [&field, y] {
            const QColor c = field.grab().toImage().pixelColor(0, y);
            return std::max({ c.red(), c.green(), c.blue() }) - std::min({ c.red(), c.green(), c.blue() }) < 24;
        };
        QVERIFY(grey());
        field.editor()->setFocus();
        QTRY_VERIFY(field.editor()->hasFocus());
        QVERIFY(grey());
        QTest::mouseClick(&page.submitButton(), Qt::LeftButton);
        QVERIFY(field.errorText());
        QVERIFY(grey());

        const QList<IconButton*> buttons = page.findChildren<IconButton*>();
        const auto back = std::find_if(
            buttons.begin(), buttons.end(), [](IconButton* b) { return b->codePoint() == Icons::arrowBack; });
        QVERIFY(back != buttons.end());
        QCOMPARE((*back)->toolTip(), MaterialTexts::back());

        // Here the eye is open while the text is hidden, crossed while it is shown.
        QCOMPARE(field.eyeCodePoint(), Icons::visibility);
        field.setObscured(false);
        QCOMPARE(field.eyeCodePoint(), Icons::visibilityOff);
    }

    // A page closed while the change runs does nothing with its answer: still signed in.
    void closingTheChangePageKeepsTheSignIn()
    {
        LoginRig rig;
        rig.run(rig.signIn());
        rig.demo.addRule(
            standin::Rule { "POST", u"/api/v1/user/changePassword"_s, 200, std::nullopt, "application/json", 300 });
        auto* page = new ChangePasswordPage(rig.services());
        page->show();
        type(page->currentField(), rig.demo.demoPassword());
        type(page->newField(), u"another-pass"_s);
        type(page->confirmField(), u"another-pass"_s);
        QTest::mouseClick(&page->submitButton(), Qt::LeftButton);
        QVERIFY(page->isLoading());
        delete page;
        auto changed = [&rig] {
            for (const auto& account : rig.demo.fixture(u"user"_s)["accounts"]) {
                if (account.value("password", std::string()) == "another-pass")
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(changed());
        // A request answered after the change (its wait is longer): the change's answer and
        // whatever it would start are through by the time this one is in.
        rig.demo.addRule(standin::Rule {
            "GET", u"/api/v1/user/info"_s, 200, std::nullopt, "application/json", 600, false, false, 1 });
        rig.run(rig.api->fetchUserInfo());
        QCOMPARE(rig.api->token(), rig.demo.demoToken());
        QVERIFY(rig.secrets->entries().contains(u"auth_token"_s));
    }

    void aRefusedChangeKeepsTheSignIn()
    {
        LoginRig rig;
        rig.run(rig.signIn());
        ChangePasswordPage page(rig.services());
        page.show();
        type(page.currentField(), u"not-it"_s);
        type(page.newField(), u"another-pass"_s);
        type(page.confirmField(), u"another-pass"_s);
        QTest::mouseClick(&page.submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!page.isLoading());
        QVERIFY(currentSnackBarText(&page).endsWith(u"旧密码有误"_s));
        QCOMPARE(rig.api->token(), rig.demo.demoToken());
    }
};

KARVO_TEST_GUI_MAIN(TestLoginPages)
#include "tst_login_pages.moc"
