#include "pipeline/script_engine.h"

#include <QFuture>
#include <QJSEngine>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include "common/error.h"
#include "common/json.h"

namespace karvo {

namespace detail {

struct ScriptOutcome
{
    bool failed = false;
    bool hasValue = false;
    QString text; // the JSON text of the value, or the error
};

// One evaluation, shared by the script thread (which runs it) and the owning thread (whose
// watchdog may cut it short). Whoever settles first wins; settling retires the engine.
struct ScriptJob
{
    QString program;
    QMutex mutex;
    QJSEngine* engine = nullptr; // owned by the script thread
    bool settled = false;
    QPromise<ScriptOutcome> promise;

    // Hands the engine over; false when the job was already settled (the engine is then
    // not taken and the caller deletes it).
    bool adopt(QJSEngine* newEngine)
    {
        QMutexLocker lock(&mutex);
        if (settled)
            return false;
        engine = newEngine;
        return true;
    }

    bool isSettled()
    {
        QMutexLocker lock(&mutex);
        return settled;
    }

    void settle(ScriptOutcome outcome, bool interrupt = false)
    {
        QMutexLocker lock(&mutex);
        if (settled)
            return;
        settled = true;
        if (engine) {
            if (interrupt)
                engine->setInterrupted(true);
            // Runs on the script thread once control is back in its event loop, so an
            // evaluation still unwinding there keeps a live engine.
            engine->deleteLater();
            engine = nullptr;
        }
        promise.addResult(std::move(outcome));
        promise.finish();
    }
};

ScriptSink::ScriptSink(std::shared_ptr<ScriptJob> job, QObject* parent)
    : QObject(parent)
    , _job(std::move(job))
{ }

void ScriptSink::resolve(const QString& jsonText, bool hasValue)
{
    _job->settle(ScriptOutcome { false, hasValue, jsonText });
}

void ScriptSink::reject(const QString& error)
{
    _job->settle(ScriptOutcome { true, false, QStringLiteral("ERROR: ") + error });
}

} // namespace detail

namespace {

using detail::ScriptJob;
using detail::ScriptOutcome;

// Built before the user's program runs, so it holds the original JSON.stringify and
// Promise whatever the program does to the globals. A plain value passes through
// Promise.resolve unchanged; a promise is waited for.
const char* const settleSource = "(function (stringify, P) {"
                                 "  return function (value, sink) {"
                                 "    P.resolve(value).then(function (result) {"
                                 "      var text;"
                                 "      try { text = stringify(result); } catch (e) { sink.reject(String(e)); return; }"
                                 "      if (text === undefined) sink.resolve('', false); else sink.resolve(text, true);"
                                 "    }, function (error) { sink.reject(String(error)); });"
                                 "  };"
                                 "})(JSON.stringify, Promise)";

// On the script thread.
void runJob(const std::shared_ptr<ScriptJob>& job)
{
    auto* engine = new QJSEngine;
    if (!job->adopt(engine)) {
        delete engine;
        return;
    }
    QJSValue settle = engine->evaluate(QString::fromLatin1(settleSource));
    QStringList stackTrace;
    QJSValue result = engine->evaluate(job->program, QString(), 1, &stackTrace);
    if (job->isSettled())
        return; // interrupted by the watchdog, which has answered already
    if (result.isError() || !stackTrace.isEmpty()) {
        job->settle(ScriptOutcome { true, false, QStringLiteral("ERROR: ") + result.toString() });
        return;
    }
    auto* sink = new detail::ScriptSink(job, engine);
    QJSValue call = settle.call({ result, engine->newQObject(sink) });
    if (call.isError())
        job->settle(ScriptOutcome { true, false, QStringLiteral("ERROR: ") + call.toString() });
}

} // namespace

ScriptEngine::ScriptEngine(QObject* parent)
    : QObject(parent)
{
    _thread.setObjectName(QStringLiteral("karvo-script"));
}

ScriptEngine::~ScriptEngine()
{
    for (const auto& weak : _jobs)
        if (auto job = weak.lock())
            job->settle(ScriptOutcome { true, false, QStringLiteral("ERROR: the script engine was shut down") }, true);
    _thread.quit();
    _thread.wait();
    delete _worker;
}

QCoro::Task<std::optional<json::Json>> ScriptEngine::evaluate(QString program)
{
    if (!_worker) {
        _worker = new QObject;
        _worker->moveToThread(&_thread);
        _thread.start();
    }
    _jobs.removeIf([](const std::weak_ptr<ScriptJob>& weak) { return weak.expired(); });

    auto job = std::make_shared<ScriptJob>();
    job->program = std::move(program);
    job->promise.start();
    QFuture<ScriptOutcome> future = job->promise.future();
    _jobs.append(job);

    const qint64 limitMs = _timeLimit.count();
    QPointer<QTimer> watchdog = new QTimer(this);
    watchdog->setSingleShot(true);
    connect(watchdog, &QTimer::timeout, this, [job, limitMs] {
        const QString text = QStringLiteral("ERROR: the script did not finish within %1 ms").arg(limitMs);
        job->settle(ScriptOutcome { true, false, text }, true);
    });
    watchdog->start(int(limitMs));
    QMetaObject::invokeMethod(
        _worker, [job] { runJob(job); }, Qt::QueuedConnection);

    const ScriptOutcome outcome = co_await future;
    if (watchdog) // gone with the engine when that was destroyed meanwhile
        watchdog->deleteLater();
    if (outcome.failed)
        throw KarvoError(outcome.text);
    if (!outcome.hasValue)
        co_return std::nullopt;
    co_return json::parse(outcome.text);
}

} // namespace karvo

#include "moc_script_engine.cpp"
