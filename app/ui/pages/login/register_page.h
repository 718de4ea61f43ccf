#pragma once

// Creating an account: the service's registration settings (e-mail code, invitation code,
// allowed domains), an invitation code picked up from a copied link, the e-mail code with its
// resend countdown, and the sign-in that follows a successful registration.

#include <optional>

#include <QStringList>
#include <QWidget>

#include "controller/auth_forms.h"
#include "controller/login_controller.h"
#include "ui/pages/login/auth_form_parts.h"

class QComboBox;
class QLabel;

namespace karvo {

class AuthButton;
class AuthField;
class CountdownButton;
class ErrorBanner;

class RegisterPage : public QWidget
{
    Q_OBJECT

public:
    explicit RegisterPage(QWidget* parent = nullptr);
    RegisterPage(LoginController::Services services, bool start, QWidget* parent = nullptr);
    ~RegisterPage() override;

    QCoro::Task<> initConfig();
    QCoro::Task<> checkClipboardForInviteCode();
    QCoro::Task<> sendEmailVerificationCode();
    QCoro::Task<> registerAccount();

    // State, for the page and its tests.
    bool isLoading() const { return _isLoading; }
    bool isLoadingConfig() const { return _isLoadingConfig; }
    const auth::RegistrationSettings& settings() const { return _settings; }
    const std::optional<QString>& selectedSuffix() const { return _selectedSuffix; }
    void selectSuffix(const std::optional<QString>& suffix);
    // The address that is sent and stored.
    QString email() const { return _email; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }

    AuthLayout& frame() const { return *_frame.layout; }
    AuthField& emailField() const { return *_emailField; }
    AuthField& passwordField() const { return *_passwordField; }
    AuthField& inviteField() const { return *_inviteField; }
    AuthField& emailCodeField() const { return *_codeField; }
    CountdownButton& sendButton() const { return *_send; }
    AuthButton& registerButton() const { return *_registerButton; }
    ErrorBanner& errorBanner() const { return *_form.banner; }

private:
    void build();
    void render();
    void retranslate();
    void applyWide(bool wide);
    void updateEmail(const QString& text);
    bool validateForm();
    QCoro::Task<> autoLogin(QString email, QString password);

    LoginController::Services _s;
    auth::RegistrationSettings _settings;
    std::optional<QString> _selectedSuffix;
    QString _emailPrefix;
    QString _email;
    std::optional<QString> _errorMessage;
    bool _isLoading = false;
    bool _isLoadingConfig = true;

    AuthFormColumn _form;
    AuthFrame _frame;
    AuthField* _emailField = nullptr;
    QComboBox* _suffixBox = nullptr;
    AuthField* _passwordField = nullptr;
    AuthField* _inviteField = nullptr;
    AuthField* _codeField = nullptr;
    CountdownButton* _send = nullptr;
    AuthButton* _registerButton = nullptr;
    QLabel* _already = nullptr;
    QWidget* _backToLogin = nullptr;
    QList<QWidget*> _gaps;
};

} // namespace karvo
