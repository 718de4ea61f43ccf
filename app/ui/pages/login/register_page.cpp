#include "ui/pages/login/register_page.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/error.h"
#include "common/guard.h"
#include "common/print.h"
#include "common/task.h"
#include "l10n/app_localizations.h"
#include "platform/preferences.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/login/auth_button.h"
#include "ui/pages/login/auth_field.h"
#include "ui/pages/login/auth_form_parts.h"
#include "ui/pages/login/auth_layout.h"
#include "ui/pages/login/auth_pages.h"
#include "ui/pages/login/countdown_button.h"
#include "ui/pages/login/error_banner.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/buttons.h"

using namespace Qt::StringLiterals;

namespace karvo {

RegisterPage::RegisterPage(QWidget* parent)
    : RegisterPage(
        [] {
            LoginController::Services s = LoginController::Services::global();
            s.afterSignIn = afterSignIn;
            return s;
        }(),
        true, parent)
{ }

RegisterPage::RegisterPage(LoginController::Services services, bool start, QWidget* parent)
    : AuthFormPage(std::move(services), parent)
    , _configLoad(new ActionRunner(this))
    , _configPending(_configLoad->hold())
{
    setObjectName(u"RegisterPage"_s);
    build();
    onLocaleChanged(this, [this] { retranslate(); });
    connect(&theme(), &Theme::changed, this, [this] { applyWide(_frame.layout->isWide()); });
    render();
    if (start) {
        runDetached(initConfig(), u"RegisterPage.initConfig"_s);
        runDetached(checkClipboardForInviteCode(), u"RegisterPage.clipboard"_s);
    }
}

RegisterPage::~RegisterPage() = default;

bool RegisterPage::isLoadingConfig() const
{
    return _configLoad->isBusy();
}

void RegisterPage::build()
{
    _form = startAuthForm(_gaps);
    _emailField = new AuthField(Icons::mail, _form.body);
    _emailField->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    _suffixBox = new QComboBox(_emailField);
    _suffixBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    _suffixBox->setFocusPolicy(Qt::TabFocus);
    _emailField->setTrailing(_suffixBox);
    _suffixBox->parentWidget()->hide();
    connect(_suffixBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < _settings.emailSuffixes.size())
            selectSuffix(_settings.emailSuffixes[index]);
    });
    _emailField->setValidator(
        [this](const QString& text) { return auth::validateRegisterEmail(text, !_settings.emailSuffixes.isEmpty()); });
    connect(_emailField, &AuthField::textEdited, this, &RegisterPage::updateEmail);
    _form.add(_emailField);
    _form.addGap(); // 2

    _passwordField = new AuthField(Icons::lock, _form.body);
    _passwordField->setObscurable();
    _passwordField->setValidator(auth::validateRegisterPassword);
    _form.add(_passwordField);
    _form.addGap(); // 3

    _inviteField = new AuthField(Icons::redeemCode, _form.body);
    _inviteField->setValidator(
        [this](const QString& text) { return auth::validateInviteCode(text, _settings.isInviteForce); });
    _form.add(_inviteField);
    _form.addGap(); // 4: before the e-mail code

    _codeField = addEmailCodeRow(_form, *_s.clock, _send);
    _codeField->setValidator(auth::validateEmailCode);
    connect(_send, &QPushButton::clicked, this,
        [this] { runDetached(sendEmailVerificationCode(), u"sendEmailVerificationCode"_s); });
    _form.addGap(); // 5: before the button

    connect(_emailField, &AuthField::submitted, _passwordField, qOverload<>(&QWidget::setFocus));
    connect(_passwordField, &AuthField::submitted, _inviteField, qOverload<>(&QWidget::setFocus));
    connect(_inviteField, &AuthField::submitted, this, [this] {
        if (_codeField->isVisible())
            _codeField->setFocus();
        else
            runDetached(registerAccount(), u"register"_s);
    });
    connect(_codeField, &AuthField::submitted, this, [this] { runDetached(registerAccount(), u"register"_s); });

    _submit = new AuthButton(Icons::personAdd, _form.body);
    connect(_submit, &QPushButton::clicked, this, [this] { runDetached(registerAccount(), u"register"_s); });
    _form.add(_submit);
    _form.addGap(); // 6

    _already = addBackToLoginRow(_form, _backToLogin, [this] { popRoute(this); });

    _frame = mountAuthForm(this, _form.body, Icons::personAddAccount, [this] { popRoute(this); });
    connect(_frame.layout, &AuthLayout::wideChanged, this, &RegisterPage::applyWide);
    applyWide(_frame.layout->isWide());
}

