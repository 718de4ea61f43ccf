#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "common/json_fwd.h"
#include "core/core_records.h"
#include "enum/enum.h"
#include "models/clash_config.h"
#include "models/common.h"

namespace karvo {

// The protocol's records (core/core_messages.h) are named here only: that header brings the
// JSON library, which most users of the core never touch.
struct ActionResult;
struct ProxiesData;

using json::Json;

// How long the application waits on the core.
struct CoreTimeouts
{
    // For the core's connection, before a command is sent.
    std::chrono::milliseconds connect { std::chrono::seconds(10) };
    // For a started core to connect: one that has not connected by then is ended, and its
    // start fails.
    std::chrono::milliseconds start { std::chrono::seconds(30) };
    // For a reply, unless a command says otherwise.
    std::chrono::milliseconds reply { std::chrono::seconds(180) };
    // For the reply to a latency test.
    std::chrono::milliseconds delayTest { std::chrono::seconds(6) };
    // For the replies to "getIsInit" and "initClash": a core with a large profile or many rule
    // providers takes a while to initialise.
    std::chrono::milliseconds init { std::chrono::seconds(180) };
};

// The typed commands of the core, each built on `invoke`. A command that gets no reply (no
// connection in time, no reply in time, or a shutdown) gives its default; so does a reply of
// the wrong kind, which is logged. The commands that report how a configuration went give an
// error text instead of the empty "success" text when the core did not answer.
class CoreHandlerInterface : public QObject
{
    Q_OBJECT

public:
    explicit CoreHandlerInterface(QObject* parent = nullptr);

    // ---- connection and process, supplied by the socket service ----

    // Whether the core's connection is established.
    virtual bool isCompleted() const = 0;
    // The empty text once the server is bound and the core has connected.
    virtual QCoro::Task<QString> preload() = 0;
    virtual QCoro::Task<> start() = 0;
    virtual QCoro::Task<bool> shutdown(bool isUser) = 0;
    virtual QCoro::Task<bool> destroy() = 0;
    // True once connected, false when `timeout` passed first.
    virtual QCoro::Task<bool> waitForConnection(std::chrono::milliseconds timeout) = 0;
    // Sends one request; the reply, or none when none came within `timeout` (the default
    // reply time-out when none is given).
    virtual QCoro::Task<std::optional<ActionResult>> invoke(
        ActionMethod method, Json data, std::optional<std::chrono::milliseconds> timeout = std::nullopt)
        = 0;

    const CoreTimeouts& timeouts() const { return _timeouts; }
    void setTimeouts(const CoreTimeouts& timeouts) { _timeouts = timeouts; }

    // ---- commands ----

    QCoro::Task<bool> init(InitParams params);
    QCoro::Task<bool> isInit();
    QCoro::Task<QString> validateConfig(QString path);
    QCoro::Task<Result<Json>> getConfig(QString path);
    QCoro::Task<QString> setupConfig(SetupParams params);
    QCoro::Task<QString> updateConfig(UpdateParams params);
    QCoro::Task<ProxiesData> getProxies();
    QCoro::Task<QString> changeProxy(ChangeProxyParams params);
    QCoro::Task<QString> getTraffic(bool onlyProxy);
    QCoro::Task<QString> getTotalTraffic(bool onlyProxy);
    void resetTraffic();
    QCoro::Task<QString> asyncTestDelay(QString url, QString proxyName);
    // The report's JSON text as the core sent it (UTF-8), with room after it for a streaming
    // reader: it is megabytes when the core is busy.
    QCoro::Task<std::string> getConnections();
    QCoro::Task<bool> closeConnections();
    QCoro::Task<bool> resetConnections();
    QCoro::Task<bool> closeConnection(QString id);
    QCoro::Task<QString> getExternalProviders();
    QCoro::Task<QString> getExternalProvider(QString name);
    QCoro::Task<QString> updateGeoData(UpdateGeoDataParams params);
    // The log stream is a state of the connection: asked for while no core is connected, it
    // is sent once one connects, and every later connection (a restarted core) gets it too.
    void startLog();
    void stopLog();
    QCoro::Task<bool> startListener();
    QCoro::Task<bool> stopListener();
    QCoro::Task<bool> crash();
    QCoro::Task<QString> deleteFile(QString path);

protected:
    // Called by the connection's owner each time a core has connected.
    void connectionEstablished();
    // Waits for the connection (at most the connect time-out), then sends the command.
    QCoro::Task<std::optional<ActionResult>> _invoke(
        ActionMethod method, Json data, std::optional<std::chrono::milliseconds> timeout = std::nullopt);

private:
    QCoro::Task<bool> boolCommand(
        ActionMethod method, Json data, std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    QCoro::Task<QString> textCommand(
        ActionMethod method, Json data, std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    QCoro::Task<QString> outcomeCommand(ActionMethod method, Json data);
    void fireAndForget(ActionMethod method);

    CoreTimeouts _timeouts;
    bool _logWanted = false;
};

} // namespace karvo
