#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QNetworkReply;

namespace karvo {

// One HTTP response of the application's own traffic.
struct HttpResponse
{
    int statusCode = 0;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers; // as received

    // The first header of that name (case-insensitive), or an empty text.
    QString header(QByteArrayView name) const;
    QString text() const { return QString::fromUtf8(body); }
};

// What the update manifest offers this platform, as the service client reads it.
struct UpdateManifest
{
    std::optional<QString> version;
    std::optional<QString> body;
    std::optional<QString> downloadUrl;
    std::optional<QString> downloadUrlAmd;
};

// The download service: subscription downloads, file imports, the update check. Every request
// carries the current subscription User-Agent and follows the application's proxy decision.
// Certificates are verified.
class Request
{
public:
    static Request& instance();

    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // GET as raw bytes. Failure throws a KarvoError whose message is the catalog text for an
    // HTTP error status or an unclassified failure, or the transport error text otherwise.
    QCoro::Task<HttpResponse> getFileResponseForUrl(const QString& url);
    // GET as text; errors propagate unchanged.
    QCoro::Task<HttpResponse> getTextResponseForUrl(const QString& url);
    // The largest body either takes (a subscription profile is the largest there is), and
    // the longest either may take in all, however steadily bytes arrive.
    static constexpr qint64 maxDownloadBytes = 32 * 1024 * 1024;
    static constexpr std::chrono::milliseconds downloadDeadline = std::chrono::minutes(5);
    // The update information map for what the manifest offers: none when it names no version
    // or this version is as new. A version that is no version number throws.
    std::optional<QVariantMap> checkForUpdate(const UpdateManifest& manifest) const;

    QNetworkAccessManager& network();

    // The User-Agent sent now: the user's "global-ua" override, trimmed, when it is not
    // blank, else the application's own.
    QString ua() const;

    // Wiring by the parts that own the values; each has a working default.
    void setGlobalUaProvider(std::function<std::optional<QString>()> globalUa); // default: none
    void setAppVersionProvider(std::function<QString()> version); // default: KARVO_VERSION
    // Abort a transfer that stalls this long; zero (the default) waits as long as it takes.
    void setTransferTimeout(std::chrono::milliseconds timeout);
    // Tests shorten the overall deadline of a download.
    void setDownloadDeadline(std::chrono::milliseconds deadline);

private:
    Request();

    struct Private;
    Private* d;
};

// The body of a download, taken as it arrives; `tooLarge` when it passed its cap.
struct CappedBody
{
    QByteArray body;
    bool tooLarge = false;
};

// Reads `reply`'s body into the result as it arrives and aborts the reply as soon as the body,
// declared or received, passes `maxBytes`, so a runaway download never fills memory. What is
// left unread at the end is the rest of the body.
std::shared_ptr<const CappedBody> capDownload(QNetworkReply* reply, qint64 maxBytes);

inline Request& request()
{
    return Request::instance();
}

} // namespace karvo
