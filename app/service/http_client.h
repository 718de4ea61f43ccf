#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "common/error.h"
#include "common/json_fwd.h"

class QNetworkAccessManager;

namespace karvo::service {

// One reply. `data` is the decoded body: a JSON value for a JSON reply, a JSON string for any
// other text, null when the body is empty.
struct HttpReply
{
    int statusCode = 0;
    QByteArray raw;
    json::Value data;
    QList<std::pair<QByteArray, QByteArray>> headers;

    QString header(QByteArrayView name) const;
};

// Why a request failed, in the kinds the service clients tell apart.
enum class HttpFailureKind
{
    connectionTimeout, // no connection within the connect time-out: nothing was sent
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse, // a status the request does not accept; the reply is attached
    cancel,
    connectionError, // refused, unreachable, reset
    unknown,
};

// `message()` is the transport's own wording and may be empty: the service client words the
// failure for the user.
class HttpFailure : public KarvoError
{
public:
    HttpFailure(HttpFailureKind kind, QString message, std::optional<HttpReply> response = std::nullopt);

    HttpFailureKind kind;
    QString cause; // what turned a reply into a failure (a size limit, used-up retries)
    std::optional<HttpReply> response;
    // False only when the request cannot have reached the peer (no connection was made).
    bool mayHaveArrived = true;
    // The operating system refused or dropped the connection.
    bool socketError = false;
    // The download went past the client's byte limit.
    bool tooLarge = false;
    // The whole exchange went past its deadline, however steadily bytes arrived.
    bool pastDeadline = false;
};

enum class ResponseType
{
    json, // decoded when the reply says it is JSON, else kept as text
    plain, // always text
};

struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    ResponseType responseType = ResponseType::json;
    // Every status is a reply; otherwise only 2xx, and the rest is a badResponse failure.
    bool acceptAnyStatus = false;
    // The longest the whole exchange may take (0: the client's own deadline).
    std::chrono::milliseconds deadline { 0 };
    // The body holds a secret (a password): redirects stay on the request's origin.
    bool carriesSecret = false;

    QByteArray header(QByteArrayView name) const;
    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(QByteArrayView name);
};

struct HttpOptions
{
    std::chrono::milliseconds connectTimeout { 30'000 };
    std::chrono::milliseconds sendTimeout { 30'000 };
    // Longest silence while the reply arrives.
    std::chrono::milliseconds receiveTimeout { 35'000 };
    // The longest one exchange may take from sending to the last byte (0: no limit): a reply
    // that trickles in never trips the receive time-out, which only measures silence.
    std::chrono::milliseconds deadline { 0 };
    int maxRedirects = 5;
    // Raw bytes above this end the download as soon as they arrive (0: no limit), and so does
    // a declared length above it. Callers judge the body's exact size themselves; this stops
    // a hostile or broken peer from filling memory.
    qint64 maxRawBytes = 0;
    // Default headers, replaced by a request's own header of the same name.
    QList<std::pair<QByteArray, QByteArray>> headers;
};

// The HTTP client of the service side: time-outs of its own for connecting, sending and
// receiving (Qt's transfer time-out only reports a cancellation), an overall deadline, a
// redirect limit, a cap on raw bytes, and failures of the kinds above. Redirects of a request that carries an
// Authorization header stay on its origin, and none goes from https to http.
class HttpClient
{
public:
    // `network` is borrowed and must outlive the client; none makes a client of its own that
    // follows the application's proxy rule.
    explicit HttpClient(HttpOptions options, QNetworkAccessManager* network = nullptr);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    QCoro::Task<HttpReply> send(HttpRequest request);

    // Aborts every request in flight; each fails with the cancel kind.
    void close();

    HttpOptions& options() { return _options; }

private:
    struct Private;
    std::unique_ptr<Private> d;
    HttpOptions _options;
};

// Name=value pairs percent-encoded for a query string or a form body. Every byte outside the
// unreserved set is encoded, so "&", "=", "+" and spaces inside a value stay inside it.
QByteArray encodeQuery(const QList<std::pair<QString, QString>>& items);

// The service's User-Agent, shared by every client that talks to the service.
QByteArray serviceUserAgent();

} // namespace karvo::service
