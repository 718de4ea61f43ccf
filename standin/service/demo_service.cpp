#include "demo_service.h"
#include "demo_service_p.h"

#include <functional>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace karvo::standin {

namespace {

QList<std::pair<QString, QString>> decodePairs(const QByteArray& encoded)
{
    QList<std::pair<QString, QString>> pairs;
    if (encoded.isEmpty())
        return pairs;
    for (const QByteArray& part : encoded.split('&')) {
        const qsizetype equals = part.indexOf('=');
        QByteArray name = equals < 0 ? part : part.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : part.mid(equals + 1);
        name.replace('+', ' ');
        value.replace('+', ' ');
        pairs.append({ QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
            QString::fromUtf8(QByteArray::fromPercentEncoding(value)) });
    }
    return pairs;
}

QString valueOf(const QList<std::pair<QString, QString>>& pairs, const QString& name)
{
    for (const auto& [key, value] : pairs) {
        if (key == name)
            return value;
    }
    return {};
}

} // namespace

// ---- requests and rules ------------------------------------------------------------------

QByteArray LoggedRequest::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString LoggedRequest::queryValue(const QString& name) const
{
    return valueOf(query, name);
}

QString LoggedRequest::formValue(const QString& name) const
{
    return valueOf(form, name);
}

Json LoggedRequest::toJson() const
{
    Json entry = Json::object();
    entry["method"] = method.toStdString();
    entry["path"] = str(path);
    entry["query"] = Json::object();
    for (const auto& [name, value] : query)
        entry["query"][str(name)] = str(value);
    entry["form"] = Json::object();
    for (const auto& [name, value] : form)
        entry["form"][str(name)] = str(value);
    entry["headers"] = Json::object();
    for (const auto& [name, value] : headers)
        entry["headers"][name.toLower().toStdString()] = value.toStdString();
    entry["body"] = body.toStdString();
    return entry;
}

Rule Rule::fromJson(const Json& json)
{
    Rule rule;
    rule.method = QByteArray::fromStdString(json.value("method", std::string()));
    rule.path = qstr(json.value("path", std::string()));
    rule.status = json.value("status", 200);
    if (json.contains("body"))
        rule.body = json["body"].is_string() ? QByteArray::fromStdString(json["body"].get<std::string>())
                                             : QByteArray::fromStdString(json["body"].dump());
    rule.contentType = QByteArray::fromStdString(json.value("contentType", std::string("application/json")));
    rule.delayMs = json.value("delayMs", 0);
    rule.silent = json.value("silent", false);
    rule.drop = json.value("drop", false);
    rule.times = json.value("times", 0);
    return rule;
}

