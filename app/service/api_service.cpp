#include "service/api_service.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotimer.h>

#include "common/json.h"
#include "common/print.h"
#include "common/process_services.h"
#include "l10n/app_localizations.h"
#include "platform/preferences.h"
#include "platform/service_host.h"
#include "service/outside_text.h"

using namespace Qt::StringLiterals;
using karvo::service::HttpFailure;
using karvo::service::HttpFailureKind;
using karvo::service::HttpReply;
using karvo::service::HttpRequest;

namespace karvo {

namespace {

QString& currencySymbolSlot()
{
    static QString symbol = u"¥"_s;
    return symbol;
}

QCoro::Task<> sleepFor(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

ServiceError::Kind kindOf(const HttpFailure& failure)
{
    switch (failure.kind) {
    case HttpFailureKind::connectionTimeout:
    case HttpFailureKind::sendTimeout:
    case HttpFailureKind::receiveTimeout:
        return ServiceError::Kind::timeout;
    case HttpFailureKind::connectionError:
    case HttpFailureKind::badCertificate:
        return ServiceError::Kind::network;
    case HttpFailureKind::badResponse:
        return ServiceError::Kind::server;
    case HttpFailureKind::cancel:
    case HttpFailureKind::unknown:
        break;
    }
    return ServiceError::Kind::other;
}

} // namespace

ServiceError::ServiceError(QString message, Kind kind)
    : KarvoError(std::move(message))
    , _kind(kind)
{ }

OperationFailure::OperationFailure(QString text, ServiceError::Kind kind)
    : KarvoError(std::move(text))
    , _kind(kind)
{ }

ApiService& ApiService::instance()
{
    static ApiService* const service = ProcessServices::keep(std::make_unique<ApiService>(preferences()));
    return *service;
}

ApiService::ApiService(Preferences& preferences)
    : _preferences(preferences)
    , _retryWait(sleepFor)
{
    service::HttpOptions options;
    options.connectTimeout = std::chrono::seconds(30);
    options.sendTimeout = std::chrono::seconds(30);
    options.receiveTimeout = std::chrono::seconds(35);
    options.maxRedirects = 3;
    options.maxRawBytes = maxResponseBytes;
    _http = std::make_unique<service::HttpClient>(std::move(options));
    updateBaseUrl();
    // The log sink must outlive the client, whose destructor takes the token out of it: a
    // process-wide client is destroyed at exit, in the reverse order of construction.
    commonPrint();
}

ApiService::~ApiService()
{
    if (_token)
        commonPrint().removeSecret(*_token);
}

void ApiService::updateBaseUrl()
{
    _baseUrl = selectedServiceBaseUrl().value_or(QString());
    // Replaced as a whole: a request adds or overrides its own.
    _http->options().headers = {
        { "Content-Type", "application/json" },
        { "Accept", "application/json" },
        { "User-Agent", service::serviceUserAgent() },
    };
}

service::HttpOptions& ApiService::httpOptions()
{
    return _http->options();
}

void ApiService::setRetryWait(std::function<QCoro::Task<>(std::chrono::milliseconds)> wait)
{
    _retryWait = std::move(wait);
}

// ---- money ------------------------------------------------------------------------------

QString ApiService::currencySymbol()
{
    return currencySymbolSlot();
}

void ApiService::resetCurrencySymbol()
{
    currencySymbolSlot() = u"¥"_s;
}

namespace {

QString amountOf(qint64 cents)
{
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    return QString::number(magnitude / 100) + u'.' + QString::number(magnitude % 100).rightJustified(2, u'0');
}

} // namespace

QString ApiService::formatCents(qint64 cents)
{
    return currencySymbol() + (cents < 0 ? u"-"_s : QString()) + amountOf(cents);
}

QString ApiService::formatAbsCents(qint64 cents)
{
    return currencySymbol() + amountOf(cents);
}

// ---- token ------------------------------------------------------------------------------

QCoro::Task<> ApiService::saveToken(QString token)
{
    if (_token)
        commonPrint().removeSecret(*_token);
    _token = token;
    commonPrint().addSecret(token);
    // A token that cannot be stored still serves this session.
    co_await _preferences.setString(u"auth_token"_s, token);
}

QCoro::Task<> ApiService::clearSavedToken()
{
    if (_token)
        commonPrint().removeSecret(*_token);
    _token.reset();
    // Stops at the first write that fails, leaving the rest as it was. Each write is a named
    // task awaited in a statement of its own: GCC 12 never frees a frame that awaits a
    // temporary task inside a condition.
    auto clearToken = _preferences.setString(u"auth_token"_s, QString());
    const bool clearTokenDone = co_await std::move(clearToken);
    if (!clearTokenDone)
        co_return;
    resetCurrencySymbol();
    auto clearAutoLogin = _preferences.setBool(u"autoLogin"_s, false);
    const bool clearAutoLoginDone = co_await std::move(clearAutoLogin);
    if (!clearAutoLoginDone)
        co_return;
    auto clearRemember = _preferences.setBool(u"rememberAccount"_s, false);
    const bool clearRememberDone = co_await std::move(clearRemember);
    if (!clearRememberDone)
        co_return;
    auto clearEmail = _preferences.setString(u"email"_s, QString());
    const bool clearEmailDone = co_await std::move(clearEmail);
    if (!clearEmailDone)
        co_return;
    auto clearPassword = _preferences.setString(u"password"_s, QString());
    co_await std::move(clearPassword);
}

QCoro::Task<> ApiService::loadSavedToken()
{
    try {
        const std::optional<QString> stored = co_await _preferences.getString(u"auth_token"_s);
        if (stored && !stored->isEmpty()) {
            if (_token)
                commonPrint().removeSecret(*_token);
            _token = *stored;
            commonPrint().addSecret(*stored);
        }
    } catch (...) {
        // No stored token is as good as none.
        commonPrint().log(u"saved token unreadable: "_s + errorText(std::current_exception()), LogLevel::warning);
    }
}

// ---- gate -------------------------------------------------------------------------------

QCoro::Task<> ApiService::waitForRequestSlot()
{
    while (_activeRequests >= maxConcurrentRequests) {
        _waiters.emplace_back();
        co_await _waiters.back().future();
    }
    ++_activeRequests;
}

void ApiService::releaseRequestSlot()
{
    _activeRequests = std::max(0, _activeRequests - 1);
    if (_waiters.empty())
        return;
    Completer<void> next = _waiters.front();
    _waiters.pop_front();
    // Woken from the event loop, not from inside the request that just ended.
    QTimer::singleShot(0, [next]() mutable { next.complete(); });
}

// ---- sending ----------------------------------------------------------------------------

bool ApiService::isServiceHost(const QUrl& url) const
{
    const QUrl base(_baseUrl);
    return !_baseUrl.isEmpty() && url.scheme() == base.scheme() && url.host() == base.host()
        && url.port(url.scheme() == u"https"_s ? 443 : 80) == base.port(base.scheme() == u"https"_s ? 443 : 80);
}

HttpRequest ApiService::toRequest(const ServiceCall& call) const
{
    HttpRequest request;
    request.method = call.method;
    const bool absolute = call.path.startsWith(u"http://"_s) || call.path.startsWith(u"https://"_s);
    QUrl url(absolute ? call.path : _baseUrl + call.path);
    if (!call.query.isEmpty()) {
        const QByteArray query = service::encodeQuery(call.query);
        const QByteArray existing = url.query(QUrl::FullyEncoded).toUtf8();
        url.setQuery(QString::fromLatin1(existing.isEmpty() ? query : existing + '&' + query), QUrl::StrictMode);
    }
    request.url = url;
    request.acceptAnyStatus = call.acceptAnyStatus;
    request.responseType = call.responseType;
    if (call.form) {
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        request.body = service::encodeQuery(*call.form);
    } else if (call.jsonBody) {
        request.body = json::dump(**call.jsonBody);
    }
    for (const auto& [name, value] : call.headers)
        request.setHeader(name, value);
    // The token goes to the service host only: never to a manifest, storage or resolver.
    if (_token && isServiceHost(url))
        request.setHeader("Authorization", _token->toUtf8());
    else
        request.removeHeader("Authorization");
    return request;
}

void ApiService::checkSize(const HttpReply& reply) const
{
    if (reply.data->is_null())
        return;
    qsizetype size = 0;
    if (reply.data->is_string())
        size = json::qstr(reply.data->get_ref<const std::string&>()).size();
    else
        size = QString::fromUtf8(json::dump(*reply.data)).size();
    if (size > maxResponseCharacters) {
        // The reply stays behind: it is what must not be kept.
        HttpFailure failure(HttpFailureKind::unknown, QString());
        failure.cause = l10n().responseDataTooLarge();
        failure.tooLarge = true;
        throw failure;
    }
}

bool ApiService::shouldRetry(const HttpFailure& failure, const QByteArray& method)
{
    switch (failure.kind) {
    case HttpFailureKind::connectionTimeout:
    case HttpFailureKind::sendTimeout:
    case HttpFailureKind::receiveTimeout:
    case HttpFailureKind::connectionError:
        break;
    default:
        if (!failure.socketError)
            return false;
    }
    // A request the service may have received is sent again only when repeating it is
    // harmless: an order, payment or ticket must never be made twice.
    const bool repeatable = method == "GET" || method == "HEAD";
    return repeatable || !failure.mayHaveArrived;
}

bool ApiService::mayCarryPassword(const QUrl& url)
{
    if (url.scheme() == u"https"_s)
        return true;
    const QString host = url.host();
    return url.scheme() == u"http"_s
        && (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback());
}

QCoro::Task<HttpReply> ApiService::send(ServiceCall call)
{
    const QDeadlineTimer deadline(_operationDeadline);
    const auto pastDeadline = [] {
        HttpFailure failure(HttpFailureKind::receiveTimeout, l10n().requestTimeout());
        failure.pastDeadline = true;
        return failure;
    };
    HttpRequest request = toRequest(call);
    if (call.carriesPassword) {
        if (!mayCarryPassword(request.url))
            throw OperationFailure(
                l10n().passwordNeedsHttps() + u" ("_s + request.url.host() + u')', ServiceError::Kind::network);
        request.carriesSecret = true;
    }
    for (int retryCount = 0;; ++retryCount) {
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
        if (remaining.count() <= 0)
            throw pastDeadline();
        request.deadline = remaining;
        try {
            HttpReply reply = co_await _http->send(request);
            checkSize(reply);
            co_return reply;
        } catch (HttpFailure& failure) {
            if (failure.tooLarge)
                failure.cause = l10n().responseDataTooLarge();
            if (failure.pastDeadline)
                throw pastDeadline();
            if (failure.kind == HttpFailureKind::cancel || !shouldRetry(failure, call.method))
                throw;
            if (retryCount >= maxRetries) {
                HttpFailure exhausted(HttpFailureKind::unknown, QString());
                exhausted.cause = l10n().requestFailedRetries(maxRetries);
                throw exhausted;
            }
        }
        co_await _retryWait(std::chrono::seconds(retryCount + 1));
    }
}

// ---- wording ----------------------------------------------------------------------------

ServiceError ApiService::handleError(std::exception_ptr error, const QString& prefix)
{
    const QString separator = u": "_s;
    try {
        std::rethrow_exception(error);
    } catch (const OperationFailure& failure) {
        // Some reads word their failure in full ("Failed to get invite code: data is empty", or
        // just "Change password failed"); prefixing those would name the operation twice.
        if (failure.message() == prefix || failure.message().startsWith(prefix + separator))
            return ServiceError(failure.message(), failure.kind());
        return ServiceError(prefix + separator + failure.message(), failure.kind());
    } catch (const ServiceError& e) {
        return e;
    } catch (const HttpFailure& failure) {
        if (failure.tooLarge)
            return ServiceError(prefix + separator + l10n().responseDataTooLarge(), ServiceError::Kind::badData);
        if (failure.response) {
            if (const auto message = service::failureMessage(*failure.response->data);
                message && !message->trimmed().isEmpty())
                return ServiceError(*message, kindOf(failure));
        }
        if (!failure.message().trimmed().isEmpty())
            return ServiceError(prefix + separator + failure.message(), kindOf(failure));
        return ServiceError(prefix + separator + l10n().networkRequestFailed(), kindOf(failure));
    } catch (const ReadError& e) {
        return ServiceError(prefix + separator + e.message(), ServiceError::Kind::badData);
    } catch (const KarvoError& e) {
        return ServiceError(e.message(), ServiceError::Kind::other);
    } catch (const std::exception& e) {
        return ServiceError(prefix + separator + QString::fromUtf8(e.what()), ServiceError::Kind::other);
    } catch (...) {
        return ServiceError(prefix + separator + l10n().networkRequestFailed(), ServiceError::Kind::other);
    }
}

} // namespace karvo
