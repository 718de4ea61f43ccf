#include "ui/pages/login/reset_password_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/task.h"
#include "controller/auth_forms.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/login/auth_button.h"
#include "ui/pages/login/auth_field.h"
#include "ui/pages/login/auth_form_parts.h"
#include "ui/pages/login/auth_layout.h"
#include "ui/pages/login/countdown_button.h"
#include "ui/pages/login/error_banner.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/theme/tints.h"
#include "ui/widgets/buttons.h"

using namespace Qt::StringLiterals;

namespace karvo {

ResetPasswordPage::ResetPasswordPage(QWidget* parent)
    : ResetPasswordPage(LoginController::Services::global(), parent)
{ }

ResetPasswordPage::ResetPasswordPage(LoginController::Services services, QWidget* parent)
    : AuthFormPage(std::move(services), parent)
{
    setObjectName(u"ResetPasswordPage"_s);
    build();
    onLocaleChanged(this, [this] { retranslate(); });
    connect(&theme(), &Theme::changed, this, [this] { applyWide(_frame.layout->isWide()); });
    render();
}

ResetPasswordPage::~ResetPasswordPage() = default;

void ResetPasswordPage::build()
{
    _form = startAuthForm(_gaps);
    _emailField = new AuthField(Icons::mail, _form.body);
    _emailField->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    _emailField->setValidator(auth::validateResetEmail);
    _form.add(_emailField);
    _form.addGap(); // 2
    _codeField = addEmailCodeRow(_form, *_s.clock, _send);
    _codeField->setValidator(auth::validateResetCode);
    connect(_send, &QPushButton::clicked, this,
        [this] { runDetached(sendEmailVerificationCode(), u"sendEmailVerificationCode"_s); });
    _form.addGap(); // 3
    _passwordField = new AuthField(Icons::lock, _form.body);
    _passwordField->setObscurable();
    _passwordField->setValidator(auth::validateResetPassword);
    _form.add(_passwordField);
    _form.addGap(); // 4
    connect(_emailField, &AuthField::submitted, _codeField, qOverload<>(&QWidget::setFocus));
    connect(_codeField, &AuthField::submitted, _passwordField, qOverload<>(&QWidget::setFocus));
    connect(_passwordField, &AuthField::submitted, this, [this] { runDetached(resetPassword(), u"reset"_s); });

    _submit = new AuthButton(Icons::password, _form.body);
    _submit->setIconFirst(true);
    connect(_submit, &QPushButton::clicked, this, [this] { runDetached(resetPassword(), u"reset"_s); });
    _form.add(_submit);
    _form.addGap(); // 5
    _remember = addBackToLoginRow(_form, _backToLogin, [this] { popRoute(this); });

    _frame = mountAuthForm(this, _form.body, Icons::password, [this] { popRoute(this); });
    _frame.layout->setBackgrounds(AuthLayout::Background::gradient, AuthLayout::Background::picture);
    connect(_frame.layout, &AuthLayout::wideChanged, this, &ResetPasswordPage::applyWide);
    applyWide(_frame.layout->isWide());
}

void ResetPasswordPage::applyWide(bool wide)
{
    const ColorScheme& s = colorScheme();
    styleAuthTexts(_form, _frame.heading, wide, tints::heroHeading(s), tints::heroBody(s));
    const int sizes[] = { 8, 24, wide ? 16 : 14, wide ? 16 : 14, wide ? 24 : 12, 18 };
    sizeAuthGaps(_gaps, sizes, wide);
    for (AuthField* field : { _emailField, _codeField, _passwordField })
        field->setLabelAbove(wide);
    styleBackToLoginRow(_remember, _backToLogin);
}

void ResetPasswordPage::retranslate()
{
    const AppLocalizations& l = l10n();
    setAuthTitles(_form, _frame, l.retrievePassword(), l.resetPasswordDesc());
    _emailField->setLabel(l.email());
    _emailField->setHint(l.pleaseInputEmail());
    _codeField->setLabel(l.emailVerificationCode());
    _codeField->setHint(l.emailVerificationCode());
    _passwordField->setLabel(l.newPassword());
    _passwordField->setHint(l.newPassword());
    _submit->setLabel(l.resetPassword());
    _remember->setText(l.rememberPassword());
    static_cast<QPushButton*>(_backToLogin)->setText(l.backToLogin());
    render();
}

void ResetPasswordPage::render()
{
    renderRequests();
}

QCoro::Task<> ResetPasswordPage::sendEmailVerificationCode()
{
    if (_send->isCountingDown() || isLoading())
        co_return;
    const QString email = _emailField->text();
    if (email.isEmpty()) {
        showError(l10n().pleaseInputEmail());
        co_return;
    }
    co_await sendCode(email);
}

QCoro::Task<> ResetPasswordPage::resetPassword()
{
    if (isLoading())
        co_return;
    bool valid = _emailField->validate();
    valid = _codeField->validate() && valid;
    valid = _passwordField->validate() && valid;
    if (!valid)
        co_return;
    auto reset = request(_s.api->resetPassword(_emailField->text(), _codeField->text(), _passwordField->text()));
    const bool done = co_await std::move(reset);
    // Done means the page is still there.
    if (!done)
        co_return;
    showSnackBar(this, l10n().resetPasswordSuccess(), std::nullopt, std::chrono::seconds(4));
    popRoute(this);
}

} // namespace karvo

#include "moc_reset_password_page.cpp"