void RegisterPage::applyWide(bool wide)
{
    const ColorScheme& s = colorScheme();
    styleAuthTexts(_form, _frame.heading, wide, tints::heroHeading(s), tints::heroBody(s));
    const int sizes[] = { 6, 20, wide ? 12 : 14, wide ? 12 : 14, wide ? 12 : 14, wide ? 20 : 12, wide ? 16 : 18 };
    sizeAuthGaps(_gaps, sizes, wide);
    for (AuthField* field : { _emailField, _passwordField, _inviteField, _codeField })
        field->setLabelAbove(wide);
    styleBackToLoginRow(_already, _backToLogin);
    // The ending sits in the field as plain text and an arrow: no line or box of its own. Focus
    // shows as a tint, so the keyboard still finds it.
    _suffixBox->setStyleSheet(u"QComboBox { border: none; background: transparent; padding: 4px 8px; "
                              "border-radius: 12px; } QComboBox:focus { border: none; padding: 4px 8px; "
                              "background: %1; }"_s.arg(withOpacity(s.primary, 0.12).name(QColor::HexArgb)));
}

void RegisterPage::retranslate()
{
    const AppLocalizations& l = l10n();
    setAuthTitles(_form, _frame, l.createAccount(), l.joinUs());
    _emailField->setLabel(l.email());
    _passwordField->setLabel(l.password());
    _passwordField->setHint(l.pleaseInputPassword());
    _codeField->setLabel(l.emailVerificationCode());
    _codeField->setHint(l.emailVerificationCode());
    _submit->setLabel(l.register_());
    _already->setText(l.alreadyHaveAccount());
    static_cast<QPushButton*>(_backToLogin)->setText(l.backToLogin());
    render();
}

void RegisterPage::render()
{
    const AppLocalizations& l = l10n();
    _frame.layout->setLoading(isLoadingConfig(), l.loadingConfig());
    const bool hasSuffixes = !_settings.emailSuffixes.isEmpty();
    _emailField->setHint(hasSuffixes ? l.emailInput() : l.pleaseInputFullEmail());
    _suffixBox->parentWidget()->setVisible(hasSuffixes);
    _inviteField->setLabel(_settings.isInviteForce ? l.inviteCodeInputRequired() : l.inviteCodeInput());
    _inviteField->setHint(_settings.isInviteForce ? l.inviteCodeInputRequiredDesc() : l.inviteCodeInputDesc());
    _codeField->setVisible(_settings.isEmailVerify);
    if (_gaps.size() > 4)
        _gaps[4]->setVisible(_settings.isEmailVerify);
    renderRequests();
}

void RegisterPage::selectSuffix(const std::optional<QString>& suffix)
{
    _selectedSuffix = suffix;
    if (suffix)
        _email = _emailPrefix + *suffix;
    const int index = suffix ? int(_settings.emailSuffixes.indexOf(*suffix)) : -1;
    _suffixBox->setCurrentIndex(index);
}

void RegisterPage::updateEmail(const QString& text)
{
    const auth::ComposedEmail composed = auth::composeEmail(text, _settings.emailSuffixes, _selectedSuffix);
    _emailPrefix = composed.prefix;
    _email = composed.email;
}

bool RegisterPage::validateForm()
{
    bool valid = _emailField->validate();
    valid = _passwordField->validate() && valid;
    valid = _inviteField->validate() && valid;
    if (_settings.isEmailVerify)
        valid = _codeField->validate() && valid;
    return valid;
}

