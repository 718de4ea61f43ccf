#pragma once

// What the sign-in page does, without the page: the saved sign-in, the search for a live service
// host with its automatic retries, the sign-in itself, the one automatic sign-in with a saved
// token, and what is remembered afterwards. The page shows this state and forwards the user's
// input; tests drive it directly.

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "common/clock.h"

namespace karvo {

class ApiService;
class ConfigService;
class Preferences;

class LoginController : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxRetries = 5;

    struct Services
    {
        ApiService* api = nullptr;
        ConfigService* config = nullptr;
        Preferences* preferences = nullptr;
        Clock* clock = nullptr;
        // Run after every successful sign-in, before the page leaves (tray, first page).
        std::function<void()> afterSignIn;
        // The selected service base address; none or empty while no host is selected.
        std::function<std::optional<QString>()> selectedBaseUrl;

        // The process-wide services with the system clock.
        static Services global();
    };

    explicit LoginController(Services services, QObject* parent = nullptr);
    ~LoginController() override;

    // ---- state shown by the page ----
    const QString& email() const { return _email; }
    const QString& password() const { return _password; }
    bool autoLoginOption() const { return _autoLoginOption; }
    bool rememberAccountOption() const { return _rememberAccountOption; }
    bool isLoading() const { return _isLoading; }
    bool isLoadingConfig() const { return _isLoadingConfig; }
    bool showConfigRetry() const { return _showConfigRetry; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    bool isAutoLoggingIn() const { return _isAutoLoggingIn; }
    bool autoLoginAttempted() const { return _autoLoginAttempted; }
    bool configLoaded() const { return _configLoaded; }
    bool credentialsLoaded() const { return _credentialsLoaded; }
    int retryCount() const { return _retryCount; }
    bool isAutoRetrying() const { return _isAutoRetrying; }
    std::optional<int> retryCountdown() const { return _retryCountdown; }
    bool isActive() const { return _isActive; }
    // "Retrying in 4s (2/5)" while a countdown runs; empty otherwise.
    QString retryCountdownText() const;
    // The banner's text and icon for the error the last host search recorded.
    QString configErrorMessage() const;
    // Which error that is, for the banner's icon.
    enum class ConfigError
    {
        noConfig,
        noApiHost,
        other,
    };
    ConfigError configError() const;
    // What the sign-in button shows.
    enum class ButtonState
    {
        loading,
        loadingConfig,
        action,
    };
    ButtonState buttonState() const;

    // ---- input ----
    void setEmail(const QString& email) { _email = email; }
    void setPassword(const QString& password) { _password = password; }
    // The two options exclude each other: switching one on switches the other off.
    void setAutoLoginOption(bool on);
    void setRememberAccountOption(bool on);
    // Checks the form; the page puts its fields' check here (messages under the fields).
    // Without one, the e-mail and password rules are checked on the texts held here.
    void setFormValidator(std::function<bool()> validator) { _validateForm = std::move(validator); }

    // ---- operations ----
    // The page opened: saved token and sign-in, then the host search.
    QCoro::Task<> initializeApp();
    QCoro::Task<> loadSavedCredentials();
    QCoro::Task<> loadOssConfig(bool isManualRetry = false);
    // The retry button: stops a countdown and searches at once.
    void retryNow();
    QCoro::Task<> login();
    QCoro::Task<> saveCredentials();
    QCoro::Task<> checkAndAttemptAutoLogin();
    void scheduleRetry();
    void cancelAutoRetry();
    // The page went away: no further change is shown, the countdown stops.
    void deactivate();
    // The language changed: the banner's catalog texts are worded again.
    void retranslate();

Q_SIGNALS:
    void changed();
    // The saved sign-in was read: put these into the fields.
    void credentialsRestored(const QString& email, const QString& password);
    // A sign-in succeeded; the page leaves for the home page.
    void signedIn();

private:
    void update(const std::function<void()>& change);
    void onRetryTick();
    void runDetachedAutoLogin();
    // The banner's text is kept as the way to word it, so a change of language rewords it.
    void setError(std::function<QString()> lead);
    void retranslateError();

    Services _s;
    QString _email;
    QString _password;
    bool _isLoading = false;
    bool _isLoadingConfig = false;
    bool _showConfigRetry = true;
    bool _autoLoginOption = false;
    bool _rememberAccountOption = false;
    std::optional<QString> _errorMessage;
    std::function<QString()> _errorLead;
    bool _errorMaxLine = false; // "Maximum retries reached" follows the lead
    bool _isAutoLoggingIn = false;
    bool _autoLoginAttempted = false;
    bool _configLoaded = false;
    bool _credentialsLoaded = false;
    int _retryCount = 0;
    bool _isAutoRetrying = false;
    std::optional<int> _retryCountdown;
    std::optional<Clock::TimerId> _retryTimer;
    bool _isActive = true;
    std::function<bool()> _validateForm;
};

} // namespace karvo
