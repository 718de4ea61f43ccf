#include "core/core_service.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRegularExpression>

#include <qcoro/qcorofuture.h>

#include "common/allocator.h"
#include "common/guard.h"
#include "common/print.h"
#include "common/process_services.h"
#include "common/task.h"
#include "common/worker.h"
#include "core/core_event_manager.h"
#include "core/core_messages.h"
#include "core/reply_reader.h"
#include "l10n/app_localizations.h"
#include "platform/app_path.h"

namespace karvo {

namespace {
constexpr int bindAttempts = 5;
// A core that dies closes its connection and ends at once; one that ends later lives on.
constexpr int lossGraceMs = 2000;
// How much of a dropped line's start and end is kept to find the request it answers.
constexpr qsizetype dropProbeBytes = 512;
// The read buffer's room kept between lines; more is given back.
constexpr qsizetype keptBufferBytes = 256 * 1024;

// The pending request's only waiter: the reply is moved here, not copied.
QCoro::Task<std::optional<ActionResult>> replyOf(Completer<std::optional<ActionResult>> call)
{
    auto result = co_await call.take();
    co_return result;
}

// Stands in for a request that has had its reply.
Completer<std::optional<ActionResult>> answeredCall()
{
    Completer<std::optional<ActionResult>> done;
    done.complete(std::nullopt);
    return done;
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
    // The line's buffer, read: its room can take the next reply.
    QByteArray spent;
};

DecodedLine decodeLine(QByteArray line)
{
    DecodedLine decoded;
    try {
        decoded.result = readReplyLine(line);
    } catch (...) {
        decoded.error = errorText(std::current_exception());
    }
    decoded.spent = std::move(line);
    return decoded;
}

// Appends what the socket has to `buffer`, straight into its room, growing it by halves so a
// reply of megabytes is not moved at every read; room is left after it for a streaming reader.
// `expected`: the room a reply is likely to need (the last large one's, and a little more).
void readInto(QLocalSocket* socket, QByteArray& buffer, qsizetype expected)
{
    const qint64 available = socket->bytesAvailable();
    if (available <= 0)
        return;
    const qsizetype size = buffer.size();
    const qsizetype needed = size + qsizetype(available) + jsonReadPadding();
    if (buffer.capacity() < needed)
        buffer.reserve(std::max({ needed, buffer.capacity() + buffer.capacity() / 2, expected }));
    buffer.resize(size + qsizetype(available));
    const qint64 read = socket->read(buffer.data() + size, available);
    buffer.resize(size + qsizetype(std::max<qint64>(read, 0)));
}

void logSkippedLine(const QString& reason)
{
    commonPrint().log(QStringLiteral("core line skipped: ") + reason, LogLevel::warning);
}
} // namespace

CoreService& CoreService::instance()
{
    static CoreService* const service = ProcessServices::keep(
        std::make_unique<CoreService>(unixSocketPath(), appPath().corePath(), coreEventManager()));
    return *service;
}

CoreService::CoreService(QString socketPath, QString corePath, CoreEventManager& events, QObject* parent)
    : CoreHandlerInterface(parent)
    , _server(std::move(socketPath))
    , _process(std::move(corePath))
    , _events(events)
{
    connect(&_server, &SocketServer::peerConnected, this, &CoreService::attachSocket);
    connect(&_process, &CoreProcess::ended, this, [this](const QString& reason) {
        // Told first: callers resumed below may start another core.
        if (_connectedThisRun && !_lossReported) {
            reportLoss(reason);
            // Its connection goes with it; the loss is told already.
            destroySocket();
        }
        safeCompleter(_processEnded, reason);
        // Nothing that core was asked will be answered any more.
        failPendingCalls(QStringLiteral("KarvoCore ended: ") + reason);
    });
    _lossGrace.setSingleShot(true);
    _lossGrace.setInterval(lossGraceMs);
    connect(&_lossGrace, &QTimer::timeout, this, [this] {
        if (!_lossReported)
            reportLoss(QStringLiteral("it closed its connection"));
    });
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
    // Sockets of earlier runs that ended without removing theirs (ours only, nothing listening).
    SocketServer::removeStaleSockets(QFileInfo(_server.path()).path());
    if (QFileInfo(_server.path()).path() != QStringLiteral("/tmp"))
        SocketServer::removeStaleSockets(QStringLiteral("/tmp"));
    for (int attempt = 0; attempt < bindAttempts; ++attempt) {
        if (_server.listen()) {
            _serverCompleter.complete();
            return;
        }
        // The name is taken (by a live socket, or a file we may not remove): try another.
        commonPrint().log(QStringLiteral("core socket: cannot bind ") + _server.path(), LogLevel::warning);
        _server.setPath(nextUnixSocketPath(_server.path()));
    }
    // Without its socket the core cannot be reached: every start reports this, and the
    // application stays up to say so.
    _bindError = QStringLiteral("The core's socket could not be created in ") + QFileInfo(_server.path()).path();
    commonPrint().log(_bindError, LogLevel::error);
    _serverCompleter.complete();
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
    if (!_bindError.isEmpty())
        throw KarvoError(_bindError);

    _closed = false;
    _processEnded = Completer<QString>();
    _connectedThisRun = false;
    _lossReported = false;
    _lossGrace.stop();
    _process.start(_server.path());
    _server.setExpectedPeer(_process.processId());

    // Wait for the core's connection, for the end of a core that will never connect, or for
    // the start time-out: a core that hangs before connecting must not hold the start for good.
    Completer<bool> outcome;
    _connectionWaiters.push_back(outcome);
    // This core's end: a newer start replaces the member.
    Completer<QString> processEnded = _processEnded;
    [[maybe_unused]] auto ended = settleWhenEnded(processEnded, outcome);
    const std::chrono::milliseconds limit = timeouts().start;
    const Clock::TimerId timer
        = Clock::system().callLater(limit.count(), this, [outcome]() mutable { safeCompleter(outcome, false); });
    const bool connectedInTime = co_await outcome.future();
    Clock::system().cancel(timer);
    if (connectedInTime)
        co_return;
    if (!processEnded.isCompleted()) {
        co_await shutdown(false);
        // Shown as the cause of the failed start: in the user's language, whole seconds.
        const auto seconds = std::chrono::ceil<std::chrono::seconds>(limit).count();
        throw KarvoError(l10n().coreDidNotConnect(int(std::max<qint64>(seconds, 1))));
    }
    const QString reason = co_await processEnded.future();
    throw KarvoError(l10n().coreEndedBeforeConnecting(reason));
}

QCoro::Task<bool> CoreService::shutdown(bool isUser)
{
    const bool connected = isCompleted();
    // Whatever state the core is in, nobody is left waiting for an answer from it.
    failPendingCalls(QStringLiteral("KarvoCore is shut down"));
    if (!connected && !_process.isRunning())
        co_return false;
    _shutdownCompleter = Completer<bool>();
    // The application ends this core: that is no loss.
    _lossReported = true;
    _lossGrace.stop();
    destroySocket();
    _process.kill();
    // A killed core reports no end of its own: whoever waits for it learns it here.
    safeCompleter(_processEnded, QStringLiteral("shut down"));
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
    // Nothing will connect any more: those waiting for a connection get their answer now, and
    // what they ask next is answered at once.
    _closed = true;
    for (Completer<bool>& waiter : std::exchange(_connectionWaiters, {}))
        safeCompleter(waiter, false);
    co_await shutdown(false);
    _server.close();
    releaseUnixSocketDir();
    co_return true;
}

QCoro::Task<bool> CoreService::waitForConnection(std::chrono::milliseconds timeout)
{
    if (isCompleted())
        co_return true;
    if (_closed)
        co_return false;
    Completer<bool> waiter;
    std::erase_if(_connectionWaiters, [](const Completer<bool>& done) { return done.isCompleted(); });
    _connectionWaiters.push_back(waiter);
    const Clock::TimerId timer
        = Clock::system().callLater(timeout.count(), this, [waiter]() mutable { safeCompleter(waiter, false); });
    const bool connected = co_await waiter.future();
    Clock::system().cancel(timer);
    co_return connected;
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
    _pendingCalls.emplace(id, PendingCall { call, nullptr });
    sendMessage(encodeAction(action), id);

    // The entry outlives the caller's wait a little, so a late reply finds it and is ignored.
    const auto self = guard(this);
    const auto deadline = timeout.value_or(timeouts().reply);
    const auto forget = [self, id, deadline] {
        if (!self)
            return;
        const auto it = self->_pendingCalls.find(id);
        if (it == self->_pendingCalls.end())
            return;
        if (!it->second.reply.isCompleted())
            commonPrint().log(QStringLiteral("KarvoCore did not answer %1 within %2 ms").arg(id).arg(deadline.count()),
                LogLevel::warning);
        safeCompleter(it->second.reply);
        self->_pendingCalls.erase(it);
    };
    auto result = co_await withTimeout<std::optional<ActionResult>>(
        replyOf(call), forget, [] { return std::optional<ActionResult>(); }, deadline);
    co_return result;
}

void CoreService::sendMessage(const QByteArray& line, const QString& id)
{
    if (_socket) {
        _socket->write(line + '\n');
        if (const auto it = _pendingCalls.find(id); it != _pendingCalls.end())
            it->second.sentOn = _socket;
        return;
    }
    _outbox.append({ id, line });
}

void CoreService::handleResult(ActionResult result)
{
    if (!result.id)
        return;
    if (result.id->isEmpty()) {
        _events.sendEvent(json::fromJson<CoreEvent>(result.data));
        return;
    }
    const auto it = _pendingCalls.find(*result.id);
    if (it == _pendingCalls.end() || it->second.reply.isCompleted())
        return;
    // The entry stays until its timer, so that a late copy of the reply finds it and is
    // ignored; the reply itself goes to its caller and is not kept here for the time-out (a
    // connections report is megabytes, asked for every second).
    Completer<std::optional<ActionResult>> call = std::exchange(it->second.reply, answeredCall());
    call.complete(std::move(result));
}

void CoreService::attachSocket(QLocalSocket* socket)
{
    destroySocket();
    socket->setParent(this);
    _socket = socket;
    _buffer = QByteArray();
    _scanned = 0;
    _skippingLine = false;
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readSocket(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { socketEnded(socket, false); });
    for (const auto& [id, line] : std::exchange(_outbox, {})) {
        socket->write(line + '\n');
        if (const auto it = _pendingCalls.find(id); it != _pendingCalls.end())
            it->second.sentOn = socket;
    }
    _connectedThisRun = true;
    _socketCompleter.complete(socket);
    for (Completer<bool>& waiter : std::exchange(_connectionWaiters, {}))
        safeCompleter(waiter, true);
    if (_socket != socket)
        return;
    if (socket->state() != QLocalSocket::ConnectedState) {
        socketEnded(socket, false);
        return;
    }
    connectionEstablished();
    if (socket->bytesAvailable() > 0)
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
    socketEnded(socket, true);
}

void CoreService::socketEnded(QLocalSocket* socket, bool closedHere)
{
    socket->disconnect(this);
    socket->deleteLater();
    const bool current = socket == _socket;
    if (current) {
        _socket = nullptr;
        _buffer = QByteArray();
        _scanned = 0;
        // An ended connection is no connection: commands wait for the next one.
        if (_socketCompleter.isCompleted())
            _socketCompleter = Completer<QLocalSocket*>();
    }
    if (!closedHere && current && !_lossReported) {
        // A core that died ends with its connection: its end, due any moment, tells the cause.
        if (_process.isRunning())
            _lossGrace.start();
        else
            reportLoss(QStringLiteral("its connection ended"));
    }
    // What was asked over this connection can no longer be answered. The connection is gone
    // first: a caller resumed here may ask again, and that must not go out on a dead line.
    failPendingCalls(QStringLiteral("the core's connection ended"), socket);
    safeCompleter(_shutdownCompleter, true);
}

void CoreService::reportLoss(const QString& cause)
{
    _lossReported = true;
    _lossGrace.stop();
    CoreEvent event;
    event.type = CoreEventType::crash;
    event.data = cause.toStdString();
    _events.sendEvent(event);
}

void CoreService::readSocket(QLocalSocket* socket)
{
    if (socket != _socket)
        return;
    // While large replies come every second, a buffer that has to grow for one grows at once to
    // what the last one needed, not step by step; log lines alone keep it small.
    const bool largeUnderWay = _buffer.size() + socket->bytesAvailable() >= backgroundDecodeLength;
    readInto(socket, _buffer,
        largeBlocksHeld() && largeUnderWay ? _lastLargeLine + _lastLargeLine / 8 + jsonReadPadding() : 0);
    qsizetype start = 0;
    while (socket == _socket) {
        // A reply of megabytes comes in many reads: what was looked at before is not looked
        // at again.
        const char* const data = _buffer.constData();
        const char* const from = data + std::max(start, _scanned);
        const char* const found
            = std::find_if(from, data + _buffer.size(), [](char c) { return c == '\n' || c == '\r'; });
        const qsizetype end = found - data;
        if (end == _buffer.size()) {
            _scanned = end;
            break;
        }
        QByteArray line;
        if (start == 0 && end >= backgroundDecodeLength) {
            // A large reply, alone or with log lines after it: the buffer is handed on, not
            // copied, and only what follows the line is. (Not for a short line: the buffer's
            // room, megabytes while large replies come, would go with it.)
            QByteArray rest = _buffer.mid(end + 1);
            line = std::exchange(_buffer, std::move(rest));
            line.truncate(end);
            start = 0;
            _lastLargeLine = end;
        } else {
            line = _buffer.mid(start, end - start);
            start = end + 1;
        }
        _scanned = start;
        if (std::exchange(_skippingLine, false)) {
            failDroppedReply(std::exchange(_skippedHead, {}), line.right(dropProbeBytes));
            continue;
        }
        if (line.size() > _maxLineLength) {
            logSkippedLine(QStringLiteral("line of %1 bytes is too long").arg(line.size()));
            failDroppedReply(line.left(dropProbeBytes), line.right(dropProbeBytes));
            continue;
        }
        handleLine(std::move(line));
    }
    if (socket != _socket)
        return;
    // Moved to the buffer's start by hand: removing from the front would only move the
    // buffer's start, and its room at the end would shrink read by read until it is made anew.
    if (start > 0) {
        const qsizetype rest = _buffer.size() - start;
        std::memmove(_buffer.data(), _buffer.constData() + start, size_t(rest));
        _buffer.resize(rest);
    }
    _scanned -= start;
    // A large reply's room is given back once it has been read (the start of a line may wait
    // in it: log lines come all the time), unless replies of that size come every second.
    if (_buffer.size() < keptBufferBytes && _buffer.capacity() > keptBufferBytes && !largeBlocksHeld())
        _buffer = QByteArray(_buffer.constData(), _buffer.size());
    if (_buffer.size() > _maxLineLength) {
        // Drop what has come of the line so far, and the rest of it as it arrives.
        logSkippedLine(QStringLiteral("line longer than %1 bytes").arg(_maxLineLength));
        if (!_skippingLine)
            _skippedHead = _buffer.left(dropProbeBytes);
        _buffer = QByteArray();
        _scanned = 0;
        _skippingLine = true;
    }
}

void CoreService::handleLine(QByteArray line)
{
    line = std::move(line).trimmed();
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
    runDetached(
        [](Guard<CoreService> self, QByteArray line) -> QCoro::Task<> {
            // Through the worker, which moves the result back: a future would hand out a copy,
            // megabytes, and keep the line's buffer shared.
            DecodedLine decoded = co_await runInWorker(decodeLine, std::move(line));
            if (!self)
                co_return;
            // The next reply is read into the same room, not into fresh pages; the little that
            // came meanwhile (log lines) moves in with it.
            if (largeBlocksHeld() && self->_buffer.size() < keptBufferBytes
                && decoded.spent.capacity() > std::max(self->_buffer.size(), keptBufferBytes)) {
                decoded.spent.resize(0);
                decoded.spent.append(self->_buffer);
                self->_buffer = std::move(decoded.spent);
            }
            if (!decoded.result) {
                logSkippedLine(decoded.error);
                co_return;
            }
            try {
                self->handleResult(std::move(*decoded.result));
            } catch (...) {
                logSkippedLine(errorText(std::current_exception()));
            }
        }(guard(this), std::move(line)),
        QStringLiteral("core line"));
}

void CoreService::failPendingCalls(const QString& reason, QLocalSocket* socket)
{
    // Copies: completing resumes waiters, which may send new requests.
    std::vector<Completer<std::optional<ActionResult>>> calls;
    QStringList ids;
    for (auto& [id, call] : _pendingCalls) {
        if (call.reply.isCompleted() || (socket && call.sentOn != socket))
            continue;
        calls.push_back(call.reply);
        ids << id;
    }
    if (calls.empty())
        return;
    commonPrint().log(
        QStringLiteral("%1: no answer to %2").arg(reason, ids.join(QStringLiteral(", "))), LogLevel::warning);
    for (auto& call : calls)
        safeCompleter(call);
}

void CoreService::failDroppedReply(const QByteArray& head, const QByteArray& tail)
{
    static const QRegularExpression idField(QStringLiteral(R"re("id"\s*:\s*"([^"\\]+)")re"));
    static const QRegularExpression methodField(QStringLiteral(R"re("method"\s*:\s*"([^"\\]+)")re"));
    QString id;
    for (const QByteArray* part : { &tail, &head }) {
        const QRegularExpressionMatch match = idField.match(QString::fromUtf8(*part));
        if (match.hasMatch()) {
            id = match.captured(1);
            break;
        }
    }
    auto call = _pendingCalls.find(id);
    if (call == _pendingCalls.end() || id.isEmpty()) {
        // No id seen: the oldest request of the method the line names is the one answered.
        const QRegularExpressionMatch match = methodField.match(QString::fromUtf8(head));
        const QString prefix = match.hasMatch() ? match.captured(1) + u'#' : QString();
        call = std::find_if(_pendingCalls.begin(), _pendingCalls.end(), [&prefix](const auto& entry) {
            return !prefix.isEmpty() && entry.first.startsWith(prefix) && !entry.second.reply.isCompleted();
        });
    }
    if (call == _pendingCalls.end() || call->second.reply.isCompleted())
        return;
    commonPrint().log(QStringLiteral("reply to %1 dropped: it is too long").arg(call->first), LogLevel::warning);
    Completer<std::optional<ActionResult>> reply = call->second.reply;
    safeCompleter(reply);
}

} // namespace karvo

#include "moc_core_service.cpp"
