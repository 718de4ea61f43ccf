#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace karvo {

struct CommandResult
{
    bool started = false; // false when the program is missing or could not be run
    int exitCode = -1;
    QString standardOutput;
    QString standardError;

    bool ok() const { return started && exitCode == 0; }
    bool operator==(const CommandResult&) const = default;
};

// Runs external programs. Always a program and an argument list: outside text passed as an
// argument can never become a command of its own, because no shell reads it.
class CommandRunner
{
public:
    virtual ~CommandRunner() = default;
    virtual QCoro::Task<CommandResult> run(QString program, QStringList arguments) = 0;
};

class ProcessCommandRunner final : public CommandRunner
{
public:
    // A program that runs longer than `timeoutMs` is killed and reported as failed.
    explicit ProcessCommandRunner(int timeoutMs = 30'000);
    QCoro::Task<CommandResult> run(QString program, QStringList arguments) override;

private:
    int _timeoutMs;
};

} // namespace karvo
