#pragma once

// Creating an account: the service's registration settings (e-mail code, invitation code,
// allowed domains), an invitation code picked up from a copied link, the e-mail code with its
// resend countdown, and the sign-in that follows a successful registration.

#include <optional>

#include <QStringList>

#include "controller/auth_forms.h"
#include "service/registration_settings.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/pages/login/auth_form_parts.h"

class QComboBox;
class QLabel;

namespace karvo {

class RegisterPage : public AuthFormPage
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
    bool isLoadingConfig() const;
    const RegistrationSettings& settings() const { return _settings; }
    const std::optional<QString>& selectedSuffix() const { return _selectedSuffix; }
    void selectSuffix(const std::optional<QString>& suffix);
    // The address that is sent and stored.
    QString email() const { return _email; }

    AuthField& inviteField() const { return *_inviteField; }
    AuthField& emailCodeField() const { return *_codeField; }
    AuthButton& registerButton() const { return *_submit; }

private:
    void build();
    void render() override;
    void retranslate();
    void applyWide(bool wide);
    void updateEmail(const QString& text);
    bool validateForm();

    ActionRunner* _configLoad;
    // The page waits for its settings from the start, before the load's call goes out.
    ActionRunner::Hold _configPending;
    RegistrationSettings _settings;
    std::optional<QString> _selectedSuffix;
    QString _emailPrefix;
    QString _email;

    QComboBox* _suffixBox = nullptr;
    AuthField* _inviteField = nullptr;
    QLabel* _already = nullptr;
};

} // namespace karvo
