#include "core/core_process.h"

#include <QTimer>

#if defined(Q_OS_LINUX)
#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>
#endif

#include "common/error.h"
#include "common/print.h"
#include "l10n/app_localizations.h"

namespace karvo {

namespace {
// How long a terminated core may take to end before it is killed.
constexpr int terminateGraceMs = 3000;
} // namespace

CoreProcess::CoreProcess(QString program, QObject* parent)
    : QObject(parent)
    , _program(std::move(program))
{ }

CoreProcess::~CoreProcess()
{
    // Cores still ending are killed outright and reaped here rather than left behind.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(1000);
    }
}

void CoreProcess::start(const QString& socketPath)
{
    kill();
    auto* process = new QProcess(this);
    process->setProgram(_program);
    process->setArguments({ socketPath });
    process->setStandardOutputFile(QProcess::nullDevice());
#if defined(Q_OS_LINUX)
    // In the child, before it runs the core: the core ends with the application, however the
    // application ends (a crash or kill -9 included). A parent already gone ends it at once.
    const pid_t parent = ::getpid();
    process->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
    });
#endif
    connect(process, &QProcess::readyReadStandardError, this, &CoreProcess::logStandardError);
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        if (process != _process)
            return;
        _process = nullptr;
        Q_EMIT ended(process->errorString());
    });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        if (process != _process)
            return;
        _process = nullptr;
        // The cause the user reads in the core's notices.
        Q_EMIT ended(status == QProcess::CrashExit ? l10n().coreCrashed() : l10n().coreExitedWithCode(exitCode));
    });
    _process = process;
    process->start();
    if (process->state() == QProcess::NotRunning) {
        // The start failed at once; errorOccurred has already let the process object go.
        throw KarvoError(l10n().coreCouldNotStart(process->errorString()));
    }
}

bool CoreProcess::isRunning() const
{
    return _process && _process->state() != QProcess::NotRunning;
}

qint64 CoreProcess::processId() const
{
    return _process ? _process->processId() : 0;
}

void CoreProcess::kill()
{
    if (!_process)
        return;
    QPointer<QProcess> process = _process;
    _process = nullptr;
    process->terminate();
    // The old process object lives on until its child has ended, so nothing blocks here.
    QTimer::singleShot(terminateGraceMs, process, [process] {
        if (process)
            process->kill();
    });
}

void CoreProcess::logStandardError()
{
    auto* process = qobject_cast<QProcess*>(sender());
    if (!process)
        return;
    const QString text = QString::fromUtf8(process->readAllStandardError());
    if (!text.isEmpty())
        commonPrint().log(text, LogLevel::warning);
}

} // namespace karvo

#include "moc_core_process.cpp"
