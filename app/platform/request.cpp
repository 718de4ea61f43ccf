#include "platform/request.h"

#include <algorithm>
#include <memory>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include "common/error.h"
#include "common/print.h"
#include "common/process_services.h"
#include "common/versions.h"
#include "l10n/app_localizations.h"
#include "platform/http_overrides.h"
#include "platform/network_error_text.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

enum class FailureKind
{
    badResponse, // an HTTP error status
    timeout,
    tooLarge,
    transport, // connection, proxy, certificate and redirect errors
    unknown,
};

// A failed transfer, classified for the messages the user sees.
class NetworkFailure : public KarvoError
{
public:
    NetworkFailure(FailureKind kind, QString message)
        : KarvoError(std::move(message))
        , kind(kind)
    { }
    FailureKind kind;
};

FailureKind classify(QNetworkReply::NetworkError error, int statusCode)
{
    if (statusCode != 0 && (statusCode < 200 || statusCode >= 300))
        return FailureKind::badResponse;
    switch (error) {
    // A transfer time-out on the request shows up as a cancellation.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return FailureKind::timeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return FailureKind::transport;
    default:
        return FailureKind::unknown;
    }
}

QString withoutV(const QString& version)
{
    QString stripped = version;
    stripped.remove(u'v');
    return stripped.trimmed();
}

} // namespace

std::shared_ptr<const CappedBody> capDownload(QNetworkReply* reply, qint64 maxBytes)
{
    auto capped = std::make_shared<CappedBody>();
    // Taken as it arrives, with Qt holding little of it: past the cap nothing more is read,
    // whatever the sender declared or how fast it sends.
    reply->setReadBufferSize(256 * 1024);
    const auto tooLarge = [reply, capped] {
        capped->tooLarge = true;
        capped->body.clear();
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes, capped, tooLarge] {
        if (capped->tooLarge)
            return;
        // What has come, not the whole allowance: a read allocates the size it is asked for.
        capped->body += reply->read(std::min(reply->bytesAvailable(), maxBytes + 1 - capped->body.size()));
        if (capped->body.size() > maxBytes)
            tooLarge();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, capped, tooLarge] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!capped->tooLarge && declared.isValid() && declared.toLongLong() > maxBytes)
            tooLarge();
    });
    return capped;
}

QString HttpResponse::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(value);
    }
    return {};
}

struct Request::Private
{
    std::unique_ptr<QNetworkAccessManager> manager { VeltoHttpOverrides::createHttpClient() };
    std::function<std::optional<QString>()> globalUa;
    std::function<QString()> appVersion = [] { return QStringLiteral(KARVO_VERSION); };
    std::chrono::milliseconds transferTimeout { 0 };
    qint64 maxBytes = Request::maxDownloadBytes;
    std::chrono::milliseconds deadline = Request::downloadDeadline;

    QCoro::Task<HttpResponse> get(QString url, QString userAgent);
};

QCoro::Task<HttpResponse> Request::Private::get(QString url, QString userAgent)
{
    QNetworkRequest networkRequest { QUrl(url) };
    networkRequest.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    if (transferTimeout.count() > 0)
        networkRequest.setTransferTimeout(int(transferTimeout.count()));
    // Deleted later: the coroutine resumes inside the reply's own finished signal.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        manager->get(networkRequest), [](QNetworkReply* r) { r->deleteLater(); });
    const std::shared_ptr<const CappedBody> capped = capDownload(reply.get(), maxBytes);
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    bool pastDeadline = false;
    QObject::connect(&deadlineTimer, &QTimer::timeout, reply.get(), [&] {
        pastDeadline = true;
        reply->abort();
    });
    deadlineTimer.start(deadline);
    co_await reply.get();
    deadlineTimer.stop();
    if (capped->tooLarge)
        throw NetworkFailure(FailureKind::tooLarge, l10n().responseDataTooLarge());
    if (pastDeadline)
        throw NetworkFailure(
            FailureKind::timeout, l10n().downloadTimedOut(QString::number(double(deadline.count()) / 1000.0)));

    HttpResponse response;
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        response.body = capped->body + reply->readAll();
    response.headers = reply->rawHeaderPairs();
    const FailureKind kind = classify(reply->error(), response.statusCode);
    if (reply->error() != QNetworkReply::NoError || kind == FailureKind::badResponse) {
        QString message = networkErrorText(reply->error(), reply->url().host(), reply->errorString());
        if (kind == FailureKind::timeout && reply->error() == QNetworkReply::OperationCanceledError)
            message = l10n().requestTimedOutMs(int(transferTimeout.count()));
        if (reply->error() == QNetworkReply::NoError)
            message = l10n().serverRepliedStatus(response.statusCode);
        throw NetworkFailure(kind, message);
    }
    co_return response;
}

