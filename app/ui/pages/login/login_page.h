#pragma once

// The first screen: sign-in with the saved account filled in, the search for a service host
// with its retry panel, and the language, appearance and customer-service controls.

#include <QWidget>

#include "controller/login_controller.h"

class QLabel;

namespace karvo {

class AuthButton;
class AuthField;
class AuthLayout;
class CommonCheckBox;
class CornerBox;
class ErrorBanner;

// Where a successful sign-in goes: the "/home" route unless something else is provided.
struct SignedInDestination
{
    using Result = void;
    static void fallback(QWidget* context, const SignedInDestination&);
};

class LoginPage : public QWidget
{
    Q_OBJECT

public:
    // The process-wide services; the sign-in starts as soon as the page exists.
    explicit LoginPage(QWidget* parent = nullptr);
    // Other services (tests, the gallery); `start` false leaves start-up to the caller.
    LoginPage(LoginController::Services services, bool start, QWidget* parent = nullptr);
    ~LoginPage() override;

    LoginController& controller() const { return *_controller; }
    AuthLayout& frame() const { return *_layout; }
    AuthField& emailField() const { return *_email; }
    AuthField& passwordField() const { return *_password; }
    AuthButton& loginButton() const { return *_loginButton; }
    ErrorBanner& errorBanner() const { return *_banner; }
    QWidget* retryPanel() const { return _retryPanel; }
    QWidget* customerServiceButton() const;

private:
    void build();
    void render();
    void retranslate();
    void applyWide(bool wide);
    void onCustomerService();

    LoginController* _controller;
    AuthLayout* _layout = nullptr;
    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;
    QLabel* _productName = nullptr;
    ErrorBanner* _banner = nullptr;
    AuthField* _email = nullptr;
    AuthField* _password = nullptr;
    CommonCheckBox* _remember = nullptr;
    CommonCheckBox* _autoLogin = nullptr;
    QLabel* _rememberLabel = nullptr;
    QLabel* _autoLoginLabel = nullptr;
    AuthButton* _loginButton = nullptr;
    QWidget* _registerLink = nullptr;
    QWidget* _forgotLink = nullptr;
    QList<QWidget*> _gaps;
    QWidget* _retryPanel = nullptr;
    QWidget* _countdownPill = nullptr;
    QLabel* _countdownText = nullptr;
    QWidget* _retryButton = nullptr;
    QWidget* _retrySpinner = nullptr;
    CornerBox* _customerService = nullptr;
};

} // namespace karvo
