#include "login_items.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/file_ext.h"

namespace karvo::host {

namespace {

    bool writeAtomically(const QString& path, const QByteArray& content)
    {
        try {
            writeFileAtomically(path, content);
        } catch (const KarvoError&) {
            return false;
        }
        return true;
    }

    bool removeIfPresent(const QString& path)
    {
        return !QFile::exists(path) || QFile::remove(path);
    }

} // namespace

std::unique_ptr<LoginItems> LoginItems::forPlatform(const QString& executablePath)
{
#ifdef Q_OS_MACOS
    return std::make_unique<LaunchAgentLoginItems>(QDir::homePath() + QStringLiteral("/Library/LaunchAgents"), executablePath);
#else
    return std::make_unique<DesktopAutostartLoginItems>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart"), executablePath);
#endif
}

QString LoginItems::executableFromArgv0(const QString& argv0)
{
    if (!argv0.contains(u'/')) {
        const QString found = QStandardPaths::findExecutable(argv0);
        if (!found.isEmpty())
            return found;
    }
    return QFileInfo(argv0).absoluteFilePath();
}

LaunchAgentLoginItems::LaunchAgentLoginItems(QString agentsDir, QString executablePath)
    : _dir(std::move(agentsDir))
    , _executable(std::move(executablePath))
{
}

QString LaunchAgentLoginItems::filePath() const
{
    return _dir + u'/' + QLatin1StringView(label) + QStringLiteral(".plist");
}

void LaunchAgentLoginItems::removeUnfinishedWrites() const
{
    karvo::removeUnfinishedWrites(_dir, { QFileInfo(filePath()).fileName() });
}

bool LaunchAgentLoginItems::isEnabled() const
{
    return QFile::exists(filePath());
}

bool LaunchAgentLoginItems::setEnabled(bool enabled)
{
    if (!enabled)
        return removeIfPresent(filePath());
    // The path is data inside an XML text node, escaped as such; nothing interprets it.
    const QByteArray plist = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "  <key>Label</key>\n  <string>%1</string>\n"
        "  <key>ProgramArguments</key>\n  <array>\n    <string>%2</string>\n  </array>\n"
        "  <key>RunAtLoad</key>\n  <true/>\n"
        "</dict>\n</plist>\n")
                                 .arg(QLatin1StringView(label), _executable.toHtmlEscaped())
                                 .toUtf8();
    return writeAtomically(filePath(), plist);
}

DesktopAutostartLoginItems::DesktopAutostartLoginItems(QString autostartDir, QString executablePath)
    : _dir(std::move(autostartDir))
    , _executable(std::move(executablePath))
{
}

void DesktopAutostartLoginItems::removeUnfinishedWrites() const
{
    karvo::removeUnfinishedWrites(_dir, { QFileInfo(filePath()).fileName() });
}

QString DesktopAutostartLoginItems::filePath() const
{
    return _dir + QStringLiteral("/karvo.desktop");
}

bool DesktopAutostartLoginItems::isEnabled() const
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An entry switched off by the desktop's own settings counts as absent.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

std::optional<QString> DesktopAutostartLoginItems::quoteExecArgument(const QString& path)
{
    // A line break cannot be written into a desktop entry at all.
    if (path.contains(u'\n') || path.contains(u'\r'))
        return std::nullopt;
    QString quoted;
    quoted.reserve(path.size() + 8);
    for (const QChar c : path) {
        // Inside a quoted argument these four are escaped with a backslash; then the string
        // escaping of the file doubles every backslash. A percent sign is a field code.
        if (c == u'"' || c == u'`' || c == u'$')
            quoted += QStringLiteral("\\\\") + c;
        else if (c == u'\\')
            quoted += QStringLiteral("\\\\\\\\");
        else if (c == u'%')
            quoted += QStringLiteral("%%");
        else
            quoted += c;
    }
    return u'"' + quoted + u'"';
}

bool DesktopAutostartLoginItems::setEnabled(bool enabled)
{
    if (!enabled)
        return removeIfPresent(filePath());
    const std::optional<QString> exec = quoteExecArgument(_executable);
    if (!exec)
        return false;
    const QByteArray entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Karvo\nExec=%1\nIcon=karvo\nTerminal=false\n")
                                 .arg(*exec)
                                 .toUtf8();
    return writeAtomically(filePath(), entry);
}

} // namespace karvo::host
