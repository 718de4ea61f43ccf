#pragma once

#include <map>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "common/future_ext.h"
#include "core/core_interface.h"
#include "core/core_process.h"
#include "core/socket_server.h"

class QLocalSocket;

namespace karvo {

class CoreEventManager;

// The application's end of the core connection. It serves the local socket, starts the core
// process and accepts its connection only, writes requests as lines with fresh ids, matches
// reply lines to the waiting requests, and hands event lines to the event manager. A line it
// cannot read (not JSON, an unknown command, too long) is logged and skipped.
//
// A connected core that goes away on its own (it ended, or closed its connection) is reported
// once, as a crash event whose data is the cause. Ending a core or a connection here (a
// shutdown, a newer connection) is no loss and reports nothing; neither does a core that ends
// before it connects, which `start` reports by throwing.
class CoreService final : public CoreHandlerInterface
{
    Q_OBJECT

public:
    // The process-wide service at the standard socket path and core executable.
    static CoreService& instance();

    // Starts binding the server at once.
    CoreService(QString socketPath, QString corePath, CoreEventManager& events, QObject* parent = nullptr);
    ~CoreService() override;

    bool isCompleted() const override;
    QCoro::Task<QString> preload() override;
    // Starts the core and waits until it has connected. Throws a KarvoError when the core
    // cannot be started, ends before it connects, or has not connected within the start
    // time-out (it is ended then).
    QCoro::Task<> start() override;
    QCoro::Task<bool> shutdown(bool isUser) override;
    QCoro::Task<bool> destroy() override;
    QCoro::Task<bool> waitForConnection(std::chrono::milliseconds timeout) override;
    QCoro::Task<std::optional<ActionResult>> invoke(
        ActionMethod method, Json data, std::optional<std::chrono::milliseconds> timeout = std::nullopt) override;

    // Writes one line to the core; held back until the core has connected.
    void sendMessage(const QByteArray& line, const QString& id = QString());
    // Routes one line read from the core.
    void handleResult(ActionResult result);

    const QString& socketPath() const { return _server.path(); }
    // The core executable started from now on.
    void setCorePath(QString path) { _process.setProgram(std::move(path)); }
    qsizetype pendingCallCount() const { return qsizetype(_pendingCalls.size()); }
    // Longer lines are skipped; lines are replies and events, so this bounds a reply's size.
    void setMaxLineLength(qsizetype bytes) { _maxLineLength = bytes; }
    // Lines at least this long are decoded off the event loop.
    static constexpr qsizetype backgroundDecodeLength = 51200;

private:
    void initServer();
    void attachSocket(QLocalSocket* socket);
    void destroySocket();
    void readSocket(QLocalSocket* socket);
    // `closedHere`: the application closed it, so its end is no loss.
    void socketEnded(QLocalSocket* socket, bool closedHere);
    void reportLoss(const QString& cause);
    void handleLine(QByteArray line);

    SocketServer _server;
    CoreProcess _process;
    CoreEventManager& _events;
    Completer<void> _serverCompleter;
    Completer<QLocalSocket*> _socketCompleter;
    Completer<bool> _shutdownCompleter;
    // Fires when the core process ends or is shut down, so that a start never waits for a
    // core that is gone.
    Completer<QString> _processEnded;
    // Those waiting for the core's connection: each resolved by the connection (true), its own
    // time-out or the service's end (false), so none is left waiting.
    std::vector<Completer<bool>> _connectionWaiters;
    // Set by `destroy`: no core will connect any more, and nobody waits for one.
    bool _closed = false;
    // The current core has connected; its end from now on is a loss to report.
    bool _connectedThisRun = false;
    // The current core's end was reported, or needs no report (it was shut down).
    bool _lossReported = true;
    // After the core closed its connection: how long its process may take to end, so that the
    // loss is reported with the process's own cause.
    QTimer _lossGrace;
    QPointer<QLocalSocket> _socket;
    QByteArray _buffer;
    // How far `_buffer` has been searched for the end of a line.
    qsizetype _scanned = 0;
    // The length of the last line decoded off the event loop.
    qsizetype _lastLargeLine = 0;
    bool _skippingLine = false;
    // A request waiting for its reply, and the connection it was written to (none while it
    // waits in the outbox for the core to connect).
    struct PendingCall
    {
        Completer<std::optional<ActionResult>> reply;
        QPointer<QLocalSocket> sentOn;
    };
    // Gives every waiting request its no-reply default at once and logs why; with `socket`,
    // only those written to that connection (others wait for the next one).
    void failPendingCalls(const QString& reason, QLocalSocket* socket = nullptr);
    // A reply line too long to read: the request it answers, found by the id (or else the
    // method) in what was seen of the line, fails at once.
    void failDroppedReply(const QByteArray& head, const QByteArray& tail);

    std::map<QString, PendingCall> _pendingCalls;
    QList<std::pair<QString, QByteArray>> _outbox; // id and line
    QByteArray _skippedHead;
    qsizetype _maxLineLength = 64 * 1024 * 1024;
    // Why the server could not be bound; empty once it listens.
    QString _bindError;
};

inline CoreService& coreService()
{
    return CoreService::instance();
}

} // namespace karvo
