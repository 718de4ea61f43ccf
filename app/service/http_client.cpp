#include "service/http_client.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include "common/future_ext.h"
#include "common/json.h"
#include "l10n/app_localizations.h"
#include "platform/http_overrides.h"
#include "platform/network_error_text.h"
#include "platform/request.h"

using namespace Qt::StringLiterals;

namespace karvo::service {

namespace {

enum class Phase
{
    connecting,
    sending,
    receiving,
};

HttpFailureKind timeoutKind(Phase phase)
{
    switch (phase) {
    case Phase::connecting:
        return HttpFailureKind::connectionTimeout;
    case Phase::sending:
        return HttpFailureKind::sendTimeout;
    case Phase::receiving:
        break;
    }
    return HttpFailureKind::receiveTimeout;
}

QString timeoutMessage(HttpFailureKind kind, std::chrono::milliseconds limit)
{
    const QString seconds = QString::number(double(limit.count()) / 1000.0);
    switch (kind) {
    case HttpFailureKind::connectionTimeout:
        return l10n().connectionTimedOut(seconds);
    case HttpFailureKind::sendTimeout:
        return l10n().sendTimedOut(seconds);
    default:
        return l10n().receiveTimedOut(seconds);
    }
}

QString deadlineMessage(std::chrono::milliseconds limit)
{
    return l10n().exchangeTimedOut(QString::number(double(limit.count()) / 1000.0));
}

json::Json decodeBody(const QByteArray& raw, const QString& contentType, ResponseType type)
{
    if (raw.isEmpty())
        return type == ResponseType::plain ? json::Json("") : json::Json(nullptr);
    const QString text = QString::fromUtf8(raw);
    if (type == ResponseType::json && contentType.contains(u"json"_s, Qt::CaseInsensitive)) {
        try {
            return json::parse(raw);
        } catch (const ReadError&) {
            // A reply that calls itself JSON but is not: the caller judges it as text.
        }
    }
    return json::Json(json::str(text));
}

// A host name looked up before its transfer; completed empty when it is cut short.
using Lookup = std::shared_ptr<Completer<std::optional<QHostInfo>>>;

// The addresses of `host` from Qt's lookup; none when `limit` (if any) passes first or
// `lookup` is completed from outside.
QCoro::Task<std::optional<QHostInfo>> lookUpHost(QString host, Lookup lookup, std::chrono::milliseconds limit)
{
    // The context of the lookup's answer: gone with this frame, so a late answer goes nowhere.
    QTimer timer;
    timer.setSingleShot(true);
    const int id = QHostInfo::lookupHost(
        host, &timer, [lookup](const QHostInfo& info) { safeCompleter(*lookup, std::optional<QHostInfo>(info)); });
    QObject::connect(&timer, &QTimer::timeout, &timer, [lookup] { safeCompleter(*lookup, std::nullopt); });
    if (limit.count() > 0)
        timer.start(limit);
    std::optional<QHostInfo> info = co_await lookup->future();
    if (!info)
        QHostInfo::abortHostLookup(id);
    co_return info;
}

} // namespace

QString HttpReply::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(value);
    }
    return {};
}

HttpFailure::HttpFailure(HttpFailureKind kind, QString message, std::optional<HttpReply> response)
    : KarvoError(std::move(message))
    , kind(kind)
    , response(std::move(response))
{ }

QByteArray HttpRequest::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    removeHeader(name);
    headers.append({ name, value });
}

void HttpRequest::removeHeader(QByteArrayView name)
{
    headers.removeIf(
        [name](const auto& entry) { return QByteArrayView(entry.first).compare(name, Qt::CaseInsensitive) == 0; });
}

struct HttpClient::Private
{
    std::unique_ptr<QNetworkAccessManager> owned;
    QNetworkAccessManager* network = nullptr;
    QList<QPointer<QNetworkReply>> inFlight;
    QList<Lookup> lookups;
    // Bumped by close(): a reply aborted by it is a cancellation, not a time-out.
    int closeGeneration = 0;
};

HttpClient::HttpClient(HttpOptions options, QNetworkAccessManager* network)
    : d(std::make_unique<Private>())
    , _options(std::move(options))
{
    if (!network) {
        d->owned.reset(VeltoHttpOverrides::createHttpClient());
        network = d->owned.get();
    }
    d->network = network;
}

HttpClient::~HttpClient()
{
    close();
}