Request::Request()
    : d(new Private)
{ }

Request::~Request()
{
    delete d;
}

Request& Request::instance()
{
    static Request* const instance = ProcessServices::keep(std::unique_ptr<Request>(new Request));
    return *instance;
}

QNetworkAccessManager& Request::network()
{
    return *d->manager;
}

QString Request::ua() const
{
    if (d->globalUa) {
        if (const auto globalUa = d->globalUa(); globalUa && !globalUa->trimmed().isEmpty())
            return globalUa->trimmed();
    }
    return packageInfoUa(d->appVersion());
}

void Request::setGlobalUaProvider(std::function<std::optional<QString>()> globalUa)
{
    d->globalUa = std::move(globalUa);
}

void Request::setAppVersionProvider(std::function<QString()> version)
{
    d->appVersion = std::move(version);
}

void Request::setTransferTimeout(std::chrono::milliseconds timeout)
{
    d->transferTimeout = timeout;
}

void Request::setDownloadDeadline(std::chrono::milliseconds deadline)
{
    d->deadline = deadline;
}

QCoro::Task<HttpResponse> Request::getFileResponseForUrl(const QString& url)
{
    const QString target = url;
    try {
        co_return co_await d->get(target, ua());
    } catch (const NetworkFailure& failure) {
        commonPrint().log(u"getFileResponseForUrl error "_s + failure.message());
        switch (failure.kind) {
        case FailureKind::badResponse:
            throw KarvoError(l10n().networkException());
        case FailureKind::unknown:
            throw KarvoError(l10n().unknownNetworkError());
        case FailureKind::timeout:
        case FailureKind::transport:
        case FailureKind::tooLarge:
            throw KarvoError(failure.message());
        }
        throw;
    } catch (...) {
        commonPrint().log(u"getFileResponseForUrl error "_s + errorText(std::current_exception()));
        throw KarvoError(l10n().unknownNetworkError());
    }
}

QCoro::Task<HttpResponse> Request::getTextResponseForUrl(const QString& url)
{
    const QString target = url;
    co_return co_await d->get(target, ua());
}

std::optional<QVariantMap> Request::checkForUpdate(const UpdateManifest& manifest) const
{
    if (!manifest.version)
        return std::nullopt;
    const QString& version = *manifest.version;
    // A version that is no version number fails the check.
    if (compareVersions(withoutV(version), withoutV(d->appVersion())) <= 0)
        return std::nullopt;

    QVariantMap information;
    information.insert(u"tag_name"_s, version);
    information.insert(u"name"_s, version);
    information.insert(u"body"_s, manifest.body.value_or(l10n().newVersionAvailable()));
    information.insert(u"html_url"_s, manifest.downloadUrl.value_or(QString()));
    information.insert(u"download_url"_s, manifest.downloadUrl ? QVariant(*manifest.downloadUrl) : QVariant());
    information.insert(u"version"_s, version);
    if (manifest.downloadUrlAmd)
        information.insert(u"download_url_amd"_s, *manifest.downloadUrlAmd);
    return information;
}

} // namespace karvo
