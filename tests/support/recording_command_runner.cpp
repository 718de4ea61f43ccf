#include "recording_command_runner.h"

namespace karvo::test {

QCoro::Task<CommandResult> RecordingCommandRunner::run(QString program, QStringList arguments)
{
    calls.append({ program, arguments });
    const QString line = calls.last().line();
    for (const auto& [prefix, result] : _answers) {
        if (line.startsWith(prefix))
            co_return result;
    }
    co_return CommandResult { true, 0, {}, {} };
}

QStringList RecordingCommandRunner::lines() const
{
    QStringList out;
    for (const Call& call : calls)
        out << call.line();
    return out;
}

} // namespace karvo::test