void HttpClient::close()
{
    ++d->closeGeneration;
    for (const Lookup& lookup : std::exchange(d->lookups, {}))
        safeCompleter(*lookup, std::nullopt);
    const auto replies = std::exchange(d->inFlight, {});
    for (const QPointer<QNetworkReply>& reply : replies) {
        if (reply)
            reply->abort();
    }
}

QCoro::Task<HttpReply> HttpClient::send(HttpRequest request)
{
    const bool secure = request.url.scheme() == u"https"_s;
    const std::chrono::milliseconds deadline = request.deadline.count() > 0 ? request.deadline : _options.deadline;
    // An https transfer loads the TLS library (some 4 MB) before it looks its host up. Where the
    // request goes straight to the host, the name is looked up first, as the transfer would
    // (Qt's lookup, whose cache the transfer then reads): a host that is not found fails here
    // and the library waits until one is. The sign-in page's service discovery asks every
    // shipped source at once, and none may resolve where the service is blocked.
    const QString host = request.url.host();
    std::chrono::milliseconds lookupTime { 0 };
    if (secure && !host.isEmpty() && QHostAddress(host).isNull()
        && VeltoHttpOverrides::connectsDirectly(*d->network, request.url)) {
        const int generation = d->closeGeneration;
        // The first limit the transfer would apply to these steps: connecting, or the deadline.
        const bool deadlineFirst
            = deadline.count() > 0 && (_options.connectTimeout.count() <= 0 || deadline < _options.connectTimeout);
        const std::chrono::milliseconds limit = deadlineFirst ? deadline : _options.connectTimeout;
        const auto lookup = std::make_shared<Completer<std::optional<QHostInfo>>>();
        d->lookups.append(lookup);
        const auto forget = qScopeGuard([&] { d->lookups.removeAll(lookup); });
        QElapsedTimer clock;
        clock.start();
        const std::optional<QHostInfo> info = co_await lookUpHost(host, lookup, limit);
        if (generation != d->closeGeneration)
            throw HttpFailure(HttpFailureKind::cancel, l10n().requestCancelled());
        if (!info) {
            HttpFailure failure(HttpFailureKind::connectionTimeout,
                deadlineFirst ? deadlineMessage(limit) : timeoutMessage(HttpFailureKind::connectionTimeout, limit));
            failure.pastDeadline = deadlineFirst;
            failure.mayHaveArrived = false;
            throw failure;
        }
        if (info->addresses().isEmpty()) {
            // Worded as a failed transfer is.
            HttpFailure failure(HttpFailureKind::connectionError, l10n().hostNotFound(host));
            failure.socketError = true;
            failure.mayHaveArrived = false;
            throw failure;
        }
        lookupTime = std::chrono::milliseconds(clock.elapsed());
    }

    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : _options.headers) {
        if (request.header(name).isNull())
            networkRequest.setRawHeader(name, value);
    }
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    const bool carriesCredentials = !request.header("Authorization").isEmpty() || request.carriesSecret;
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        carriesCredentials ? QNetworkRequest::SameOriginRedirectPolicy : QNetworkRequest::NoLessSafeRedirectPolicy);
    networkRequest.setMaximumRedirectsAllowed(_options.maxRedirects);

    QNetworkReply* const reply = d->network->sendCustomRequest(networkRequest, request.method, request.body);
    // Deleted later: the coroutine resumes inside the reply's own finished signal.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) {
        r->disconnect();
        r->deleteLater();
    });
    // Counted as it arrives: a runaway reply is dropped at the cap, not read whole first.
    std::shared_ptr<const CappedBody> capped;
    if (_options.maxRawBytes > 0)
        capped = capDownload(reply, _options.maxRawBytes);
    d->inFlight.append(reply);
    const int generation = d->closeGeneration;

    Phase phase = Phase::connecting;
    std::optional<HttpFailureKind> timedOut;
    std::chrono::milliseconds limit = _options.connectTimeout;
    QTimer timer;
    timer.setSingleShot(true);
    const auto arm = [&](Phase next, std::chrono::milliseconds duration) {
        phase = next;
        limit = duration;
        if (duration.count() > 0)
            timer.start(duration);
        else
            timer.stop();
    };
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        timedOut = timeoutKind(phase);
        reply->abort();
    });
    // Never re-armed: it bounds the whole exchange.
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    bool pastDeadline = false;
    QObject::connect(&deadlineTimer, &QTimer::timeout, reply, [&] {
        timedOut = timeoutKind(phase);
        pastDeadline = true;
        reply->abort();
    });
    if (deadline.count() > 0)
        deadlineTimer.start(std::max(deadline - lookupTime, std::chrono::milliseconds(1)));
    QObject::connect(reply, &QNetworkReply::uploadProgress, &timer, [&](qint64 sent, qint64 total) {
        if (sent > 0 && sent < total && phase != Phase::receiving)
            arm(Phase::sending, _options.sendTimeout);
    });
    QObject::connect(
        reply, &QNetworkReply::requestSent, &timer, [&] { arm(Phase::receiving, _options.receiveTimeout); });
    // Qt tells when a request with a body has been sent, but not when one without has: such
    // a request waits for its connection only over TLS (whose handshake is reported), and
    // otherwise counts as sent at once. Repeating it is harmless either way.
    const bool bodiless = request.body.isEmpty();
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &timer, [&] {
        if (!bodiless || secure)
            arm(Phase::connecting, _options.connectTimeout);
        else
            arm(Phase::receiving, _options.receiveTimeout);
    });
    QObject::connect(reply, &QNetworkReply::encrypted, &timer, [&] {
        if (bodiless)
            arm(Phase::receiving, _options.receiveTimeout);
    });
    const auto onData = [&] { arm(Phase::receiving, _options.receiveTimeout); };
    QObject::connect(reply, &QNetworkReply::downloadProgress, &timer, onData);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, onData);
    if (bodiless)
        arm(Phase::receiving, _options.receiveTimeout);
    else
        arm(Phase::connecting, _options.connectTimeout);

    co_await reply;
    timer.stop();
    deadlineTimer.stop();
    d->inFlight.removeAll(QPointer<QNetworkReply>(reply));

    const QNetworkReply::NetworkError error = reply->error();
    const int statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    if (timedOut) {
        HttpFailure failure(*timedOut, pastDeadline ? deadlineMessage(deadline) : timeoutMessage(*timedOut, limit));
        failure.pastDeadline = pastDeadline;
        failure.mayHaveArrived = *timedOut != HttpFailureKind::connectionTimeout;
        throw failure;
    }
    if (capped && capped->tooLarge) {
        HttpFailure failure(HttpFailureKind::unknown, QString());
        failure.cause = l10n().replyTooLarge(QString::number(_options.maxRawBytes));
        failure.tooLarge = true;
        throw failure;
    }
    if (generation != d->closeGeneration || error == QNetworkReply::OperationCanceledError)
        throw HttpFailure(HttpFailureKind::cancel, l10n().requestCancelled());

    const bool redirectRefused
        = error == QNetworkReply::TooManyRedirectsError || error == QNetworkReply::InsecureRedirectError;
    if (statusCode == 0 || redirectRefused) {
        HttpFailure failure(HttpFailureKind::unknown, networkErrorText(error, host, reply->errorString()));
        switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
            failure.kind = HttpFailureKind::connectionError;
            failure.socketError = true;
            failure.mayHaveArrived = false;
            break;
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
            failure.kind = HttpFailureKind::connectionError;
            failure.socketError = true;
            failure.mayHaveArrived = phase != Phase::connecting;
            break;
        case QNetworkReply::TimeoutError:
            failure.kind = timeoutKind(phase);
            failure.mayHaveArrived = phase != Phase::connecting;
            break;
        case QNetworkReply::SslHandshakeFailedError:
            failure.kind = HttpFailureKind::badCertificate;
            failure.mayHaveArrived = false;
            break;
        default:
            failure.mayHaveArrived = phase != Phase::connecting;
            break;
        }
        throw failure;
    }

    HttpReply result;
    result.statusCode = statusCode;
    if (reply->isOpen())
        result.raw = (capped ? capped->body : QByteArray()) + reply->readAll();
    result.headers = reply->rawHeaderPairs();
    result.data = decodeBody(result.raw, result.header("Content-Type"), request.responseType);
    if (!request.acceptAnyStatus && (statusCode < 200 || statusCode >= 300)) {
        const QString message = l10n().invalidStatusCode(statusCode);
        throw HttpFailure(HttpFailureKind::badResponse, message, std::move(result));
    }
    co_return result;
}

QByteArray encodeQuery(const QList<std::pair<QString, QString>>& items)
{
    QByteArray encoded;
    for (const auto& [name, value] : items) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return encoded;
}

QByteArray serviceUserAgent()
{
    return "Mozilla/5.0 (QtNetwork/" + QByteArray(qVersion()) + ") Zephlane";
}

} // namespace karvo::service
