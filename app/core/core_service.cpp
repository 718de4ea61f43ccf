#include "core/core_service.h"

#include <utility>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "common/print.h"
#include "common/task.h"
#include "core/core_event_manager.h"
#include "platform/app_path.h"

namespace karvo {

namespace {
constexpr int bindAttempts = 3;

QCoro::Task<bool> connectedOnce(Completer<QLocalSocket*> socket)
{
    co_await socket.future();
    co_return true;
}

QCoro::Task<std::optional<ActionResult>> replyOf(Completer<std::optional<ActionResult>> call)
{
    auto result = co_await call.future();
    co_return result;
}

QCoro::Task<> settleWhenConnected(Completer<QLocalSocket*> socket, Completer<bool> outcome)
{
    co_await socket.future();
    safeCompleter(outcome, true);
}

QCoro::Task<> settleWhenEnded(Completer<QString> ended, Completer<bool> outcome)
{
    co_await ended.future();
    safeCompleter(outcome, false);
}

struct DecodedLine
{
    std::optional<ActionResult> result;
    QString error;
};

DecodedLine decodeLine(const QByteArray& line)
{
    try {
        return { decodeActionResult(line), QString() };
    } catch (...) {
        return { std::nullopt, errorText(std::current_exception()) };
    }
}

void logSkippedLine(const QString& reason)
{
    commonPrint().log(QStringLiteral("core line skipped: ") + reason, LogLevel::warning);
}
} // namespace

CoreService& CoreService::instance()
{
    // Owned by the application object, so it goes before the event loop's machinery does.
    static CoreService* service
        = new CoreService(unixSocketPath(), appPath().corePath(), coreEventManager(), QCoreApplication::instance());
    return *service;
}

CoreService::CoreService(QString socketPath, QString corePath, CoreEventManager& events, QObject* parent)
    : CoreHandlerInterface(parent)
    , _server(std::move(socketPath))
    , _process(std::move(corePath))
    , _events(events)
{
    connect(&_server, &SocketServer::peerConnected, this, &CoreService::attachSocket);
    connect(
        &_process, &CoreProcess::ended, this, [this](const QString& reason) { safeCompleter(_processEnded, reason); });
    initServer();
}

CoreService::~CoreService()
{
    if (_socket)
        _socket->disconnect(this);
    _server.close();
}

void CoreService::initServer()
{
    for (int attempt = 0; attempt < bindAttempts; ++attempt) {
        if (_server.listen()) {
            _serverCompleter.complete();
            return;
        }
    }
    // Without its socket the application cannot reach the core at all.
    commonPrint().log(QStringLiteral("core socket: cannot bind ") + _server.path(), LogLevel::error);
    std::exit(0);
}

bool CoreService::isCompleted() const
{
    return _socketCompleter.isCompleted();
}

QCoro::Task<QString> CoreService::preload()
{
    co_await _serverCompleter.future();
    try {
        co_await start();
    } catch (...) {
        co_return errorText(std::current_exception());
    }
    co_return QString();
}

QCoro::Task<> CoreService::start()
{
    if (_process.isRunning())
        co_await shutdown(false);
    co_await _serverCompleter.future();

    _processEnded = Completer<QString>();
    _process.start(_server.path());
    _server.setExpectedPeer(_process.processId());

    // Wait for the core's connection, or for the end of a core that will never connect.
    Completer<bool> outcome;
    [[maybe_unused]] auto connected = settleWhenConnected(_socketCompleter, outcome);
    [[maybe_unused]] auto ended = settleWhenEnded(_processEnded, outcome);
    if (co_await outcome.future())
        co_return;
    const QString reason = co_await _processEnded.future();
    throw KarvoError(QStringLiteral("KarvoCore ended before it connected: ") + reason);
}

QCoro::Task<bool> CoreService::shutdown(bool isUser)
{
    const bool connected = isCompleted();
    if (!connected && !_process.isRunning())
        co_return false;
    _shutdownCompleter = Completer<bool>();
    destroySocket();
    clearCompleters();
    _process.kill();
    _server.setExpectedPeer(0);
    // Only a connection that existed has an end to wait for.
    if (isUser && connected) {
        const bool ended = co_await _shutdownCompleter.future();
        co_return ended;
    }
    co_return true;
}

QCoro::Task<bool> CoreService::destroy()
{
    co_await _serverCompleter.future();
    co_await shutdown(false);
    _server.close();
    co_return true;
}

QCoro::Task<bool> CoreService::waitForConnection(std::chrono::milliseconds timeout)
{
    if (isCompleted())
        co_return true;
    auto result = co_await withTimeout<bool>(
        connectedOnce(_socketCompleter), [] {}, [] { return false; }, timeout);
    co_return result;
}

QCoro::Task<std::optional<ActionResult>> CoreService::invoke(
    ActionMethod method, Json data, std::optional<std::chrono::milliseconds> timeout)
{
    Action action;
    action.method = method;
    action.data = std::move(data);
    action.id = makeRequestId(method);
    const QString id = action.id;
    Completer<std::optional<ActionResult>> call;
    _pendingCalls.emplace(id, call);
    sendMessage(encodeAction(action));

    // The entry outlives the caller's wait a little, so a late reply finds it and is ignored.
    QPointer<CoreService> self(this);
    const auto forget = [self, id] {
        if (!self)
            return;
        const auto it = self->_pendingCalls.find(id);
        if (it == self->_pendingCalls.end())
            return;
        safeCompleter(it->second);
        self->_pendingCalls.erase(it);
    };
    const auto deadline = timeout.value_or(timeouts().reply);
    auto result = co_await withTimeout<std::optional<ActionResult>>(
        replyOf(call), forget, [] { return std::optional<ActionResult>(); }, deadline);
    co_return result;
}

void CoreService::sendMessage(const QByteArray& line)
{
    if (_socket) {
        _socket->write(line + '\n');
        return;
    }
    _outbox.append(line);
}

void CoreService::handleResult(const ActionResult& result)
{
    if (!result.id)
        return;
    if (result.id->isEmpty()) {
        _events.sendEvent(json::fromJson<CoreEvent>(result.data));
        return;
    }
    const auto it = _pendingCalls.find(*result.id);
    if (it != _pendingCalls.end())
        safeCompleter(it->second, result);
}

void CoreService::attachSocket(QLocalSocket* socket)
{
    destroySocket();
    socket->setParent(this);
    _socket = socket;
    _buffer.clear();
    _skippingLine = false;
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readSocket(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { socketEnded(socket); });
    for (const QByteArray& line : std::exchange(_outbox, {}))
        socket->write(line + '\n');
    _socketCompleter.complete(socket);
    if (_socket != socket)
        return;
    if (socket->state() != QLocalSocket::ConnectedState)
        socketEnded(socket);
    else if (socket->bytesAvailable() > 0)
        readSocket(socket);
}

void CoreService::destroySocket()
{
    if (!_socketCompleter.isCompleted())
        return;
    _socketCompleter = Completer<QLocalSocket*>();
    QLocalSocket* socket = _socket;
    if (!socket)
        return;
    socket->disconnect(this);
    socket->abort();
    socketEnded(socket);
}

void CoreService::socketEnded(QLocalSocket* socket)
{
    socket->disconnect(this);
    socket->deleteLater();
    if (socket == _socket) {
        _socket = nullptr;
        _buffer.clear();
        // An ended connection is no connection: commands wait for the next one.
        if (_socketCompleter.isCompleted())
            _socketCompleter = Completer<QLocalSocket*>();
    }
    CoreEvent event;
    event.type = CoreEventType::crash;
    event.data = "socket done";
    _events.sendEvent(event);
    safeCompleter(_shutdownCompleter, true);
}

void CoreService::readSocket(QLocalSocket* socket)
{
    if (socket != _socket)
        return;
    _buffer += socket->readAll();
    qsizetype start = 0;
    while (socket == _socket) {
        qsizetype end = start;
        while (end < _buffer.size() && _buffer[end] != '\n' && _buffer[end] != '\r')
            ++end;
        if (end == _buffer.size())
            break;
        QByteArray line = _buffer.mid(start, end - start);
        start = end + 1;
        if (std::exchange(_skippingLine, false))
            continue;
        if (line.size() > _maxLineLength) {
            logSkippedLine(QStringLiteral("line of %1 bytes is too long").arg(line.size()));
            continue;
        }
        handleLine(std::move(line));
    }
    if (socket != _socket)
        return;
    _buffer.remove(0, start);
    if (_buffer.size() > _maxLineLength) {
        // Drop what has come of the line so far, and the rest of it as it arrives.
        logSkippedLine(QStringLiteral("line longer than %1 bytes").arg(_maxLineLength));
        _buffer.clear();
        _skippingLine = true;
    }
}

void CoreService::handleLine(QByteArray line)
{
    line = line.trimmed();
    if (line.isEmpty())
        return;
    if (line.size() < backgroundDecodeLength) {
        try {
            handleResult(decodeActionResult(line));
        } catch (...) {
            logSkippedLine(errorText(std::current_exception()));
        }
        return;
    }
    // Long replies (a proxies snapshot, a parsed profile) are decoded off the event loop.
    QPointer<CoreService> self(this);
    runDetached(
        [](QPointer<CoreService> self, QByteArray line) -> QCoro::Task<> {
            const DecodedLine decoded = co_await QtConcurrent::run(decodeLine, line);
            if (!self)
                co_return;
            if (!decoded.result) {
                logSkippedLine(decoded.error);
                co_return;
            }
            try {
                self->handleResult(*decoded.result);
            } catch (...) {
                logSkippedLine(errorText(std::current_exception()));
            }
        }(self, std::move(line)),
        QStringLiteral("core line"));
}

void CoreService::clearCompleters()
{
    // Copies: completing resumes waiters, which may send new requests.
    std::vector<Completer<std::optional<ActionResult>>> calls;
    for (auto& [id, call] : _pendingCalls)
        calls.push_back(call);
    for (auto& call : calls)
        safeCompleter(call);
}

} // namespace karvo
