#include "ui/pages/login/reset_password_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "controller/auth_forms.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/login/auth_button.h"
#include "ui/pages/login/auth_field.h"
#include "ui/pages/login/auth_layout.h"
#include "ui/pages/login/countdown_button.h"
#include "ui/pages/login/error_banner.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"

using namespace Qt::StringLiterals;

namespace karvo {

ResetPasswordPage::ResetPasswordPage(QWidget* parent)
    : ResetPasswordPage(LoginController::Services::global(), parent)
{ }

ResetPasswordPage::ResetPasswordPage(LoginController::Services services, QWidget* parent)
    : QWidget(parent)
    , _s(std::move(services))
{
    if (!_s.clock)
        _s.clock = &Clock::system();
    setObjectName(u"ResetPasswordPage"_s);
    build();
    onLocaleChanged(this, [this] { retranslate(); });
    connect(&theme(), &Theme::changed, this, [this] { applyWide(_layout->isWide()); });
    render();
}

ResetPasswordPage::~ResetPasswordPage() = default;

void ResetPasswordPage::build()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto gap = [&] {
        auto* spacer = new QWidget(body);
        _gaps << spacer;
        column->addWidget(spacer);
    };
    _title = new QLabel(body);
    _title->setWordWrap(true);
    column->addWidget(_title);
    gap(); // 0
    _subtitle = new QLabel(body);
    _subtitle->setWordWrap(true);
    column->addWidget(_subtitle);
    gap(); // 1
    _banner = new ErrorBanner(body);
    column->addWidget(_banner);

    _emailField = new AuthField(0xF018, body);
    _emailField->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    _emailField->setValidator(auth::validateResetEmail);
    column->addWidget(_emailField);
    gap(); // 2
    _codeField = new AuthField(0xF34C, body);
    _codeField->setValidator(auth::validateResetCode);
    _send = new CountdownButton(*_s.clock, _codeField);
    _codeField->setTrailing(_send);
    connect(_send, &QPushButton::clicked, this,
        [this] { runDetached(sendEmailVerificationCode(), u"sendEmailVerificationCode"_s); });
    column->addWidget(_codeField);
    gap(); // 3
    _passwordField = new AuthField(0xE3B1, body);
    _passwordField->setObscurable();
    _passwordField->setValidator(auth::validateResetPassword);
    column->addWidget(_passwordField);
    gap(); // 4
    connect(_emailField, &AuthField::submitted, _codeField, qOverload<>(&QWidget::setFocus));
    connect(_codeField, &AuthField::submitted, _passwordField, qOverload<>(&QWidget::setFocus));
    connect(_passwordField, &AuthField::submitted, this, [this] { runDetached(resetPassword(), u"reset"_s); });

    _resetButton = new AuthButton(0xF0536, body);
    _resetButton->setIconFirst(true);
    connect(_resetButton, &QPushButton::clicked, this, [this] { runDetached(resetPassword(), u"reset"_s); });
    column->addWidget(_resetButton);
    gap(); // 5

    auto* back = new QWidget(body);
    auto* backRow = new QHBoxLayout(back);
    backRow->setContentsMargins(0, 0, 0, 0);
    backRow->addStretch(1);
    _remember = new QLabel(back);
    backRow->addWidget(_remember);
    _backToLogin = makeButton(QString(), u"text"_s, [this] { popRoute(this); });
    backRow->addWidget(_backToLogin);
    backRow->addStretch(1);
    column->addWidget(back);

    _layout = new AuthLayout(body, this);
    _layout->setBackgrounds(AuthLayout::Background::gradient, AuthLayout::Background::picture);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_layout);
    _layout->infoPanel()->setIcon(0xF0536);
    const AuthLayout::Heading heading = _layout->addNarrowHeading();
    _headingTitle = heading.title;
    _headingSubtitle = heading.subtitle;
    _layout->setTopLeft(makeBackButton([this] { popRoute(this); }));
    connect(_layout, &AuthLayout::wideChanged, this, &ResetPasswordPage::applyWide);
    applyWide(_layout->isWide());
}

