#pragma once

#include <functional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "enum/enum.h"
#include "platform/command_runner.h"

namespace karvo {

// Process-level operations: administrator rights for the core, window exit and back, and the
// operating-system version.
class System
{
public:
    using WindowAction = std::function<QCoro::Task<>()>;

    explicit System(CommandRunner& runner);
    static System& instance();

    // The core executable's path; defaults to the application layout's core path.
    void setCorePathProvider(std::function<QString()> corePath);
    // The window manager's close (ends the application) and hide.
    void setWindowActions(WindowAction close, WindowAction hide);

    // Whether the core is already owned by root:admin with the set-user-id bit.
    QCoro::Task<bool> checkIsAdmin();
    // Asks for administrator rights and makes the core root-owned and set-user-id.
    QCoro::Task<AuthorizeCode> authorizeCore();
    QCoro::Task<> exit();
    QCoro::Task<> back();
    // The operating system's major version (14 for macOS 14); 0 when it cannot be read.
    QCoro::Task<int> version();

    // The administrator prompt's command line: the path travels as a script argument, never
    // as script text, so no character in it can change the command.
    static QStringList authorizeArguments(const QString& corePath);

private:
    CommandRunner& _runner;
    std::function<QString()> _corePath;
    WindowAction _close;
    WindowAction _hide;
};

inline System& system()
{
    return System::instance();
}

// A command runner without time-out, for the system tools (an administrator prompt waits for
// the user as long as it takes).
CommandRunner& systemCommandRunner();

} // namespace karvo
