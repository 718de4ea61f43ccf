#include "ui/pages/login/login_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/task.h"
#include "controller/auth_forms.h"
#include "l10n/app_localizations.h"
#include "service/config_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/destinations.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/kit/account_destinations.h"
#include "ui/pages/login/auth_button.h"
#include "ui/pages/login/auth_field.h"
#include "ui/pages/login/auth_layout.h"
#include "ui/pages/login/auth_pages.h"
#include "ui/pages/login/error_banner.h"
#include "ui/pages/login/login_header.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/progress.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

// A label that toggles its check box when clicked.
class OptionLabel : public QLabel
{
public:
    OptionLabel(std::function<void()> onClick, QWidget* parent)
        : QLabel(parent)
        , _onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onClick();
    }

private:
    std::function<void()> _onClick;
};

// The countdown pill of the retry panel.
class Pill : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fixedColors::blackAt(20));
        painter.drawRoundedRect(box.translated(0, 2), 12, 12);
        const QColor fill = withOpacity(colorScheme().primary, 0.9);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 12, 12);
    }
};

} // namespace

void SignedInDestination::fallback(QWidget* context, const SignedInDestination&)
{
    goHome(context);
}

LoginPage::LoginPage(QWidget* parent)
    : LoginPage(
        [] {
            LoginController::Services s = LoginController::Services::global();
            s.afterSignIn = afterSignIn;
            return s;
        }(),
        true, parent)
{ }

LoginPage::LoginPage(LoginController::Services services, bool start, QWidget* parent)
    : QWidget(parent)
    , _controller(new LoginController(std::move(services), this))
{
    setObjectName(u"LoginPage"_s);
    build();
    _controller->setFormValidator([this] {
        const bool email = _email->validate();
        const bool password = _password->validate();
        return email && password;
    });
    connect(_controller, &LoginController::changed, this, &LoginPage::render);
    connect(_controller, &LoginController::credentialsRestored, this,
        [this](const QString& email, const QString& password) {
            _email->setText(email);
            _password->setText(password);
        });
    connect(
        _controller, &LoginController::signedIn, this, [this] { destinations().open(this, SignedInDestination {}); });
    onLocaleChanged(this, [this] { retranslate(); });
    connect(&theme(), &Theme::changed, this, [this] { applyWide(_layout->isWide()); });
    render();
    if (start)
        runDetached(_controller->initializeApp(), u"LoginPage.initializeApp"_s);
}

LoginPage::~LoginPage()
{
    _controller->deactivate();
}

