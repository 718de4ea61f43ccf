#pragma once

#include <optional>

#include <QString>

namespace karvo {

// The file layout under the application's home directory, plus the few fixed places
// outside it. Nothing here creates directories: whoever writes a file creates its folder.
// A directory the platform cannot name is a KarvoError from the getters that need it.
class AppPath
{
public:
    static AppPath& instance();

    QString homeDirPath() const;
    QString databasePath() const;
    QString configFilePath() const;
    QString profilesPath() const;
    QString getProfilePath(qint64 id) const;
    QString getProvidersRootPath() const;
    QString getProvidersDirPath(qint64 id) const;
    QString scriptsDirPath() const;
    QString getScriptPath(qint64 id) const;
    QString sharedPreferencesPath() const;
    QString lockFilePath() const;
    // A fresh name on every call.
    QString tempFilePath() const;
    QString downloadDirPath() const;

    QString executableDirPath() const;
    QString executableExtension() const;
    QString corePath() const;

    // Tests point the home directory somewhere private; an empty value restores the default.
    void setHomeDirOverride(const QString& path);

private:
    AppPath() = default;

    std::optional<QString> _homeDirOverride;
};

inline AppPath& appPath()
{
    return AppPath::instance();
}

// "/tmp/KarvoCoreSocket_<0..9999>.sock", drawn once per process.
QString unixSocketPath();

// The subscription URL moved onto the service host that discovery selected; the input
// unchanged when nothing is selected or the URL cannot be parsed. Never throws.
QString replaceSubscribeUrlDomain(const QString& url);

} // namespace karvo
