#pragma once

#include <map>
#include <optional>

#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QTimer>

#include "profile_reader.h"

namespace karvo::standin {

// A small core that speaks the line protocol: it reads the profiles and the scrambled
// "config.yaml", keeps groups and selections, measures latency as the time to open a TCP
// connection to a proxy's server, and pushes log, delay and loaded events while switched on.
//
// Faults for tests come from a JSON file named by KARVO_CORE_FAULTS, keyed by method name:
//   "delayMs"       reply that much later
//   "noReply"       never reply
//   "code", "data"  reply with this code and data instead (an error, a wrong type)
//   "oversizedBytes" reply with a text of that many characters as data
//   "before"        raw lines written before the reply (malformed lines, events)
//   "stderr"        text written to standard error
//   "drop"          close the connection and end normally
//   "stay"          with "drop": keep running without a connection until killed
//   "crash"         end abnormally
//   "after"         apply the fault only from the call after this many of the method
//   "times"         apply the fault to this many calls only (counted from "after")
// The key "start" applies when the core starts: "stderr" as above, "crash" to end abnormally
// before connecting, "crashOnConnect" to end abnormally as soon as it has connected, "delayMs"
// to connect that much later, "noConnect" to never connect and run on until killed. The key
// "connections" is a list of connection records the core reports as open until they are closed.
// The key "churn" makes a busy core, for benchmarks: {"connections": n, "replacedPerSecond": r,
// "logLinesPerSecond": l, "statusFile": path} holds n connections whose byte counters grow
// every second, the r oldest of which are closed and replaced by new ones each second, sends l
// log lines a second while the log is on, and writes how many connection reports it has sent
// to the status file once a second.
class StandInCore : public QObject
{
public:
    explicit StandInCore(QString socketPath, Json faults);

    void connectToApplication();

private:
    void readLines();
    void handleRequest(const Json& request);
    void answer(const std::string& method, const std::string& id, const Json& data);
    Json dispatch(const std::string& method, const Json& data, const std::string& id, bool& deferred);
    void writeReply(const std::string& method, const std::string& id, const Json& data, int code);
    void writeLine(const std::string& line);
    void emitEvent(const char* type, const Json& data);
    void log(const std::string& level, const std::string& payload);

    Json setupConfig(const Json& params);
    Json getConfig(const QString& path, int& code);
    void testDelay(const Json& request, const std::string& id);
    Json provider(const std::string& name) const;
    void startChurn(const Json& churn);
    void churnTick();
    Json churnConnection();

    static constexpr int connectTimeoutMs = 10'000;

    QString _socketPath;
    Json _faults;
    std::map<std::string, int> _calls;
    QLocalSocket _socket;
    QTimer _connectTimer;
    QByteArray _buffer;

    bool _isInit = false;
    QString _homeDir;
    bool _listening = false;
    bool _logging = false;
    Runtime _runtime;
    std::string _testUrl;
    Json _settings = Json::object();
    Json _connections = Json::array();
    // The churn mode's state.
    QTimer _churnTimer;
    QTimer _logTimer;
    int _replacedPerSecond = 0;
    int _logLinesPerTick = 0;
    quint64 _nextConnection = 0;
    quint64 _reportsSent = 0;
    QString _statusFile;
    // The churn mode's report of its connections, made once a second; empty when it must be made anew.
    std::string _report;
};

} // namespace karvo::standin
