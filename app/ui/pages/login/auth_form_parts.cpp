#include "ui/pages/login/auth_form_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/error.h"
#include "controller/auth_forms.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/login/auth_button.h"
#include "ui/pages/login/auth_field.h"
#include "ui/pages/login/countdown_button.h"
#include "ui/pages/login/error_banner.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/page_widgets.h"

using namespace Qt::StringLiterals;

namespace karvo {

void AuthFormColumn::addGap()
{
    auto* spacer = new QWidget(body);
    *gaps << spacer;
    column->addWidget(spacer);
}

void AuthFormColumn::add(QWidget* widget)
{
    column->addWidget(widget);
}

AuthFormColumn startAuthForm(QList<QWidget*>& gaps)
{
    AuthFormColumn form;
    form.gaps = &gaps;
    form.body = new QWidget;
    form.column = new QVBoxLayout(form.body);
    form.column->setContentsMargins(0, 0, 0, 0);
    form.column->setSpacing(0);
    form.title = new QLabel(form.body);
    form.title->setWordWrap(true);
    form.add(form.title);
    form.addGap(); // 0: under the title
    form.subtitle = new QLabel(form.body);
    form.subtitle->setWordWrap(true);
    form.add(form.subtitle);
    form.addGap(); // 1: above the banner
    form.banner = new ErrorBanner(form.body);
    form.add(form.banner);
    return form;
}

AuthField* addEmailCodeRow(AuthFormColumn& form, Clock& clock, CountdownButton*& send)
{
    auto* field = new AuthField(Icons::pin, form.body);
    send = new CountdownButton(clock, field);
    field->setTrailing(send);
    form.add(field);
    return field;
}

QLabel* addBackToLoginRow(AuthFormColumn& form, QWidget*& backToLogin, std::function<void()> onBack)
{
    auto* back = new QWidget(form.body);
    auto* row = new QHBoxLayout(back);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    auto* text = new QLabel(back);
    row->addWidget(text);
    backToLogin = makeButton(QString(), u"text"_s, std::move(onBack));
    row->addWidget(backToLogin);
    row->addStretch(1);
    form.add(back);
    return text;
}

AuthFormPage::AuthFormPage(LoginController::Services services, QWidget* parent)
    : QWidget(parent)
    , _s(std::move(services))
    , _requests(new ActionRunner(this))
{
    if (!_s.clock)
        _s.clock = &Clock::system();
    connect(_requests, &ActionRunner::busyChanged, this, [this] { render(); });
}

void AuthFormPage::renderRequests()
{
    _form.banner->setMessage(_errorMessage);
    _form.banner->setIcon(Icons::errorOutline);
    _send->setBusy(isLoading());
    _submit->setState(isLoading() ? AuthButton::State::loading : AuthButton::State::action);
}

void AuthFormPage::showError(const QString& text)
{
    _errorMessage = text;
    render();
}

ActionFailure AuthFormPage::failure()
{
    return ActionFailure::inPlace([](const QString& message) { return auth::userText(message); },
        [this](const QString& text) { _errorMessage = text; });
}

void AuthFormPage::begin()
{
    _errorMessage.reset();
}

QCoro::Task<bool> AuthFormPage::request(QCoro::Task<> call)
{
    begin();
    auto run = _requests->run(std::move(call), failure());
    const bool done = co_await std::move(run);
    co_return done;
}

QCoro::Task<> AuthFormPage::sendCode(QString email)
{
    auto sending = request(_s.api->sendEmailVerify(email));
    const bool sent = co_await std::move(sending);
    // Sent means the page is still there.
    if (!sent)
        co_return;
    _send->start();
    showSnackBar(this, l10n().emailCodeSendSuccess(), std::nullopt, std::chrono::seconds(4));
}

AuthFrame mountAuthForm(QWidget* page, QWidget* body, char32_t panelIcon, std::function<void()> onBack)
{
    AuthFrame frame;
    frame.layout = new AuthLayout(body, page);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame.layout);
    frame.layout->infoPanel()->setIcon(panelIcon);
    frame.heading = frame.layout->addNarrowHeading();
    frame.layout->setTopLeft(makeBackButton(std::move(onBack)));
    return frame;
}

void setAuthTitles(const AuthFormColumn& form, const AuthFrame& frame, const QString& title, const QString& subtitle)
{
    form.title->setText(title);
    form.subtitle->setText(subtitle);
    frame.heading.title->setText(title);
    frame.heading.subtitle->setText(subtitle);
    frame.layout->infoPanel()->setTitle(title);
}

void styleAuthTexts(const AuthFormColumn& form, const AuthLayout::Heading& heading, bool wide,
    const QColor& headingTitleColour, const QColor& headingSubtitleColour)
{
    form.title->setVisible(wide);
    form.subtitle->setVisible(wide);
    QFont title = textTheme().headlineLarge;
    title.setWeight(QFont::Bold);
    form.title->setFont(title);
    setTextColor(form.title, colorScheme().primary);
    form.subtitle->setFont(textTheme().bodyLarge);
    setTextColor(form.subtitle, subtitleColour());
    QFont headingFont = title;
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    heading.title->setFont(headingFont);
    setTextColor(heading.title, headingTitleColour);
    heading.subtitle->setFont(textTheme().titleMedium);
    setTextColor(heading.subtitle, headingSubtitleColour);
}

void styleBackToLoginRow(QLabel* text, QWidget* backToLogin)
{
    setTextColor(text, colorScheme().onSurfaceVariant);
    text->setFont(textTheme().bodyMedium);
    QFont link = textTheme().labelLarge;
    link.setWeight(QFont::DemiBold);
    backToLogin->setFont(link);
}

void sizeAuthGaps(const QList<QWidget*>& gaps, std::span<const int> sizes, bool wide)
{
    for (int i = 0; i < int(gaps.size()) && i < int(sizes.size()); ++i)
        gaps[i]->setFixedHeight(wide || i >= 2 ? sizes[i] : 0);
}

} // namespace karvo

#include "moc_auth_form_parts.cpp"
