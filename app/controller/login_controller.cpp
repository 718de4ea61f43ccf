#include "controller/login_controller.h"

#include <QTimer>

#include "common/guard.h"
#include "common/json.h"
#include "common/print.h"
#include "common/task.h"
#include "controller/auth_forms.h"
#include "l10n/app_localizations.h"
#include "platform/preferences.h"
#include "platform/service_host.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "service/config_service.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

bool hasText(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

// The service looked at the token and said no. A time-out or a lost connection says nothing
// about the token, so the saved sign-in stays for the next start.
bool tokenRefused(const ServiceError& error)
{
    return error.kind() == ServiceError::Kind::server || error.kind() == ServiceError::Kind::notLoggedIn;
}

} // namespace

LoginController::Services LoginController::Services::global()
{
    Services s;
    s.api = &apiService();
    s.config = &configService();
    s.preferences = &karvo::preferences();
    s.clock = &Clock::system();
    return s;
}

LoginController::LoginController(Services services, QObject* parent)
    : QObject(parent)
    , _s(std::move(services))
{
    if (!_s.clock)
        _s.clock = &Clock::system();
    if (!_s.selectedBaseUrl)
        _s.selectedBaseUrl = [] { return selectedServiceBaseUrl(); };
}

LoginController::~LoginController()
{
    deactivate();
}

void LoginController::deactivate()
{
    _isActive = false;
    cancelAutoRetry();
}

void LoginController::update(const std::function<void()>& change)
{
    if (!_isActive)
        return;
    change();
    Q_EMIT changed();
}

// ---- state --------------------------------------------------------------------------------

QString LoginController::retryCountdownText() const
{
    if (!_isAutoRetrying || !_retryCountdown)
        return {};
    return l10n().retryCountdown(*_retryCountdown, _retryCount, maxRetries);
}

QString LoginController::configErrorMessage() const
{
    const std::optional<QString> code = _s.config ? _s.config->lastError() : std::nullopt;
    const AppLocalizations& l = l10n();
    if (code == u"CONFIG_ERROR"_s)
        return l.cannotGetConfig();
    if (code == u"API_HOST_ERROR"_s)
        return l.cannotConnectApiHost();
    return l.cannotGetConfigError();
}

LoginController::ConfigError LoginController::configError() const
{
    const std::optional<QString> code = _s.config ? _s.config->lastError() : std::nullopt;
    if (code == u"CONFIG_ERROR"_s)
        return ConfigError::noConfig;
    if (code == u"API_HOST_ERROR"_s)
        return ConfigError::noApiHost;
    return ConfigError::other;
}

LoginController::ButtonState LoginController::buttonState() const
{
    if (_isLoading || _isAutoLoggingIn)
        return ButtonState::loading;
    if (_isLoadingConfig && !_configLoaded)
        return ButtonState::loadingConfig;
    return ButtonState::action;
}

void LoginController::setAutoLoginOption(bool on)
{
    update([&] {
        _autoLoginOption = on;
        if (on)
            _rememberAccountOption = false;
    });
}

void LoginController::setRememberAccountOption(bool on)
{
    update([&] {
        _rememberAccountOption = on;
        if (on)
            _autoLoginOption = false;
    });
}

// ---- start-up -----------------------------------------------------------------------------

QCoro::Task<> LoginController::initializeApp()
{
    const auto alive = guard(this);
    try {
        // The token first: the automatic sign-in that the saved data may start needs it.
        co_await _s.api->loadSavedToken();
        if (!alive)
            co_return;
        co_await loadSavedCredentials();
        if (!alive)
            co_return;
        co_await loadOssConfig();
    } catch (const std::exception&) {
        const QString text = errorText(std::current_exception());
        commonPrint().log(u"初始化失败: "_s + text, LogLevel::warning);
        if (!alive || !_isActive)
            co_return;
        update([&] {
            setError([text] { return l10n().initializationFailed(text); });
            _autoLoginAttempted = true;
        });
    }
}

