#include "pipeline/script_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPluginLoader>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include "common/error.h"
#include "common/json.h"
#include "common/print.h"
#include "pipeline/script_machine.h"
#include "platform/app_path.h"

namespace karvo {

namespace detail {

struct ScriptOutcome
{
    bool failed = false;
    bool hasValue = false;
    QString text; // the JSON text of the value, or the error
};

// One evaluation, shared by the script thread (which runs it) and the owning thread (whose
// watchdog may cut it short). Whoever settles first wins; settling retires the machine.
struct ScriptJob : ScriptReceiver
{
    QString program;
    ScriptMachineFactory* factory = nullptr;
    QMutex mutex;
    ScriptMachine* machine = nullptr; // owned by the script thread
    bool settled = false;
    QPromise<ScriptOutcome> promise;

    // Hands the machine over; false when the job was already settled (the machine is then
    // not taken and the caller deletes it).
    bool adopt(ScriptMachine* newMachine)
    {
        QMutexLocker lock(&mutex);
        if (settled)
            return false;
        machine = newMachine;
        return true;
    }

    void settle(ScriptOutcome outcome, bool interrupt = false)
    {
        QMutexLocker lock(&mutex);
        if (settled)
            return;
        settled = true;
        if (machine) {
            if (interrupt)
                machine->interrupt();
            machine->deleteLater();
            machine = nullptr;
        }
        promise.addResult(std::move(outcome));
        promise.finish();
    }

    void resolve(const QString& jsonText, bool hasValue) override
    {
        settle(ScriptOutcome { false, hasValue, jsonText });
    }

    void reject(const QString& error) override
    {
        settle(ScriptOutcome { true, false, QStringLiteral("ERROR: ") + error });
    }
};

} // namespace detail

namespace {

using detail::ScriptJob;
using detail::ScriptOutcome;

struct ModuleLoad
{
    ScriptMachineFactory* factory = nullptr;
    QString error;
};

// On the script thread: loading QtQml takes a while, and the window must not wait for it. A
// loaded plugin stays for the life of the process; a failed load is tried again at the next run.
ModuleLoad loadModule()
{
    static QMutex mutex;
    static QHash<QString, ScriptMachineFactory*> loaded;
    const QString path = QDir(appPath().libraryDirPath()).filePath(ScriptEngine::moduleFileName());
    QMutexLocker lock(&mutex);
    if (ScriptMachineFactory* factory = loaded.value(path))
        return { factory, {} };
    // The library stays loaded when the loader goes: the plugin is never unloaded.
    QPluginLoader loader(path);
    QObject* instance = loader.instance();
    auto* factory = qobject_cast<ScriptMachineFactory*>(instance);
    if (factory == nullptr) {
        const QString reason = instance != nullptr ? QStringLiteral("%1 is not the script engine").arg(path)
            : !QFileInfo::exists(path)             ? QStringLiteral("%1 is missing").arg(path)
                                                   : loader.errorString();
        loader.unload();
        commonPrint().log(QStringLiteral("the script engine is not available: %1").arg(reason), LogLevel::error);
        return { nullptr, QStringLiteral("ERROR: the script engine is not available: %1").arg(reason) };
    }
    loaded.insert(path, factory);
    return { factory, {} };
}

// On the script thread.
void runJob(const std::shared_ptr<ScriptJob>& job)
{
    ScriptMachine* machine = job->factory->createMachine();
    if (!job->adopt(machine)) {
        delete machine;
        return;
    }
    machine->run(job->program, job);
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

QString ScriptEngine::moduleFileName()
{
    return QStringLiteral("libKarvoScript.so");
}

QCoro::Task<std::optional<json::Json>> ScriptEngine::evaluate(QString program)
{
    if (!_worker) {
        _worker = new QObject;
        _worker->moveToThread(&_thread);
        _thread.start();
    }
    if (!_module) {
        // Before the time limit starts: on a busy machine the first load alone can take longer
        // than a short limit.
        auto load = std::make_shared<ModuleLoad>();
        auto loaded = std::make_shared<QPromise<void>>();
        loaded->start();
        QFuture<void> future = loaded->future();
        QMetaObject::invokeMethod(
            _worker,
            [load, loaded] {
                *load = loadModule();
                loaded->finish();
            },
            Qt::QueuedConnection);
        QPointer<ScriptEngine> self(this);
        co_await future;
        if (!self)
            throw KarvoError(QStringLiteral("ERROR: the script engine was shut down"));
        if (load->factory == nullptr)
            throw KarvoError(
                load->error.isEmpty() ? QStringLiteral("ERROR: the script engine was shut down") : load->error);
        _module = load->factory;
    }
    _jobs.removeIf([](const std::weak_ptr<ScriptJob>& weak) { return weak.expired(); });

    auto job = std::make_shared<ScriptJob>();
    job->program = std::move(program);
    job->factory = _module;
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
