#pragma once

// Runs the user's override scripts. A script is the user's own code and may loop, throw or
// never settle its promise, so it runs on a thread of its own with a time limit: the window
// keeps working while it runs, and a script that overruns is interrupted and fails.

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

// What a script sees of the application: where its final value or its failure goes.
class ScriptSink : public QObject
{
    Q_OBJECT

public:
    ScriptSink(std::shared_ptr<ScriptJob> job, QObject* parent);

    Q_INVOKABLE void resolve(const QString& jsonText, bool hasValue);
    Q_INVOKABLE void reject(const QString& error);

private:
    std::shared_ptr<ScriptJob> _job;
};
} // namespace detail

class ScriptEngine : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultTimeLimit { std::chrono::seconds(10) };

    explicit ScriptEngine(QObject* parent = nullptr);
    // Interrupts whatever still runs and ends the script thread.
    ~ScriptEngine() override;

    std::chrono::milliseconds timeLimit() const { return _timeLimit; }
    void setTimeLimit(std::chrono::milliseconds limit) { _timeLimit = limit; }

    // Evaluates `program` in a fresh engine and answers the value it ends with as JSON (a
    // promise is waited for); none when that value has no JSON form (undefined, a function).
    // A program that throws, rejects or overruns the time limit fails with a KarvoError whose
    // text begins with "ERROR:".
    QCoro::Task<std::optional<json::Json>> evaluate(QString program);

private:
    QThread _thread;
    QObject* _worker = nullptr; // lives on _thread
    std::chrono::milliseconds _timeLimit = defaultTimeLimit;
    QList<std::weak_ptr<detail::ScriptJob>> _jobs;
};

} // namespace karvo