QCoro::Task<> LoginController::loadSavedCredentials()
{
    if (!_isActive)
        co_return;
    const auto alive = guard(this);
    try {
        // Named tasks and results, each awaited in a statement of its own: GCC 12 mishandles a
        // co_await inside a larger expression.
        Preferences& p = *_s.preferences;
        auto readAutoLogin = p.getBool(u"autoLogin"_s);
        const std::optional<bool> storedAutoLogin = co_await std::move(readAutoLogin);
        const bool autoLogin = storedAutoLogin.value_or(false);
        auto readRemember = p.getBool(u"rememberAccount"_s);
        const std::optional<bool> storedRemember = co_await std::move(readRemember);
        const bool rememberAccount = storedRemember.value_or(false);
        auto readEmail = p.getString(u"email"_s);
        const std::optional<QString> storedEmail = co_await std::move(readEmail);
        const QString email = storedEmail.value_or(QString());
        auto readPassword = p.getString(u"password"_s);
        const std::optional<QString> storedPassword = co_await std::move(readPassword);
        const QString password = storedPassword.value_or(QString());
        auto readLoggedIn = p.getBool(u"hasLoggedInBefore"_s);
        const std::optional<bool> storedLoggedIn = co_await std::move(readLoggedIn);
        const bool hasLoggedInBefore = storedLoggedIn.value_or(false);
        if (!alive || !_isActive)
            co_return;

        QString shownEmail;
        QString shownPassword;
        update([&] {
            if (!email.isEmpty()) {
                _email = shownEmail = email;
                if (autoLogin) {
                    _autoLoginOption = true;
                    _rememberAccountOption = false;
                } else if (rememberAccount || hasLoggedInBefore) {
                    _rememberAccountOption = true;
                    _autoLoginOption = false;
                }
            } else if (hasLoggedInBefore) {
                _rememberAccountOption = true;
                _autoLoginOption = false;
            }
            if (!password.isEmpty() && (autoLogin || rememberAccount || hasLoggedInBefore))
                _password = shownPassword = password;
            _credentialsLoaded = true;
            if (!(autoLogin && !email.isEmpty() && !password.isEmpty()))
                _autoLoginAttempted = true;
        });
        Q_EMIT credentialsRestored(_email, _password);

        if (hasText(_s.selectedBaseUrl()))
            runDetachedAutoLogin();
    } catch (...) {
        commonPrint().log(u"saved sign-in unreadable: "_s + errorText(std::current_exception()), LogLevel::warning);
        if (alive && _isActive)
            update([&] { _autoLoginAttempted = true; });
    }
}

void LoginController::runDetachedAutoLogin()
{
    runDetached(checkAndAttemptAutoLogin(), u"checkAndAttemptAutoLogin"_s);
}

QCoro::Task<> LoginController::loadOssConfig(bool isManualRetry)
{
    if (_isLoadingConfig || !_isActive)
        co_return;
    const auto alive = guard(this);
    update([&] {
        if (isManualRetry) {
            _retryCount = 0;
            _isAutoRetrying = false;
            _retryCountdown.reset();
        }
        _isLoadingConfig = true;
        _configLoaded = false;
        setError({});
    });
    try {
        const bool available = co_await _s.config->checkAvailability();
        if (!alive || !_isActive)
            co_return;
        if (available) {
            update([&] {
                _showConfigRetry = false;
                _configLoaded = true;
                _retryCount = 0;
                _isAutoRetrying = false;
                _retryCountdown.reset();
            });
            runDetachedAutoLogin();
        } else {
            update([&] {
                setError([this] { return configErrorMessage(); });
                _showConfigRetry = true;
                _configLoaded = false;
            });
            scheduleRetry();
        }
    } catch (const KarvoError& error) {
        if (!alive || !_isActive)
            co_return;
        update([&] {
            setError([message = error.message()] { return message; });
            _showConfigRetry = true;
            _configLoaded = false;
        });
        scheduleRetry();
    }
    if (alive && _isActive)
        update([&] { _isLoadingConfig = false; });
}

void LoginController::retryNow()
{
    if (_isLoadingConfig)
        return;
    if (_isAutoRetrying)
        cancelAutoRetry();
    runDetached(loadOssConfig(true), u"loadOssConfig"_s);
}

void LoginController::setError(std::function<QString()> lead)
{
    _errorLead = std::move(lead);
    _errorMaxLine = false;
    retranslateError();
}

void LoginController::retranslateError()
{
    if (!_errorLead) {
        _errorMessage.reset();
        return;
    }
    QString message = _errorLead();
    if (_errorMaxLine)
        message += u'\n' + l10n().maxRetriesReached();
    _errorMessage = message;
}

void LoginController::retranslate()
{
    if (_errorLead)
        update([&] { retranslateError(); });
}

// ---- automatic retry ----------------------------------------------------------------------

void LoginController::scheduleRetry()
{
    if (!_isActive || _isAutoRetrying)
        return;
    if (_retryCount >= maxRetries) {
        update([&] {
            _isAutoRetrying = false;
            _retryCountdown.reset();
            if (!_errorLead)
                _errorLead = [] { return l10n().loadingFailed(); };
            _errorMaxLine = true;
            retranslateError();
        });
        return;
    }
    const int delay = auth::retryDelaySeconds(_retryCount);
    update([&] {
        ++_retryCount;
        _isAutoRetrying = true;
        _retryCountdown = delay;
    });
    _retryTimer = _s.clock->callLater(1000, this, [this] { onRetryTick(); });
}

void LoginController::onRetryTick()
{
    _retryTimer.reset();
    if (!_isActive || !_isAutoRetrying)
        return;
    const int left = _retryCountdown.value_or(1) - 1;
    if (left > 0) {
        update([&] { _retryCountdown = left; });
        _retryTimer = _s.clock->callLater(1000, this, [this] { onRetryTick(); });
        return;
    }
    update([&] {
        _retryCountdown.reset();
        _isAutoRetrying = false;
    });
    runDetached(loadOssConfig(), u"loadOssConfig"_s);
}

