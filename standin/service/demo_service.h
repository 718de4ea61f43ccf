#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

namespace karvo::standin {

using Json = nlohmann::ordered_json;

// One request as the service received it.
struct LoggedRequest
{
    QByteArray method;
    QString path;
    QByteArray rawQuery; // as sent, percent-encoding included
    QList<std::pair<QString, QString>> query;
    QList<std::pair<QString, QString>> form; // decoded, for form posts
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    QByteArray header(QByteArrayView name) const; // null when absent
    QString queryValue(const QString& name) const;
    QString formValue(const QString& name) const;
    Json toJson() const;
};

// A scripted answer: requests with this method and path (the query does not count) get it
// instead of the service's own answer, `times` times (0: until cleared).
struct Rule
{
    QByteArray method; // empty: any
    QString path;
    int status = 200;
    std::optional<QByteArray> body; // none: the service's own body with this status
    QByteArray contentType = "application/json";
    int delayMs = 0; // wait this long before answering
    bool silent = false; // never answer
    bool drop = false; // close the connection without an answer
    int times = 0;

    static Rule fromJson(const Json& json);
};

// A small local stand-in for the service: the REST API under "/api/v1" in the service's
// envelope ({"status", "message", "data"}), the remote configuration document (plain JSON at
// "/s.json", Base64 at "/s64.json"), DNS-over-HTTPS TXT answers ("/resolve", "/dns-query"),
// the update manifest ("/sup.json"), the link document ("/more.json") and the signed-in
// user's subscription profile, all from fixture files; writes stay in memory.
//
// Tests script it through addRule() and read requests(); a separate process is scripted
// the same way over HTTP: POST "/__admin/rules" (a rule as JSON), POST "/__admin/reset",
// GET "/__admin/requests", POST "/__admin/update". It listens on 127.0.0.1 only.
class DemoService : public QObject
{
    Q_OBJECT

public:
    explicit DemoService(QString fixturesDir, QObject* parent = nullptr);
    ~DemoService() override;

    // 0 picks a free port. Returns the port, or 0 when it cannot listen.
    quint16 listen(quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"
    QString apiBaseUrl() const; // baseUrl() + "/api/v1"

    QString demoEmail() const;
    QString demoPassword() const;
    // The token a sign-in of the demo user gets.
    QString demoToken() const;

    // Off (the default): the update manifest names the client's own version, so no offer
    // opens; on: it names a newer release. Also POST "/__admin/update" {"offer": bool}.
    void setOffersUpdate(bool offers);

    void addRule(Rule rule);
    void clearRules();
    const QList<LoggedRequest>& requests() const;
    // The requests to one path, in order.
    QList<LoggedRequest> requestsTo(const QString& path) const;
    void clearRequests();
    // Rules, requests and every write back to the fixtures.
    void reset();

    // The fixture of that name ("user", "plans", ...), as loaded or changed since.
    Json& fixture(const QString& name);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace karvo::standin