void ResetPasswordPage::applyWide(bool wide)
{
    const ColorScheme& s = colorScheme();
    const bool dark = theme().isDark();
    _title->setVisible(wide);
    _subtitle->setVisible(wide);
    QFont title = textTheme().headlineLarge;
    title.setWeight(QFont::Bold);
    _title->setFont(title);
    setTextColour(_title, s.primary);
    _subtitle->setFont(textTheme().bodyLarge);
    setTextColour(_subtitle, subtitleColour());
    QFont heading = title;
    heading.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    _headingTitle->setFont(heading);
    // The narrow backdrop is the decorated picture in both themes.
    setTextColour(_headingTitle, Qt::white);
    _headingSubtitle->setFont(textTheme().titleMedium);
    setTextColour(_headingSubtitle, QColor(255, 255, 255, 230));
    Q_UNUSED(dark);

    const int sizes[] = { 8, 24, wide ? 16 : 14, wide ? 16 : 14, wide ? 24 : 12, 18 };
    for (int i = 0; i < int(_gaps.size()); ++i)
        _gaps[i]->setFixedHeight(wide || i >= 2 ? sizes[i] : 0);
    for (AuthField* field : { _emailField, _codeField, _passwordField })
        field->setLabelAbove(wide);
    setTextColour(_remember, s.onSurfaceVariant);
    _remember->setFont(textTheme().bodyMedium);
    QFont link = textTheme().labelLarge;
    link.setWeight(QFont::DemiBold);
    _backToLogin->setFont(link);
}

void ResetPasswordPage::retranslate()
{
    const AppLocalizations& l = l10n();
    _title->setText(l.retrievePassword());
    _subtitle->setText(l.resetPasswordDesc());
    _headingTitle->setText(l.retrievePassword());
    _headingSubtitle->setText(l.resetPasswordDesc());
    _layout->infoPanel()->setTitle(l.retrievePassword());
    _emailField->setLabel(l.email());
    _emailField->setHint(l.pleaseInputEmail());
    _codeField->setLabel(l.emailVerificationCode());
    _codeField->setHint(l.emailVerificationCode());
    _passwordField->setLabel(l.newPassword());
    _passwordField->setHint(l.newPassword());
    _resetButton->setLabel(l.resetPassword());
    _remember->setText(l.rememberPassword());
    static_cast<QPushButton*>(_backToLogin)->setText(l.backToLogin());
    render();
}

void ResetPasswordPage::render()
{
    _banner->setMessage(_errorMessage);
    _banner->setIcon(0xE238);
    _send->setBusy(_isLoading);
    _resetButton->setState(_isLoading ? AuthButton::State::loading : AuthButton::State::action);
}

QCoro::Task<> ResetPasswordPage::sendEmailVerificationCode()
{
    if (_send->isCountingDown() || _isLoading)
        co_return;
    const QString email = _emailField->text();
    if (email.isEmpty()) {
        _errorMessage = l10n().pleaseInputEmail();
        render();
        co_return;
    }
    const auto alive = guard(this);
    _isLoading = true;
    _errorMessage.reset();
    render();
    try {
        auto send = _s.api->sendEmailVerify(email);
        co_await std::move(send);
        if (alive) {
            _send->start();
            showSnackBar(this, l10n().emailCodeSendSuccess(), std::nullopt, std::chrono::seconds(4));
        }
    } catch (const KarvoError& error) {
        if (alive)
            _errorMessage = auth::userText(error.message());
    }
    if (!alive)
        co_return;
    _isLoading = false;
    render();
}

QCoro::Task<> ResetPasswordPage::resetPassword()
{
    if (_isLoading)
        co_return;
    bool valid = _emailField->validate();
    valid = _codeField->validate() && valid;
    valid = _passwordField->validate() && valid;
    if (!valid)
        co_return;
    const auto alive = guard(this);
    _isLoading = true;
    _errorMessage.reset();
    render();
    try {
        auto reset = _s.api->resetPassword(_emailField->text(), _codeField->text(), _passwordField->text());
        co_await std::move(reset);
        if (alive) {
            showSnackBar(this, l10n().resetPasswordSuccess(), std::nullopt, std::chrono::seconds(4));
            _isLoading = false;
            popRoute(this);
            co_return;
        }
    } catch (const KarvoError& error) {
        if (alive)
            _errorMessage = auth::userText(error.message());
    }
    if (!alive)
        co_return;
    _isLoading = false;
    render();
}

} // namespace karvo