void LoginController::cancelAutoRetry()
{
    if (_retryTimer) {
        _s.clock->cancel(*_retryTimer);
        _retryTimer.reset();
    }
    _isAutoRetrying = false;
    _retryCountdown.reset();
    if (_isActive)
        Q_EMIT changed();
}

// ---- sign-in ------------------------------------------------------------------------------

QCoro::Task<> LoginController::login()
{
    // One sign-in at a time, and none while the automatic one runs.
    if (_isAutoLoggingIn || _isLoading || !_isActive)
        co_return;
    const bool valid = _validateForm ? _validateForm()
                                     : !auth::validateLoginEmail(_email) && !auth::validateLoginPassword(_password);
    if (!valid)
        co_return;
    const auto alive = guard(this);
    update([&] {
        _isLoading = true;
        setError({});
    });
    const QString email = _email;
    const QString password = _password;
    try {
        if (!hasText(_s.selectedBaseUrl())) {
            const bool available = co_await _s.config->checkAvailability();
            // The page may have gone meanwhile, and this controller with it.
            if (!alive)
                co_return;
            if (!available)
                throw ServiceError(l10n().cannotConnectApiHost(), ServiceError::Kind::network);
        }
        co_await _s.api->login(email, password);
        if (!alive)
            co_return;
        co_await saveCredentials();
        if (alive && _isActive) {
            if (_s.afterSignIn)
                _s.afterSignIn();
            accountState().notifyLoginSuccess();
            Q_EMIT signedIn();
        }
    } catch (const KarvoError& error) {
        if (alive && _isActive)
            update([&] { setError([message = auth::userText(error.message())] { return message; }); });
    }
    if (alive)
        update([&] { _isLoading = false; });
}

QCoro::Task<> LoginController::saveCredentials()
{
    Preferences& p = *_s.preferences;
    const QString email = _email;
    const bool autoLogin = _autoLoginOption;
    // The password is kept (in the keychain) only when the user asked for it to be.
    const QString password = (_autoLoginOption || _rememberAccountOption) ? _password : QString();
    try {
        // Each write a named task awaited on its own (GCC 12, as above); the first that fails
        // ends the saving.
        auto writeLoggedIn = p.setBool(u"hasLoggedInBefore"_s, true);
        const bool loggedInWritten = co_await std::move(writeLoggedIn);
        if (!loggedInWritten)
            co_return;
        auto writeEmail = p.setString(u"email"_s, email);
        const bool emailWritten = co_await std::move(writeEmail);
        if (!emailWritten)
            co_return;
        auto writePassword = p.setString(u"password"_s, password);
        const bool passwordWritten = co_await std::move(writePassword);
        if (!passwordWritten)
            co_return;
        auto writeAutoLogin = p.setBool(u"autoLogin"_s, autoLogin);
        const bool autoLoginWritten = co_await std::move(writeAutoLogin);
        if (!autoLoginWritten)
            co_return;
        auto writeRemember = p.setBool(u"rememberAccount"_s, !autoLogin);
        co_await std::move(writeRemember);
    } catch (...) {
        // Remembering is a convenience: the sign-in goes on.
        commonPrint().log(u"sign-in not remembered: "_s + errorText(std::current_exception()), LogLevel::warning);
    }
}

QCoro::Task<> LoginController::checkAndAttemptAutoLogin()
{
    if (!_credentialsLoaded || _isAutoLoggingIn || _autoLoginAttempted || !_isActive)
        co_return;
    const auto alive = guard(this);
    update([&] { _isAutoLoggingIn = true; });
    try {
        auto readAutoLogin = _s.preferences->getBool(u"autoLogin"_s);
        const std::optional<bool> storedAutoLogin = co_await std::move(readAutoLogin);
        const bool autoLogin = storedAutoLogin.value_or(false);
        if (!alive)
            co_return;
        if (autoLogin && hasText(_s.api->token()) && hasText(_s.selectedBaseUrl())) {
            // The service outlives the page: a refused token is forgotten even if the page went.
            ApiService* api = _s.api;
            bool refused = false;
            try {
                co_await api->fetchUserInfo();
                if (alive && _isActive) {
                    _autoLoginAttempted = true;
                    if (_s.afterSignIn)
                        _s.afterSignIn();
                    accountState().notifyLoginSuccess();
                    // After the current frame, as the page may still be laying out.
                    QTimer::singleShot(0, this, [this] {
                        if (_isActive)
                            Q_EMIT signedIn();
                    });
                }
            } catch (const ServiceError& error) {
                commonPrint().log(u"auto sign-in failed: "_s + error.message(), LogLevel::warning);
                refused = tokenRefused(error);
            }
            if (refused)
                co_await api->clearSavedToken();
        }
    } catch (...) {
        commonPrint().log(u"auto sign-in failed: "_s + errorText(std::current_exception()), LogLevel::warning);
    }
    if (alive && _isActive)
        update([&] {
            _isAutoLoggingIn = false;
            _autoLoginAttempted = true;
        });
}

} // namespace karvo

#include "moc_login_controller.cpp"
