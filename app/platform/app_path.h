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
    // A fresh name on every call, in a folder of the home directory that start-up empties
    // (removeLeftoverFiles): what is written there for a moment may hold credentials, and a
    // run cut short must not leave it lying about.
    QString tempFilePath() const;
    QString tempDirPath() const;
    QString downloadDirPath() const;

    QString executableDirPath() const;
    QString executableExtension() const;
    QString corePath() const;
    // The folder of the library this code is linked into (the program's, when it is linked into
    // the program): the plugins loaded at run time are built and installed beside it.
    QString libraryDirPath() const;

    // Tests point the home directory somewhere private; an empty value restores the default.
    void setHomeDirOverride(const QString& path);
    // Test programs, which link the core themselves, load the plugins from the build's library
    // folder. Set before any thread uses it.
    void setLibraryDirOverride(const QString& path);

private:
    AppPath() = default;

    std::optional<QString> _homeDirOverride;
    std::optional<QString> _libraryDirOverride;
};

inline AppPath& appPath()
{
    return AppPath::instance();
}

// The folder of the core's socket: only this user may enter it. It is "karvo" in the user's
// runtime directory when there is one of ours, else a fresh private folder in the temporary
// directory (so that no other user can take or block the socket's name). Empty when neither
// can be made.
QString unixSocketDir();
// "KarvoCoreSocket_<0..9999>.sock" in that folder, drawn once per process.
QString unixSocketPath();
// Another name of the same form beside `path`, for a second try when `path` is taken.
QString nextUnixSocketPath(const QString& path);
// Removes the socket folder when it was made fresh for this process and is empty again.
void releaseUnixSocketDir();

// Removes what runs cut short left in our folders: the new files of writes never finished
// beside the settings, profiles and scripts, and the files of the temporary folder (with those
// that older releases left in the system's temporary directory). Run once the instance lock is
// held and before anything writes. Gives how many went.
int removeLeftoverFiles();

// The subscription URL moved onto the service host that discovery selected; the input
// unchanged when nothing is selected or the URL cannot be parsed. Never throws.
QString replaceSubscribeUrlDomain(const QString& url);

} // namespace karvo
