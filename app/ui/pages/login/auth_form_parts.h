#pragma once

// Pieces the registration and password-reset forms share: the column with its title, subtitle
// and error banner, the e-mail code row with its resend countdown, the "back to sign-in" row at
// the foot, and the frame around it all.

#include <functional>
#include <optional>
#include <span>

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "controller/login_controller.h"
#include "ui/pages/kit/action_runner.h"
#include "ui/pages/login/auth_layout.h"

class QColor;
class QLabel;
class QVBoxLayout;

namespace karvo {

class AuthButton;
class AuthField;
class Clock;
class CountdownButton;
class ErrorBanner;

// The form's column. Spacers go into `gaps` in order; their heights follow the width.
struct AuthFormColumn
{
    QWidget* body = nullptr;
    QVBoxLayout* column = nullptr;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    ErrorBanner* banner = nullptr;
    QList<QWidget*>* gaps = nullptr;

    void addGap();
    void add(QWidget* widget);
};

// A column holding the title, the subtitle (two gaps) and the error banner.
AuthFormColumn startAuthForm(QList<QWidget*>& gaps);

// The e-mail code field with the countdown button that sends the code.
AuthField* addEmailCodeRow(AuthFormColumn& form, Clock& clock, CountdownButton*& send);

// "Remember it? / Already have an account?" text and a link back to the sign-in page, centred.
QLabel* addBackToLoginRow(AuthFormColumn& form, QWidget*& backToLogin, std::function<void()> onBack);

struct AuthFrame
{
    AuthLayout* layout = nullptr;
    AuthLayout::Heading heading {};
};

// Puts the form into the page's frame: the info panel icon, the narrow heading and a back button.
AuthFrame mountAuthForm(QWidget* page, QWidget* body, char32_t panelIcon, std::function<void()> onBack);

// The page's title and subtitle: in the column when wide, over the backdrop when narrow; the
// title also on the info panel.
void setAuthTitles(const AuthFormColumn& form, const AuthFrame& frame, const QString& title, const QString& subtitle);

// Fonts and colours of the texts both forms show; only the narrow heading's colours differ.
void styleAuthTexts(const AuthFormColumn& form, const AuthLayout::Heading& heading, bool wide,
    const QColor& headingTitleColour, const QColor& headingSubtitleColour);
void styleBackToLoginRow(QLabel* text, QWidget* backToLogin);

// Spacer heights for the width; on a narrow window the two above the banner collapse.
void sizeAuthGaps(const QList<QWidget*>& gaps, std::span<const int> sizes, bool wide);

// What the registration and password-reset pages share: their services, the column, frame
// and gaps, the e-mail code's send button, and the requests: one at a time, the banner's
// text cleared when one starts and set, as the user reads it, when one fails.
class AuthFormPage : public QWidget
{
    Q_OBJECT

public:
    bool isLoading() const { return _requests->isBusy(); }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    AuthLayout& frame() const { return *_frame.layout; }
    CountdownButton& sendButton() const { return *_send; }
    ErrorBanner& errorBanner() const { return *_form.banner; }
    AuthField& emailField() const { return *_emailField; }
    AuthField& passwordField() const { return *_passwordField; }

protected:
    AuthFormPage(LoginController::Services services, QWidget* parent);

    virtual void render() = 0;
    // The banner, the send button and the submit button as the state says.
    void renderRequests();
    // A check of the form failed: the banner says so.
    void showError(const QString& text);

    // Runs one request of the form; none when it failed (the banner says why) or the page has gone.
    template <class T> QCoro::Task<std::optional<T>> request(QCoro::Task<T> call);
    QCoro::Task<bool> request(QCoro::Task<> call);
    // Mails a code to `email`; once sent, starts the resend countdown and says so.
    QCoro::Task<> sendCode(QString email);

    LoginController::Services _s;
    AuthFormColumn _form;
    AuthFrame _frame;
    CountdownButton* _send = nullptr;
    QWidget* _backToLogin = nullptr;
    QList<QWidget*> _gaps;
    AuthField* _emailField = nullptr;
    AuthField* _passwordField = nullptr;
    AuthField* _codeField = nullptr;
    AuthButton* _submit = nullptr;

private:
    ActionFailure failure();
    void begin();

    ActionRunner* _requests;
    std::optional<QString> _errorMessage;
};

template <class T> QCoro::Task<std::optional<T>> AuthFormPage::request(QCoro::Task<T> call)
{
    begin();
    auto run = _requests->run(std::move(call), failure());
    std::optional<T> answer = co_await std::move(run);
    co_return answer;
}

} // namespace karvo
