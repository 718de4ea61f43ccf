#include "stand_in_core.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTimer>

#include "scrambled_config.h"

namespace karvo::standin {

namespace {
Json parseText(const Json& data)
{
    if (!data.is_string())
        throw std::runtime_error("expected the JSON text of a record");
    return Json::parse(data.get<std::string>());
}

QString qtext(const Json& data)
{
    return data.is_string() ? QString::fromStdString(data.get<std::string>()) : QString();
}

std::string nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}
} // namespace

StandInCore::StandInCore(QString socketPath, Json faults)
    : _socketPath(std::move(socketPath))
    , _faults(std::move(faults))
{
    if (const auto seeded = _faults.find("connections"); seeded != _faults.end() && seeded->is_array())
        _connections = *seeded;
    if (const auto churn = _faults.find("churn"); churn != _faults.end() && churn->is_object())
        startChurn(*churn);
    connect(&_socket, &QLocalSocket::readyRead, this, &StandInCore::readLines);
    // Without the application there is nothing left to do: the connection closed, could not be
    // made, or did not come in time.
    connect(&_socket, &QLocalSocket::disconnected, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    connect(
        &_socket, &QLocalSocket::errorOccurred, qApp, [](QLocalSocket::LocalSocketError) { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    _connectTimer.setSingleShot(true);
    // Connected in time: from now on only the application ends it.
    connect(&_socket, &QLocalSocket::connected, &_connectTimer, &QTimer::stop);
    connect(&_connectTimer, &QTimer::timeout, qApp, [this] {
        if (_socket.state() != QLocalSocket::ConnectedState) {
            std::fputs("no connection to the application\n", stderr);
            QCoreApplication::exit(1);
        }
    });
}

void StandInCore::connectToApplication()
{
    const Json start = _faults.value("start", Json::object());
    if (start.contains("stderr")) {
        std::fputs(start.at("stderr").get<std::string>().c_str(), stderr);
        std::fflush(stderr);
    }
    if (start.value("crash", false))
        std::abort();
    if (start.value("crashOnConnect", false))
        connect(&_socket, &QLocalSocket::connected, this, [] { std::abort(); });
    // A core that hangs before it connects: it runs on until it is killed.
    if (start.value("noConnect", false))
        return;
    const int delayMs = start.value("delayMs", 0);
    _connectTimer.start(connectTimeoutMs + delayMs);
    if (delayMs > 0)
        QTimer::singleShot(delayMs, this, [this] { _socket.connectToServer(_socketPath); });
    else
        _socket.connectToServer(_socketPath);
}

void StandInCore::readLines()
{
    _buffer += _socket.readAll();
    qsizetype newline;
    while ((newline = _buffer.indexOf('\n')) >= 0) {
        const QByteArray line = _buffer.left(newline).trimmed();
        _buffer.remove(0, newline + 1);
        if (line.isEmpty())
            continue;
        try {
            handleRequest(Json::parse(line.toStdString()));
        } catch (const std::exception& error) {
            log("error", std::string("bad request: ") + error.what());
        }
    }
}

void StandInCore::handleRequest(const Json& request)
{
    const std::string method = request.at("method").get<std::string>();
    const std::string id = request.at("id").get<std::string>();
    const Json data = request.value("data", Json());
    // A fault with "after": n leaves the first n calls of its method alone.
    const int call = _calls[method]++;
    Json fault = _faults.value(method, Json::object());
    const int after = fault.value("after", 0);
    if (call < after || (fault.contains("times") && call >= after + fault.at("times").get<int>()))
        fault = Json::object();

    if (fault.contains("stderr")) {
        std::fputs(fault.at("stderr").get<std::string>().c_str(), stderr);
        std::fflush(stderr);
    }
    for (const Json& line : fault.value("before", Json::array()))
        writeLine(line.is_string() ? line.get<std::string>() : line.dump());
    if (fault.value("crash", false))
        std::abort();
    if (fault.value("drop", false)) {
        if (fault.value("stay", false))
            _socket.disconnect(qApp);
        _socket.disconnectFromServer();
        return;
    }
    if (fault.value("noReply", false))
        return;

    const int delayMs = fault.value("delayMs", 0);
    const auto reply = [this, method, id, data, fault] {
        if (fault.contains("oversizedBytes")) {
            writeReply(method, id, std::string(fault.at("oversizedBytes").get<size_t>(), 'x'), 0);
            return;
        }
        if (fault.contains("data") || fault.contains("code")) {
            writeReply(method, id, fault.value("data", Json()), fault.value("code", 0));
            return;
        }
        answer(method, id, data);
    };
    if (delayMs > 0)
        QTimer::singleShot(delayMs, this, reply);
    else
        reply();
}

void StandInCore::answer(const std::string& method, const std::string& id, const Json& data)
{
    int code = 0;
    Json result;
    try {
        if (method == "getConfig") {
            result = getConfig(qtext(data), code);
        } else {
            bool deferred = false;
            result = dispatch(method, data, id, deferred);
            if (deferred)
                return;
        }
    } catch (const std::exception& error) {
        result = error.what();
        code = -1;
    }
    writeReply(method, id, result, code);
    if (_logging && method != "startLog")
        log("info", "handled " + method);
}

Json StandInCore::dispatch(const std::string& method, const Json& data, const std::string& id, bool& deferred)
{
    if (method == "initClash") {
        _homeDir = QString::fromStdString(parseText(data).value("home-dir", std::string()));
        _isInit = !_homeDir.isEmpty();
        return _isInit;
    }
    if (method == "getIsInit")
        return _isInit;
    if (method == "validateConfig") {
        try {
            deriveRuntime(readYamlFile(qtext(data)));
            return "";
        } catch (const std::exception& error) {
            return error.what();
        }
    }
    if (method == "setupConfig")
        return setupConfig(parseText(data));
    if (method == "updateConfig") {
        const Json params = parseText(data);
        for (const auto& [key, value] : params.items())
            _settings[key] = value;
        return "";
    }
    if (method == "getProxies")
        return proxiesData(_runtime);
    if (method == "changeProxy") {
        const Json params = parseText(data);
        GroupEntry* group = _runtime.group(params.value("group-name", std::string()));
        const std::string proxy = params.value("proxy-name", std::string());
        if (!group || std::find(group->all.begin(), group->all.end(), proxy) == group->all.end())
            return "proxy not found";
        group->now = proxy;
        return "";
    }
    if (method == "getTraffic" || method == "getTotalTraffic")
        return Json({ { "up", 0 }, { "down", 0 } }).dump();
    if (method == "asyncTestDelay") {
        testDelay(parseText(data), id);
        deferred = true;
        return nullptr;
    }
    if (method == "getConnections") {
        ++_reportsSent;
        // A busy core's report is made once a second (see churnTick), as a real core answers
        // at once.
        if (_report.empty())
            return "{\"connections\":" + _connections.dump() + "}";
        return _report;
    }
    if (method == "closeConnections") {
        _report.clear();
        _connections = Json::array();
        return true;
    }
    if (method == "closeConnection") {
        const std::string id = data.is_string() ? data.get<std::string>() : std::string();
        for (auto it = _connections.begin(); it != _connections.end(); ++it) {
            if (it->value("id", std::string()) == id) {
                _report.clear();
                _connections.erase(it);
                break;
            }
        }
        return true;
    }
    if (method == "resetConnections" || method == "resetTraffic")
        return true;
    if (method == "getExternalProviders") {
        Json providers = Json::array();
        for (const std::string& name : _runtime.providers)
            providers.push_back(provider(name));
        return providers.dump();
    }
    if (method == "getExternalProvider") {
        const std::string name = data.is_string() ? data.get<std::string>() : std::string();
        const auto& names = _runtime.providers;
        return std::find(names.begin(), names.end(), name) == names.end() ? std::string() : provider(name).dump();
    }
    if (method == "updateGeoData") {
        // The download is pretended: a small file under the geo name appears in the home folder.
        const Json params = parseText(data);
        const QString name = QString::fromStdString(params.value("geo-name", std::string()));
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.')
            || _homeDir.isEmpty())
            return "invalid geo name";
        QFile file(QDir(_homeDir).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return "can not write " + name.toStdString();
        file.write(QByteArray(4096, '\0'));
        return "";
    }
    if (method == "startLog" || method == "stopLog") {
        _logging = method == "startLog";
        if (_logging)
            log("info", "log stream started");
        return true;
    }
    if (method == "startListener" || method == "stopListener") {
        _listening = method == "startListener";
        return true;
    }
    if (method == "crash")
        return true;
    if (method == "deleteFile") {
        // Like the real core: a link goes itself, a folder with its content, and nothing is
        // followed through a link.
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(qtext(data).toStdString()), error);
        return error ? "delete failed" : "";
    }
    throw std::runtime_error("unsupported method " + method);
}

Json StandInCore::setupConfig(const Json& params)
{
    if (!_isInit)
        return "core is not initialised";
    QFile file(QDir(_homeDir).filePath(QStringLiteral("config.yaml")));
    if (!file.open(QIODevice::ReadOnly))
        return "stat " + file.fileName().toStdString() + ": no such file or directory";
    const std::optional<QString> text = decryptConfig(file.readAll());
    if (!text)
        return "configuration file is not scrambled";
    if (text->trimmed().isEmpty())
        return "configuration file " + file.fileName().toStdString() + " is empty";
    try {
        _runtime = deriveRuntime(yamlToJson(text->toStdString()));
    } catch (const std::exception& error) {
        return error.what();
    }
    _testUrl = params.value("test-url", std::string());
    const Json selectedMap = params.value("selected-map", Json::object());
    for (const auto& [groupName, proxyName] : selectedMap.items()) {
        GroupEntry* group = _runtime.group(groupName);
        if (group && proxyName.is_string()
            && std::find(group->all.begin(), group->all.end(), proxyName.get<std::string>()) != group->all.end())
            group->now = proxyName.get<std::string>();
    }
    if (_listening)
        for (const std::string& name : _runtime.providers)
            emitEvent("loaded", name);
    return "";
}

// The core answers with its parsed configuration, where the rule list is named "rule".
Json StandInCore::getConfig(const QString& path, int& code)
{
    try {
        const Json document = readYamlFile(path);
        Json parsed = Json::object();
        for (const auto& [key, value] : document.items())
            parsed[key == "rules" ? std::string("rule") : key] = value;
        return parsed;
    } catch (const std::exception& error) {
        code = -1;
        return error.what();
    }
}

void StandInCore::testDelay(const Json& request, const std::string& id)
{
    const std::string name = request.value("proxy-name", std::string());
    const std::string url = request.value("test-url", std::string());
    const int timeoutMs = request.value("timeout", 5000);
    auto finish = [this, name, url, id](int value) {
        const Json delay = { { "name", name }, { "url", url }, { "value", value } };
        writeReply("asyncTestDelay", id, delay.dump(), 0);
        if (_listening)
            emitEvent("delay", delay);
    };
    const ProxyEntry* proxy = _runtime.proxy(name);
    if (!proxy || proxy->server.empty() || proxy->port <= 0) {
        finish(-1);
        return;
    }
    // The latency is the time to open a TCP connection to the proxy's server.
    auto* socket = new QTcpSocket(this);
    auto clock = std::make_shared<QElapsedTimer>();
    auto done = std::make_shared<bool>(false);
    const auto settle = [socket, done, finish](int value) {
        if (std::exchange(*done, true))
            return;
        finish(value);
        socket->abort();
        socket->deleteLater();
    };
    connect(socket, &QTcpSocket::connected, this, [settle, clock] { settle(std::max<int>(1, int(clock->elapsed()))); });
    connect(socket, &QTcpSocket::errorOccurred, this, [settle] { settle(-1); });
    QTimer::singleShot(timeoutMs, socket, [settle] { settle(-1); });
    clock->start();
    socket->connectToHost(QString::fromStdString(proxy->server), quint16(proxy->port));
}

void StandInCore::startChurn(const Json& churn)
{
    const int held = churn.value("connections", 0);
    _replacedPerSecond = std::min(churn.value("replacedPerSecond", 0), held);
    // Sent in ten portions a second.
    _logLinesPerTick = (churn.value("logLinesPerSecond", 0) + 9) / 10;
    _statusFile = QString::fromStdString(churn.value("statusFile", std::string()));
    for (int i = 0; i < held; ++i)
        _connections.push_back(churnConnection());
    _churnTimer.setInterval(1000);
    connect(&_churnTimer, &QTimer::timeout, this, &StandInCore::churnTick);
    _churnTimer.start();
    if (_logLinesPerTick > 0) {
        _logTimer.setInterval(100);
        connect(&_logTimer, &QTimer::timeout, this, [this] {
            for (int i = 0; i < _logLinesPerTick; ++i)
                log("info",
                    "[TCP] 192.168.1.5:" + std::to_string(40000 + i) + " --> host" + std::to_string(i % 700)
                        + ".example.com:443 match DomainSuffix(example.com) using Proxy[HK 01]");
        });
        _logTimer.start();
    }
}

void StandInCore::churnTick()
{
    // The oldest go, as many new ones come, and every connection moves some bytes.
    const auto replaced = std::min<size_t>(size_t(_replacedPerSecond), _connections.size());
    _connections.erase(_connections.begin(), _connections.begin() + std::ptrdiff_t(replaced));
    for (size_t i = 0; i < replaced; ++i)
        _connections.push_back(churnConnection());
    for (Json& connection : _connections) {
        const auto serial = connection["metadata"]["uid"].get<quint64>() + 1;
        connection["upload"] = connection["upload"].get<quint64>() + (serial % 97) * 64;
        connection["download"] = connection["download"].get<quint64>() + (serial % 89) * 1024;
    }
    _report = "{\"connections\":" + _connections.dump() + "}";
    if (!_statusFile.isEmpty()) {
        QFile file(_statusFile + QStringLiteral(".part"));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::fromStdString(
                Json({ { "connectionReports", _reportsSent }, { "connections", _connections.size() } }).dump()));
            file.close();
            QFile::remove(_statusFile);
            file.rename(_statusFile);
        }
    }
}

