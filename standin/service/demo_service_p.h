#pragma once

// What the service's source files share: the answer type, the envelope and the state.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include "demo_service.h"

using namespace Qt::StringLiterals;

namespace karvo::standin {

inline std::string str(const QString& text)
{
    return text.toStdString();
}

inline QString qstr(const std::string& text)
{
    return QString::fromStdString(text);
}

// One answer before it is written.
struct Answer
{
    Answer(int status = 200, QByteArray body = {}, QByteArray contentType = "application/json")
        : status(status)
        , body(std::move(body))
        , contentType(std::move(contentType))
    { }

    int status;
    QByteArray body;
    QByteArray contentType;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

inline Answer envelope(int status, const char* outcome, const QString& message, Json data)
{
    Json body = Json::object();
    body["status"] = outcome;
    body["message"] = str(message);
    body["data"] = std::move(data);
    body["error"] = nullptr;
    return Answer { status, QByteArray::fromStdString(body.dump()) };
}

inline Answer ok(Json data)
{
    return envelope(200, "success", u"操作成功"_s, std::move(data));
}

inline Answer fail(int status, const QString& message)
{
    return envelope(status, "fail", message, nullptr);
}

inline Answer json(const Json& value)
{
    return Answer { 200, QByteArray::fromStdString(value.dump()) };
}

inline qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

struct DemoService::Private
{
    DemoService* q = nullptr;
    QString fixturesDir;
    QHttpServer server;
    quint16 port = 0;
    std::map<QString, Json> fixtures;
    // The manifest's release is newer than the client only when switched on.
    bool offersUpdate = false;
    QList<Rule> rules;
    QList<LoggedRequest> requests;
    // Answers held back: by a delay, or for ever (silence).
    struct Held
    {
        QHttpServerResponder responder;
        QPointer<QTcpSocket> socket;
    };
    std::vector<std::shared_ptr<Held>> held;
    // Local ports the subscription's proxies point at, so latency tests answer.
    std::vector<std::unique_ptr<QTcpServer>> proxyPorts;

    using Handler = std::function<Answer(const LoggedRequest&)>;
    std::map<QString, Handler> routes; // "GET /path"

    void loadFixtures();
    void addRoutes();
    void handle(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void write(QHttpServerResponder& responder, const Answer& answer);
    std::shared_ptr<Held> hold(QHttpServerResponder&& responder);
    Answer dispatch(const LoggedRequest& request);

    Json& user() { return fixtures[u"user"_s]; }
    std::optional<Json*> signedInUser(const LoggedRequest& request);
    Json remoteConfig() const;
    Json updateManifest() const;
    Json* findOrder(const QString& tradeNo);
    Json* findTicket(qint64 id);
    QByteArray subscriptionProfile() const;
    Answer dnsAnswer(const LoggedRequest& request) const;
    QString base() const { return u"http://127.0.0.1:"_s + QString::number(port); }
};

} // namespace karvo::standin
