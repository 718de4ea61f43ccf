#pragma once

// A new password for a forgotten one: an e-mail code with its resend countdown, then the
// new password; a success closes the page and the user signs in on the page below.

#include <optional>

#include <QWidget>

#include "controller/login_controller.h"
#include "ui/pages/login/auth_form_parts.h"

class QLabel;

namespace karvo {

class AuthButton;
class AuthField;
class CountdownButton;
class ErrorBanner;

class ResetPasswordPage : public QWidget
{
    Q_OBJECT

public:
    explicit ResetPasswordPage(QWidget* parent = nullptr);
    explicit ResetPasswordPage(LoginController::Services services, QWidget* parent = nullptr);
    ~ResetPasswordPage() override;

    QCoro::Task<> sendEmailVerificationCode();
    QCoro::Task<> resetPassword();

    bool isLoading() const { return _isLoading; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    AuthLayout& frame() const { return *_frame.layout; }
    AuthField& emailField() const { return *_emailField; }
    AuthField& codeField() const { return *_codeField; }
    AuthField& passwordField() const { return *_passwordField; }
    CountdownButton& sendButton() const { return *_send; }
    AuthButton& resetButton() const { return *_resetButton; }
    ErrorBanner& errorBanner() const { return *_form.banner; }

private:
    void build();
    void render();
    void retranslate();
    void applyWide(bool wide);

    LoginController::Services _s;
    std::optional<QString> _errorMessage;
    bool _isLoading = false;

    AuthFormColumn _form;
    AuthFrame _frame;
    AuthField* _emailField = nullptr;
    AuthField* _codeField = nullptr;
    AuthField* _passwordField = nullptr;
    CountdownButton* _send = nullptr;
    AuthButton* _resetButton = nullptr;
    QLabel* _remember = nullptr;
    QWidget* _backToLogin = nullptr;
    QList<QWidget*> _gaps;
};

} // namespace karvo
