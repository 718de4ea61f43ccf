#pragma once

// A new password for a forgotten one: an e-mail code with its resend countdown, then the
// new password; a success closes the page and the user signs in on the page below.

#include <optional>

#include "ui/pages/login/auth_form_parts.h"

class QLabel;

namespace karvo {

class ResetPasswordPage : public AuthFormPage
{
    Q_OBJECT

public:
    explicit ResetPasswordPage(QWidget* parent = nullptr);
    explicit ResetPasswordPage(LoginController::Services services, QWidget* parent = nullptr);
    ~ResetPasswordPage() override;

    QCoro::Task<> sendEmailVerificationCode();
    QCoro::Task<> resetPassword();

    AuthField& codeField() const { return *_codeField; }
    AuthButton& resetButton() const { return *_submit; }

private:
    void build();
    void render() override;
    void retranslate();
    void applyWide(bool wide);

    QLabel* _remember = nullptr;
};

} // namespace karvo