void LoginPage::build()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto gap = [&](int) {
        auto* spacer = new QWidget(body);
        _gaps << spacer;
        column->addWidget(spacer);
    };

    _title = new QLabel(body);
    _title->setWordWrap(true);
    column->addWidget(_title);
    gap(8);
    _subtitle = new QLabel(body);
    _subtitle->setWordWrap(true);
    column->addWidget(_subtitle);
    gap(24);
    _banner = new ErrorBanner(body);
    column->addWidget(_banner);

    _email = new AuthField(Icons::mail, body);
    _email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    _email->setValidator(auth::validateLoginEmail);
    column->addWidget(_email);
    gap(16);
    _password = new AuthField(Icons::lock, body);
    _password->setObscurable();
    _password->setValidator(auth::validateLoginPassword);
    column->addWidget(_password);
    connect(_email, &AuthField::textEdited, this, [this](const QString& t) { _controller->setEmail(t); });
    connect(_password, &AuthField::textEdited, this, [this](const QString& t) { _controller->setPassword(t); });
    connect(_email, &AuthField::submitted, _password, qOverload<>(&QWidget::setFocus));
    connect(_password, &AuthField::submitted, this, [this] {
        _controller->setEmail(_email->text());
        _controller->setPassword(_password->text());
        runDetached(_controller->login(), u"login"_s);
    });
    gap(12);

    // The two options: each half a check box and its label.
    auto* options = new QWidget(body);
    auto* optionsRow = new QHBoxLayout(options);
    optionsRow->setContentsMargins(0, 0, 0, 0);
    optionsRow->setSpacing(8);
    auto option = [&](CommonCheckBox*& box, QLabel*& label, std::function<void(bool)> set, std::function<bool()> get) {
        box = new CommonCheckBox(
            false, [set](std::optional<bool> v) { set(v.value_or(false)); }, false, options);
        label = new OptionLabel([set, get] { set(!get()); }, options);
        label->setWordWrap(true);
        auto* half = new QHBoxLayout;
        half->setSpacing(6);
        half->addWidget(box, 0, Qt::AlignVCenter);
        half->addWidget(label, 1, Qt::AlignVCenter);
        optionsRow->addLayout(half, 1);
    };
    option(
        _remember, _rememberLabel, [this](bool on) { _controller->setRememberAccountOption(on); },
        [this] { return _controller->rememberAccountOption(); });
    option(
        _autoLogin, _autoLoginLabel, [this](bool on) { _controller->setAutoLoginOption(on); },
        [this] { return _controller->autoLoginOption(); });
    column->addWidget(options);
    gap(24);

    _loginButton = new AuthButton(Icons::login, body);
    connect(_loginButton, &QPushButton::clicked, this, [this] {
        _controller->setEmail(_email->text());
        _controller->setPassword(_password->text());
        runDetached(_controller->login(), u"login"_s);
    });
    column->addWidget(_loginButton);
    gap(18);

    auto* links = new QWidget(body);
    auto* linksRow = new QHBoxLayout(links);
    linksRow->setContentsMargins(0, 0, 0, 0);
    auto* registerLink = makeButton(
        QString(), u"text"_s, [this] { pushAuthPage(this, u"/register"_s); }, Icons::personAddRegister);
    auto* forgotLink = makeButton(
        QString(), u"text"_s, [this] { pushAuthPage(this, u"/reset_password"_s); }, Icons::help);
    _registerLink = registerLink;
    _forgotLink = forgotLink;
    linksRow->addWidget(registerLink);
    linksRow->addStretch(1);
    linksRow->addWidget(forgotLink);
    column->addWidget(links);

    _layout = new AuthLayout(body, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_layout);
    _layout->setFooterVisible(true);
    _layout->infoPanel()->setTitle(u"Karvo"_s);
    _productName = new QLabel(u"Karvo"_s);
    _productName->setAlignment(Qt::AlignCenter);
    _layout->setNarrowHeading(_productName);

    // Top left: language, appearance, customer service.
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(25);
    headerRow->addWidget(makeLanguageSelector(header));
    headerRow->addWidget(makeThemeSelector(header));
    auto* service = new IconButton(Icons::supportAgentChat, QString(), [this] { onCustomerService(); });
    service->setColor(fixedColors::white);
    _customerService = new CornerBox(service, header);
    headerRow->addWidget(_customerService);
    _layout->setTopLeft(header);

    // Top right: the countdown pill and the retry button.
    _retryPanel = new QWidget;
    auto* retryRow = new QHBoxLayout(_retryPanel);
    retryRow->setContentsMargins(0, 0, 0, 0);
    retryRow->setSpacing(8);
    _countdownPill = new Pill(_retryPanel);
    auto* pillRow = new QHBoxLayout(_countdownPill);
    pillRow->setContentsMargins(12, 8, 12, 8 + 4);
    pillRow->setSpacing(8);
    auto* ring = new CircularProgressIndicator(16, 2, _countdownPill);
    ring->setColor(fixedColors::white);
    pillRow->addWidget(ring);
    _countdownText = new QLabel(_countdownPill);
    pillRow->addWidget(_countdownText);
    retryRow->addWidget(_countdownPill, 0, Qt::AlignTop);
    auto* retryInner = new QWidget;
    retryInner->setFixedSize(40, 40);
    auto* retryIcon = new IconButton(
        Icons::refresh, QString(), [this] { _controller->retryNow(); }, retryInner);
    retryIcon->setColor(fixedColors::white);
    auto* spinner = new CircularProgressIndicator(20, 2, retryInner);
    spinner->setColor(fixedColors::white);
    spinner->move(10, 10);
    _retryButton = retryIcon;
    _retrySpinner = spinner;
    auto* retryBox = new CornerBox(retryInner, _retryPanel);
    const QColor retryFill = withOpacity(colorScheme().primary, 0.8);
    retryBox->setFill(retryFill);
    connect(&theme(), &Theme::changed, retryBox, [retryBox] {
        const QColor fill = withOpacity(colorScheme().primary, 0.8);
        retryBox->setFill(fill);
    });
    retryRow->addWidget(retryBox, 0, Qt::AlignTop);
    _layout->setTopRight(_retryPanel);

    connect(_layout, &AuthLayout::wideChanged, this, &LoginPage::applyWide);
    applyWide(_layout->isWide());
}

QWidget* LoginPage::customerServiceButton() const
{
    return _customerService;
}

