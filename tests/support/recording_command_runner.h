#pragma once

#include <QList>
#include <QMap>

#include "platform/command_runner.h"

namespace karvo::test {

// Records every command line and answers from a script keyed by the program name (the
// first matching prefix of "program arg1 arg2 ..."); unscripted commands succeed empty.
class RecordingCommandRunner final : public CommandRunner
{
public:
    struct Call
    {
        QString program;
        QStringList arguments;
        QString line() const { return (QStringList { program } + arguments).join(u' '); }
    };

    QCoro::Task<CommandResult> run(QString program, QStringList arguments) override;

    void answer(const QString& linePrefix, CommandResult result) { _answers.append({ linePrefix, std::move(result) }); }
    QStringList lines() const;

    QList<Call> calls;

private:
    QList<std::pair<QString, CommandResult>> _answers;
};

} // namespace karvo::test
