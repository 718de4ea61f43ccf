#include "platform/system.h"

#include <QOperatingSystemVersion>
#include <QRegularExpression>
#include <QSysInfo>

#include "platform/app_path.h"

using namespace Qt::StringLiterals;

namespace karvo {

CommandRunner& systemCommandRunner()
{
    static ProcessCommandRunner runner(-1);
    return runner;
}

System::System(CommandRunner& runner)
    : _runner(runner)
    , _corePath([] { return appPath().corePath(); })
{ }

System& System::instance()
{
    static System instance(systemCommandRunner());
    return instance;
}

void System::setCorePathProvider(std::function<QString()> corePath)
{
    _corePath = std::move(corePath);
}

void System::setWindowActions(WindowAction close, WindowAction hide)
{
    _close = std::move(close);
    _hide = std::move(hide);
}

QCoro::Task<bool> System::checkIsAdmin()
{
    QStringList arguments { u"-f"_s, u"%Su:%Sg %Sp"_s, _corePath() };
    const CommandResult result = co_await _runner.run(u"stat"_s, arguments);
    if (!result.ok())
        co_return false;
    const QString output = result.standardOutput;
    co_return output.startsWith(u"root:admin"_s) && output.contains(u"rws"_s);
}

QStringList System::authorizeArguments(const QString& corePath)
{
    return {
        u"-e"_s,
        u"on run argv"_s,
        u"-e"_s,
        u"set corePath to item 1 of argv"_s,
        u"-e"_s,
        u"do shell script \"chown root:admin \" & quoted form of corePath & \"; chmod +sx \" & quoted form of corePath with administrator privileges"_s,
        u"-e"_s,
        u"end run"_s,
        corePath,
    };
}

QCoro::Task<AuthorizeCode> System::authorizeCore()
{
    const bool isAdmin = co_await checkIsAdmin();
    if (isAdmin)
        co_return AuthorizeCode::none;
    const CommandResult result = co_await _runner.run(u"osascript"_s, authorizeArguments(_corePath()));
    co_return result.ok() ? AuthorizeCode::success : AuthorizeCode::error;
}

QCoro::Task<> System::exit()
{
    if (_close)
        co_await _close();
}

QCoro::Task<> System::back()
{
    if (_hide)
        co_await _hide();
}

QCoro::Task<int> System::version()
{
#ifdef Q_OS_MACOS
    co_return QOperatingSystemVersion::current().majorVersion();
#else
    static const QRegularExpression leadingNumber(u"^\\d+"_s);
    const auto match = leadingNumber.match(QSysInfo::productVersion());
    co_return match.hasMatch() ? match.captured().toInt() : 0;
#endif
}

} // namespace karvo