void LoginPage::applyWide(bool wide)
{
    const ColorScheme& s = colorScheme();
    QFont title = wide ? textTheme().headlineLarge : textTheme().headlineMedium;
    title.setWeight(QFont::Bold);
    _title->setFont(title);
    setTextColor(_title, s.primary);
    _subtitle->setFont(wide ? textTheme().bodyLarge : textTheme().bodyMedium);
    setTextColor(_subtitle, subtitleColour());
    const int sizes[] = { wide ? 8 : 6, wide ? 24 : 12, wide ? 16 : 14, 12, wide ? 24 : 12, 18 };
    for (int i = 0; i < int(_gaps.size()) && i < 6; ++i)
        _gaps[i]->setFixedHeight(sizes[i] - (i == 4 ? 0 : 0));
    _email->setLabelAbove(wide);
    _password->setLabelAbove(wide);

    QFont product = textTheme().headlineLarge;
    product.setWeight(QFont::Bold);
    product.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    _productName->setFont(product);
    setTextColor(_productName, fixedColors::white);

    QColor grey700 = theme().isDark() ? s.onSurfaceVariant : fixedColors::grey700;
    for (QLabel* label : { _rememberLabel, _autoLoginLabel }) {
        label->setFont(textTheme().bodyMedium);
        setTextColor(label, grey700);
    }
    for (QWidget* link : { _registerLink, _forgotLink }) {
        QFont font = textTheme().labelLarge;
        font.setWeight(QFont::DemiBold);
        link->setFont(font);
    }
    QFont pill = textTheme().labelMedium;
    pill.setPixelSize(12);
    pill.setWeight(QFont::Medium);
    _countdownText->setFont(pill);
    setTextColor(_countdownText, fixedColors::white);
}

void LoginPage::retranslate()
{
    _controller->retranslate();
    const AppLocalizations& l = l10n();
    _title->setText(l.login());
    _subtitle->setText(l.welcomeBackPleaseLoginYourAccount());
    _email->setLabel(l.email());
    _email->setHint(l.pleaseInputYourEmail());
    _password->setLabel(l.password());
    _password->setHint(l.pleaseInputPassword());
    _rememberLabel->setText(l.rememberMe());
    _autoLoginLabel->setText(l.autoLogin());
    _remember->setAccessibleName(l.rememberMe());
    _autoLogin->setAccessibleName(l.autoLogin());
    _loginButton->setLabel(l.login());
    _loginButton->setBusyLabel(l.loadingConfig());
    static_cast<QPushButton*>(_registerLink)->setText(l.registerAccount());
    static_cast<QPushButton*>(_forgotLink)->setText(l.forgotPassword());
    _customerService->findChild<IconButton*>()->setToolTip(l.onlineCustomerService());
    render();
}

namespace {

char32_t configErrorIcon(LoginController::ConfigError error)
{
    switch (error) {
    case LoginController::ConfigError::noConfig:
        return Icons::signalWifiOff;
    case LoginController::ConfigError::noApiHost:
        return Icons::cloudOff;
    case LoginController::ConfigError::other:
        break;
    }
    return Icons::errorOutline;
}

} // namespace

void LoginPage::render()
{
    const LoginController& c = *_controller;
    const AppLocalizations& l = l10n();
    _banner->setMessage(c.errorMessage());
    _banner->setIcon(configErrorIcon(c.configError()));
    _email->setEnabled(!c.isAutoLoggingIn());
    _password->setEnabled(!c.isAutoLoggingIn());
    _remember->setValue(c.rememberAccountOption());
    _autoLogin->setValue(c.autoLoginOption());
    switch (c.buttonState()) {
    case LoginController::ButtonState::loading:
        _loginButton->setState(AuthButton::State::loading);
        break;
    case LoginController::ButtonState::loadingConfig:
        _loginButton->setState(AuthButton::State::loadingConfig);
        break;
    case LoginController::ButtonState::action:
        _loginButton->setState(AuthButton::State::action);
        break;
    }

    _retryPanel->setVisible(c.showConfigRetry());
    const QString countdown = c.retryCountdownText();
    _countdownPill->setVisible(!countdown.isEmpty());
    _countdownText->setText(countdown);
    _retryButton->setVisible(!c.isLoadingConfig());
    _retrySpinner->setVisible(c.isLoadingConfig());
    _retryButton->setToolTip(c.isAutoRetrying() ? l.cancelAutoRetryAndRetryNow() : l.tryAgainGetConfig());
    _retryButton->setAccessibleName(_retryButton->toolTip());
    _retryPanel->adjustSize();
    _retryPanel->move(_layout->width() - 16 - _retryPanel->width(), 44);

    const std::optional<RemoteConfig> config = ConfigService::remoteConfig();
    _customerService->setVisible(c.configLoaded() && config && !config->crisp.isEmpty());
}

void LoginPage::onCustomerService()
{
    const std::optional<RemoteConfig> config = ConfigService::remoteConfig();
    const auth::CustomerServiceChoice choice = auth::chooseCustomerService(
        _controller->configLoaded(), config ? std::optional<QString>(config->crisp) : std::nullopt);
    const QString notice = choice.notice();
    if (!notice.isEmpty()) {
        showSnackBar(this, notice, std::nullopt, std::chrono::seconds(4));
        return;
    }
    destinations().open(this, CustomerServiceDestination { choice });
}

} // namespace karvo

#include "moc_login_page.cpp"