DemoService::DemoService(QString fixturesDir, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->fixturesDir = std::move(fixturesDir);
    d->server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        d->handle(request, std::move(responder));
    });
    for (int i = 0; i < 3; ++i) {
        auto listener = std::make_unique<QTcpServer>();
        listener->listen(QHostAddress::LocalHost);
        QTcpServer* raw = listener.get();
        connect(raw, &QTcpServer::newConnection, raw, [raw] {
            while (QTcpSocket* socket = raw->nextPendingConnection()) {
                socket->disconnectFromHost();
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        d->proxyPorts.push_back(std::move(listener));
    }
    d->addRoutes();
    d->loadFixtures();
}

DemoService::~DemoService() = default;

quint16 DemoService::listen(quint16 port)
{
    d->port = d->server.listen(QHostAddress::LocalHost, port);
    d->loadFixtures();
    return d->port;
}

quint16 DemoService::port() const
{
    return d->port;
}

QString DemoService::baseUrl() const
{
    return d->base();
}

QString DemoService::apiBaseUrl() const
{
    return d->base() + u"/api/v1"_s;
}

QString DemoService::demoEmail() const
{
    return qstr(d->fixtures[u"user"_s]["accounts"][0]["email"].get<std::string>());
}

QString DemoService::demoPassword() const
{
    return qstr(d->fixtures[u"user"_s]["accounts"][0]["password"].get<std::string>());
}

QString DemoService::demoToken() const
{
    return qstr(d->fixtures[u"user"_s]["accounts"][0]["token"].get<std::string>());
}

void DemoService::addRule(Rule rule)
{
    d->rules.append(std::move(rule));
}

void DemoService::clearRules()
{
    d->rules.clear();
}

const QList<LoggedRequest>& DemoService::requests() const
{
    return d->requests;
}

QList<LoggedRequest> DemoService::requestsTo(const QString& path) const
{
    QList<LoggedRequest> matching;
    for (const LoggedRequest& request : d->requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

void DemoService::clearRequests()
{
    d->requests.clear();
}

void DemoService::setOffersUpdate(bool offers)
{
    d->offersUpdate = offers;
}

void DemoService::reset()
{
    d->offersUpdate = false;
    d->rules.clear();
    d->requests.clear();
    d->held.clear();
    d->loadFixtures();
}

Json& DemoService::fixture(const QString& name)
{
    return d->fixtures[name];
}

void DemoService::Private::loadFixtures()
{
    fixtures.clear();
    const QDir dir(fixturesDir);
    for (const QString& name : dir.entryList({ u"*.json"_s }, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Addresses of the service itself are written "{{base}}" in the fixtures.
        QByteArray text = file.readAll();
        text.replace("{{base}}", base().toUtf8());
        Json parsed = Json::parse(text.toStdString(), nullptr, false);
        if (!parsed.is_discarded())
            fixtures[name.chopped(5)] = std::move(parsed);
    }
}

void DemoService::Private::handle(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    LoggedRequest logged;
    logged.method = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
    logged.method = logged.method.toUpper();
    logged.path = request.url().path();
    logged.rawQuery = request.url().query(QUrl::FullyEncoded).toUtf8();
    logged.query = decodePairs(logged.rawQuery);
    logged.body = request.body();
    for (const auto& [name, value] : request.headers())
        logged.headers.append({ name, value });
    if (logged.header("Content-Type").startsWith("application/x-www-form-urlencoded"))
        logged.form = decodePairs(logged.body);
    const bool admin = logged.path.startsWith(u"/__admin/"_s);
    if (!admin)
        requests.append(logged);

    Answer answer;
    std::optional<Rule> rule;
    if (!admin) {
        for (qsizetype i = 0; i < rules.size(); ++i) {
            const Rule& candidate = rules[i];
            if (candidate.path != logged.path || (!candidate.method.isEmpty() && candidate.method != logged.method))
                continue;
            rule = candidate;
            if (rules[i].times > 0 && --rules[i].times == 0)
                rules.removeAt(i);
            break;
        }
    }
    if (rule && rule->drop) {
        if (QTcpSocket* socket = responder.socket())
            socket->abort();
        return;
    }
    if (rule && rule->silent) {
        hold(std::move(responder));
        return;
    }
    // A scripted body stands in for the route, which then neither runs nor changes anything.
    if (rule && rule->body)
        answer = Answer { rule->status, *rule->body, rule->contentType };
    else
        answer = dispatch(logged);
    if (rule)
        answer.status = rule->status;
    if (rule && rule->delayMs > 0) {
        auto kept = hold(std::move(responder));
        QTimer::singleShot(rule->delayMs, q, [this, kept, answer] {
            // The client may have hung up meanwhile: its socket is gone, and so is the answer.
            if (kept->socket && kept->socket->state() == QAbstractSocket::ConnectedState)
                write(kept->responder, answer);
            std::erase(held, kept);
        });
        return;
    }
    write(responder, answer);
}

std::shared_ptr<DemoService::Private::Held> DemoService::Private::hold(QHttpServerResponder&& responder)
{
    // The server deletes a socket once its client hangs up; the responder would still point at
    // it, so the socket is watched beside it.
    QPointer<QTcpSocket> socket = responder.socket();
    auto kept = std::make_shared<Held>(Held { std::move(responder), socket });
    held.push_back(kept);
    return kept;
}

void DemoService::Private::write(QHttpServerResponder& responder, const Answer& answer)
{
    responder.writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
    if (!answer.contentType.isEmpty())
        responder.writeHeader("Content-Type", answer.contentType);
    for (const auto& [name, value] : answer.headers)
        responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    responder.writeBody(answer.body);
}

Answer DemoService::Private::dispatch(const LoggedRequest& request)
{
    if (request.path.startsWith(u"/static/"_s)) {
        QFile file(QDir(fixturesDir).filePath(u"static/"_s + request.path.mid(8).section(u'/', -1)));
        if (!file.open(QIODevice::ReadOnly))
            return Answer { 404, "not found", "text/plain" };
        return Answer { 200, file.readAll(),
            request.path.endsWith(u".svg"_s) ? "image/svg+xml" : "application/octet-stream" };
    }
    const auto it = routes.find(QString::fromLatin1(request.method) + u' ' + request.path);
    if (it == routes.end())
        return request.path.startsWith(u"/api/v1/"_s) ? fail(404, u"路由不存在"_s)
                                                      : Answer { 404, "not found", "text/plain" };
    return it->second(request);
}

std::optional<Json*> DemoService::Private::signedInUser(const LoggedRequest& request)
{
    const QByteArray token = request.header("Authorization");
    if (token.isEmpty())
        return std::nullopt;
    for (Json& account : user()["accounts"]) {
        if (account["token"] == token.toStdString())
            return &account;
    }
    return std::nullopt;
}

Json DemoService::Private::remoteConfig() const
{
    return fixtures.at(u"remote_config"_s);
}

Json DemoService::Private::updateManifest() const
{
    Json manifest = fixtures.at(u"manifest"_s);
    if (offersUpdate)
        return manifest;
    // The release the client already runs: a start of the demo offers nothing.
    manifest["version"] = KARVO_VERSION;
    if (manifest.contains("platforms") && manifest["platforms"].is_object()) {
        for (auto& [platform, entry] : manifest["platforms"].items()) {
            if (entry.is_object() && entry.contains("version"))
                entry["version"] = KARVO_VERSION;
        }
    }
    return manifest;
}

Json* DemoService::Private::findOrder(const QString& tradeNo)
{
    for (Json& order : fixtures[u"orders"_s]) {
        if (order["trade_no"] == str(tradeNo))
            return &order;
    }
    return nullptr;
}

Json* DemoService::Private::findTicket(qint64 id)
{
    for (Json& ticket : fixtures[u"tickets"_s]) {
        if (ticket["id"] == id)
            return &ticket;
    }
    return nullptr;
}

QByteArray DemoService::Private::subscriptionProfile() const
{
    QByteArray yaml = "mixed-port: 7890\nallow-lan: false\nmode: rule\nlog-level: info\nproxies:\n";
    const QStringList names { u"香港 01"_s, u"日本 01"_s, u"美国 01"_s };
    for (size_t i = 0; i < proxyPorts.size(); ++i) {
        yaml += "  - {name: \"" + names[qsizetype(i)].toUtf8() + "\", type: ss, server: 127.0.0.1, port: "
            + QByteArray::number(proxyPorts[i]->serverPort()) + ", cipher: aes-128-gcm, password: demo}\n";
    }
    // A server that never answers, so a failed latency test shows too.
    yaml += "  - {name: \"新加坡 01\", type: ss, server: 127.0.0.1, port: 9, cipher: aes-128-gcm, password: demo}\n";
    yaml += "proxy-groups:\n  - name: Proxy\n    type: select\n    proxies: [\"香港 01\", \"日本 01\", \"美国 01\", "
            "\"新加坡 01\"]\n"
            "  - name: Auto\n    type: url-test\n    url: http://www.gstatic.com/generate_204\n    interval: 300\n"
            "    proxies: [\"香港 01\", \"日本 01\", \"美国 01\"]\n";
    yaml += "rules:\n  - DOMAIN-SUFFIX,local,DIRECT\n  - GEOIP,CN,DIRECT\n  - MATCH,Proxy\n";
    return yaml;
}

// The TXT record of a name, as a DNS-over-HTTPS JSON resolver answers: a CNAME first, then
// the document in Base64, split into quoted chunks of at most 255 characters.
Answer DemoService::Private::dnsAnswer(const LoggedRequest& request) const
{
    const QString name = request.queryValue(u"name"_s);
    const QString type = request.queryValue(u"type"_s).toUpper();
    Json reply = Json::object();
    reply["Status"] = 0;
    reply["Question"] = Json::array({ Json { { "name", str(name) }, { "type", type == u"A"_s ? 1 : 16 } } });
    Json answers = Json::array();
    if (type == u"A"_s) {
        answers.push_back(Json { { "name", str(name) }, { "type", 1 }, { "TTL", 60 }, { "data", "127.0.0.1" } });
    } else {
        static const std::map<QString, QString> documents {
            { u"karvo.demo"_s, u"remote_config"_s },
            { u"update.karvo.demo"_s, u"manifest"_s },
            { u"more.karvo.demo"_s, u"more_links"_s },
        };
        const auto document = documents.find(name);
        if (document == documents.end() || !fixtures.contains(document->second)) {
            reply["Status"] = 3;
            return json(reply);
        }
        const Json& record = document->second == u"manifest"_s ? updateManifest() : fixtures.at(document->second);
        const QByteArray encoded = QByteArray::fromStdString(record.dump()).toBase64();
        QByteArray data;
        for (qsizetype at = 0; at < encoded.size(); at += 255)
            data += (data.isEmpty() ? "" : " ") + ('"' + encoded.mid(at, 255) + '"');
        answers.push_back(
            Json { { "name", str(name) }, { "type", 5 }, { "TTL", 60 }, { "data", "txt." + str(name) + "." } });
        answers.push_back(
            Json { { "name", str(name) }, { "type", 16 }, { "TTL", 60 }, { "data", data.toStdString() } });
    }
    reply["Answer"] = std::move(answers);
    return json(reply);
}

} // namespace karvo::standin

#include "moc_demo_service.cpp"
