#pragma once

// Pieces the registration and password-reset forms share: the column with its title, subtitle
// and error banner, the e-mail code row with its resend countdown, the "back to sign-in" row at
// the foot, and the frame around it all.

#include <functional>
#include <optional>
#include <span>

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "ui/pages/login/auth_layout.h"

class QColor;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace karvo {

class ApiService;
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

// Asks the service to mail a code to `email`; once sent, starts the resend countdown and says so
// on the page. Gives the text to show when it failed.
QCoro::Task<std::optional<QString>> sendEmailCode(QWidget* page, ApiService& api, QString email, CountdownButton* send);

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

} // namespace karvo
