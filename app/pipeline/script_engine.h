#pragma once

// Runs the user's override scripts. A script is the user's own code and may loop, throw or
// never settle its promise, so it runs on a thread of its own with a time limit: the window
// keeps working while it runs, and a script that overruns is interrupted and fails.
// The JavaScript engine itself is a plugin (pipeline/script_machine.h), loaded on that thread
// when the first script runs, so a start never loads QtQml.

#include <chrono>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

#include <qcoro/qcorotask.h>

#include "common/json_fwd.h"

namespace karvo {

namespace detail {
struct ScriptJob;
}
class ScriptMachineFactory;

class ScriptEngine : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultTimeLimit { std::chrono::seconds(10) };

    explicit ScriptEngine(QObject* parent = nullptr);
    // Interrupts whatever still runs and ends the script thread.
    ~ScriptEngine() override;

    // The plugin's file name, in the folder of the application's library (AppPath::libraryDirPath).
    static QString moduleFileName();

    std::chrono::milliseconds timeLimit() const { return _timeLimit; }
    void setTimeLimit(std::chrono::milliseconds limit) { _timeLimit = limit; }

    // Evaluates `program` in a fresh engine and answers the value it ends with as JSON (a
    // promise is waited for); none when that value has no JSON form (undefined, a function).
    // A program that throws, rejects or overruns the time limit fails with a KarvoError whose
    // text begins with "ERROR:"; so does every run while the engine's plugin cannot be loaded.
    QCoro::Task<std::optional<json::Json>> evaluate(QString program);

private:
    QThread _thread;
    QObject* _worker = nullptr; // lives on _thread
    ScriptMachineFactory* _module = nullptr; // loaded on the first run, never unloaded
    std::chrono::milliseconds _timeLimit = defaultTimeLimit;
    QList<std::weak_ptr<detail::ScriptJob>> _jobs;
};

} // namespace karvo
