#include "platform/command_runner.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <qcoro/qcoroprocess.h>

namespace karvo {

ProcessCommandRunner::ProcessCommandRunner(int timeoutMs)
    : _timeoutMs(timeoutMs)
{ }

QCoro::Task<CommandResult> ProcessCommandRunner::run(QString program, QStringList arguments)
{
    CommandResult result;
    // A tool missing from this system (the macOS tools on Linux, say) is a failure the caller
    // handles, not an exception.
    const bool missing = program.contains(u'/') ? !QFileInfo(program).isExecutable()
                                                : QStandardPaths::findExecutable(program).isEmpty();
    if (missing) {
        result.standardError = program + QStringLiteral(": not found");
        co_return result;
    }
    QProcess process;
    auto coProcess = qCoro(process);
    const bool started = co_await coProcess.start(program, arguments);
    if (!started) {
        result.standardError = process.errorString();
        co_return result;
    }
    result.started = true;
    const bool finished = co_await coProcess.waitForFinished(std::chrono::milliseconds(_timeoutMs));
    if (!finished) {
        process.kill();
        co_await coProcess.waitForFinished(std::chrono::milliseconds(1000));
        result.standardError = program + QStringLiteral(": timed out");
        co_return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.standardOutput = QString::fromUtf8(process.readAllStandardOutput());
    result.standardError = QString::fromUtf8(process.readAllStandardError());
    co_return result;
}

} // namespace karvo
