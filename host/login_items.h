#pragma once

#include <memory>

#include <QString>

namespace karvo::host {

// The system's list of programs started at login. Failures are reported as false, never
// thrown: the caller answers the channel the same either way.
class LoginItems
{
public:
    virtual ~LoginItems() = default;
    virtual bool isEnabled() const = 0;
    virtual bool setEnabled(bool enabled) = 0;
    // Removes what a write of our entry cut short left beside it (the folder is shared with
    // other programs: only ours go). At start, before anything writes the entry.
    virtual void removeUnfinishedWrites() const = 0;

    // The facility of the platform this runs on, for the given executable.
    static std::unique_ptr<LoginItems> forPlatform(const QString& executablePath);

    // The absolute path the process was started by: a bare name typed in a terminal or given by
    // a desktop entry is looked up in PATH, not taken as a file in the working directory. A link
    // (bin/karvo) stays a link, so the entry survives an upgrade that moves what it points at.
    static QString executableFromArgv0(const QString& argv0);
};

// A per-user launch agent (macOS): a property list naming the executable.
class LaunchAgentLoginItems final : public LoginItems
{
public:
    LaunchAgentLoginItems(QString agentsDir, QString executablePath);
    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;
    void removeUnfinishedWrites() const override;
    QString filePath() const;

    static constexpr auto label = "com.karvo.Karvo";

private:
    QString _dir;
    QString _executable;
};

// A desktop autostart entry (freedesktop systems).
class DesktopAutostartLoginItems final : public LoginItems
{
public:
    DesktopAutostartLoginItems(QString autostartDir, QString executablePath);
    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;
    void removeUnfinishedWrites() const override;
    QString filePath() const;

    // The executable as one quoted argument of an Exec line; none when it cannot be written.
    static std::optional<QString> quoteExecArgument(const QString& path);

private:
    QString _dir;
    QString _executable;
};

} // namespace karvo::host