QCoro::Task<> RegisterPage::initConfig()
{
    const auto alive = guard(this);
    ActionFailure failure = ActionFailure::inPlace([](const QString&) { return l10n().getConfigFailedTryLater(); },
        [this](const QString& text) { showError(text); });
    failure.log = u"注册配置: "_s;
    auto load = _configLoad->run(_s.api->fetchEmailWhitelistConfig(), std::move(failure));
    std::optional<RegistrationSettings> settings = co_await std::move(load);
    if (!alive)
        co_return;
    if (settings) {
        _settings = std::move(*settings);
        _suffixBox->clear();
        _suffixBox->addItems(_settings.emailSuffixes);
        _selectedSuffix.reset();
        selectSuffix(
            _settings.emailSuffixes.isEmpty() ? std::nullopt : std::optional<QString>(_settings.emailSuffixes.first()));
        updateEmail(_emailField->text());
    }
    _configPending.release();
    render();
}

QCoro::Task<> RegisterPage::checkClipboardForInviteCode()
{
    const auto alive = guard(this);
    // The clipboard is no service call for the kit's runner: whatever fails here is only logged.
    try {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QString text = clipboard ? clipboard->text().trimmed() : QString();
        if (text.isEmpty())
            co_return;
        const std::optional<QString> code = auth::extractInviteCode(text);
        if (!code)
            co_return;
        _s.clock->callLater(500, this, [this, code = *code] {
            _inviteField->setText(code);
            showSnackBar(this, l10n().inviteCodeAutoFilled() + u": "_s + code, std::nullopt, std::chrono::seconds(2));
        });
    } catch (const std::exception& error) {
        commonPrint().log(u"检查剪贴板失败: "_s + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> RegisterPage::sendEmailVerificationCode()
{
    if (_send->isCountingDown() || isLoading())
        co_return;
    if (_email.isEmpty()) {
        showError(l10n().emailInput());
        co_return;
    }
    co_await sendCode(_email);
}

namespace {

// Registers, then fills the sign-in form for next time ("Remember me" ticked). Each write
// stops the chain when it fails, as the form would be half remembered.
QCoro::Task<> registerAndRemember(
    LoginController::Services s, QString email, QString password, QString invite, std::optional<QString> code)
{
    auto request = s.api->register_(email, password, invite, code);
    co_await std::move(request);
    Preferences& p = *s.preferences;
    bool remembered = co_await p.setString(u"email"_s, email);
    if (remembered)
        remembered = co_await p.setString(u"password"_s, password);
    if (remembered)
        remembered = co_await p.setBool(u"autoLogin"_s, false);
    if (remembered)
        co_await p.setBool(u"rememberAccount"_s, true);
}

// Registers and signs in with the new account. The sign-in goes out even when the page has
// closed meanwhile: the account exists, and the session is the user's either way.
QCoro::Task<> registerAndSignIn(
    LoginController::Services s, QString email, QString password, QString invite, std::optional<QString> code)
{
    auto registering = registerAndRemember(s, email, password, std::move(invite), std::move(code));
    co_await std::move(registering);
    auto login = s.api->login(email, password);
    co_await std::move(login);
}

} // namespace

QCoro::Task<> RegisterPage::registerAccount()
{
    if (isLoading() || !validateForm())
        co_return;
    const QString email = _email;
    const QString password = _passwordField->text();
    const std::optional<QString> code
        = _settings.isEmailVerify ? std::optional<QString>(_codeField->text()) : std::nullopt;
    auto registering = request(registerAndSignIn(_s, email, password, _inviteField->text(), code));
    const bool signedIn = co_await std::move(registering);
    // Signed in means the page is still there.
    if (!signedIn)
        co_return;
    if (_s.afterSignIn)
        _s.afterSignIn();
    accountState().notifyLoginSuccess();
    goHome(this);
}

} // namespace karvo

#include "moc_register_page.cpp"