// A connection as a browser's through the proxy: every key the core reports.
Json StandInCore::churnConnection()
{
    const quint64 n = _nextConnection++;
    static const char* const chains[][2] = { { "DIRECT", "" }, { "香港 01", "Proxy" }, { "日本 03", "Auto" } };
    static const char* const processes[] = { "firefox", "curl", "", "Telegram" };
    const auto* chain = chains[n % 3];
    Json chainList = Json::array({ chain[0] });
    if (*chain[1])
        chainList.push_back(chain[1]);
    char id[40];
    std::snprintf(id, sizeof id, "%08llx-%04llx-4%03llx-8%03llx-%012llx", (unsigned long long)(n * 2654435761u),
        (unsigned long long)(n % 65536), (unsigned long long)(n % 4096), (unsigned long long)((n * 7) % 4096),
        (unsigned long long)n);
    const std::string process = processes[n % 4];
    return {
        { "id", id },
        { "upload", (n % 97) * 1024 },
        { "download", (n % 89) * 4096 },
        { "start", nowIso() },
        { "chains", chainList },
        { "rule", n % 3 ? "DomainSuffix" : "Match" },
        { "rulePayload", n % 3 ? "example.com" : "" },
        { "metadata",
            { { "network", n % 5 ? "tcp" : "udp" }, { "type", "Tun" }, { "sourceIP", "192.168.1.5" },
                { "destinationIP", "93.184." + std::to_string(n % 250) + "." + std::to_string(n % 199) },
                { "sourcePort", std::to_string(40000 + n % 20000) }, { "destinationPort", "443" }, { "inboundIP", "" },
                { "inboundPort", "" }, { "inboundName", "" }, { "inboundUser", "" },
                { "host", "host" + std::to_string(n % 700) + ".example.com" }, { "dnsMode", "normal" }, { "uid", n },
                { "process", process }, { "processPath", process.empty() ? std::string() : "/usr/bin/" + process },
                { "specialProxy", "" }, { "specialRules", "" }, { "remoteDestination", "" },
                { "sourceGeoIP", Json::array() }, { "destinationGeoIP", Json::array({ "US" }) },
                { "destinationIPASN", "AS15133 Edgecast" }, { "sourceIPASN", "" } } },
    };
}

Json StandInCore::provider(const std::string& name) const
{
    return { { "name", name }, { "type", "Proxy" }, { "path", nullptr }, { "count", 0 },
        { "subscription-info", nullptr }, { "vehicle-type", "HTTP" }, { "update-at", nowIso() } };
}

void StandInCore::writeReply(const std::string& method, const std::string& id, const Json& data, int code)
{
    std::string line;
    try {
        line = Json({ { "method", method }, { "data", data }, { "id", id }, { "code", code } }).dump();
    } catch (const std::exception& error) {
        // Text that is not UTF-8 (a damaged profile) is refused as the core refuses it.
        line = Json({ { "method", method }, { "data", error.what() }, { "id", id }, { "code", -1 } }).dump();
    }
    writeLine(line);
}

void StandInCore::writeLine(const std::string& line)
{
    _socket.write(QByteArray::fromStdString(line) + '\n');
    _socket.flush();
}

void StandInCore::emitEvent(const char* type, const Json& data)
{
    writeReply("message", "", Json({ { "type", type }, { "data", data } }), 0);
}

void StandInCore::log(const std::string& level, const std::string& payload)
{
    if (_logging)
        emitEvent("log", { { "LogLevel", level }, { "Payload", payload } });
}

} // namespace karvo::standin
