#include "platform/app_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include "common/error.h"
#include "common/file_ext.h"
#include "common/print.h"
#include "platform/service_host.h"
#include "platform/utils.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

QString join(const QString& dir, const QString& name)
{
    return dir + u'/' + name;
}

QString standardDir(QStandardPaths::StandardLocation location, const QString& what)
{
    const QString dir = QStandardPaths::writableLocation(location);
    if (dir.isEmpty())
        throw KarvoError(u"The platform gives no %1 directory"_s.arg(what));
    return dir;
}

// QUrl's message quotes the whole input; only the problem goes to the log, since the input
// may carry a subscription token.
QString parseProblem(const QUrl& url)
{
    const QString text = url.errorString();
    const qsizetype source = text.indexOf(u"; source was"_s);
    return source == -1 ? text : text.left(source);
}

} // namespace

AppPath& AppPath::instance()
{
    static AppPath path;
    return path;
}

void AppPath::setHomeDirOverride(const QString& path)
{
    _homeDirOverride = path.isEmpty() ? std::nullopt : std::optional<QString>(QDir::cleanPath(path));
}

QString AppPath::homeDirPath() const
{
    if (_homeDirOverride)
        return *_homeDirOverride;
    return standardDir(QStandardPaths::AppDataLocation, u"application data"_s);
}

QString AppPath::databasePath() const
{
    return join(homeDirPath(), u"database.sqlite"_s);
}

QString AppPath::configFilePath() const
{
    return join(homeDirPath(), u"config.yaml"_s);
}

QString AppPath::profilesPath() const
{
    return join(homeDirPath(), u"profiles"_s);
}

// Ids are integers, so a name built from one can never leave its folder.
QString AppPath::getProfilePath(qint64 id) const
{
    return join(profilesPath(), QString::number(id) + u".yaml"_s);
}

QString AppPath::getProvidersRootPath() const
{
    return join(profilesPath(), u"providers"_s);
}

QString AppPath::getProvidersDirPath(qint64 id) const
{
    return join(getProvidersRootPath(), QString::number(id));
}

QString AppPath::scriptsDirPath() const
{
    return join(homeDirPath(), u"scripts"_s);
}

QString AppPath::getScriptPath(qint64 id) const
{
    return join(scriptsDirPath(), QString::number(id) + u".js"_s);
}

QString AppPath::sharedPreferencesPath() const
{
    return join(homeDirPath(), u"shared_preferences.json"_s);
}

QString AppPath::lockFilePath() const
{
    return join(homeDirPath(), u"KarvoCore.lock"_s);
}

QString AppPath::tempFilePath() const
{
    return join(tempDirPath(), u"temp"_s + karvo::id());
}

QString AppPath::tempDirPath() const
{
    return join(homeDirPath(), u"temporary"_s);
}

QString AppPath::downloadDirPath() const
{
    return standardDir(QStandardPaths::DownloadLocation, u"downloads"_s);
}

QString AppPath::executableDirPath() const
{
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    const QString resolved = executable.canonicalFilePath();
    return QFileInfo(resolved.isEmpty() ? executable.absoluteFilePath() : resolved).absolutePath();
}

QString AppPath::libraryDirPath() const
{
    if (_libraryDirOverride)
        return *_libraryDirOverride;
    Dl_info info {};
    if (::dladdr(reinterpret_cast<const void*>(&join), &info) == 0 || info.dli_fname == nullptr)
        return executableDirPath();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

void AppPath::setLibraryDirOverride(const QString& path)
{
    _libraryDirOverride = path.isEmpty() ? std::nullopt : std::optional<QString>(QDir::cleanPath(path));
}

QString AppPath::executableExtension() const
{
#ifdef Q_OS_WIN
    return u".exe"_s;
#else
    return QString();
#endif
}

QString AppPath::corePath() const
{
    return join(executableDirPath(), u"KarvoCore"_s + executableExtension());
}

namespace {

// A folder owned by this user that nobody else may enter: made when missing, tightened when
// it is ours but open to others, refused when it belongs to someone else or is no folder.
bool ensurePrivateDir(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info
    {
    };
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 0077) == 0 || ::chmod(path.constData(), 0700) == 0;
}

struct SocketDir
{
    QString path;
    bool fresh = false;
};

bool socketDirMade = false;

const SocketDir& socketDir()
{
    static const SocketDir dir = [] {
        socketDirMade = true;
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && ensurePrivateDir(runtime + "/karvo"))
            return SocketDir { QString::fromLocal8Bit(runtime) + u"/karvo"_s, false };
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/karvo-XXXXXX";
        if (::mkdtemp(pattern.data()))
            return SocketDir { QFile::decodeName(pattern), true };
        commonPrint().log(u"no private folder for the core's socket"_s, LogLevel::error);
        return SocketDir {};
    }();
    return dir;
}

QString socketName()
{
    return u"KarvoCoreSocket_"_s + QString::number(QRandomGenerator::global()->bounded(10000)) + u".sock"_s;
}

} // namespace

QString unixSocketDir()
{
    return socketDir().path;
}

QString unixSocketPath()
{
    static const QString path = join(unixSocketDir(), socketName());
    return path;
}

QString nextUnixSocketPath(const QString& path)
{
    return join(QFileInfo(path).path(), socketName());
}

void releaseUnixSocketDir()
{
    if (socketDirMade && socketDir().fresh)
        ::rmdir(QFile::encodeName(socketDir().path).constData());
}

int removeLeftoverFiles()
{
    const AppPath& paths = appPath();
    int removed = 0;
    for (const QString& folder : { paths.homeDirPath(), paths.profilesPath(), paths.scriptsDirPath() })
        removed += removeUnfinishedWrites(folder);
    // "temp" with a `karvo::id` (microseconds and eight letters), and what its write left.
    static const QRegularExpression temporary(u"temp[0-9]{13,20}[a-z]{8}(\\.tmp-[0-9a-z]{1,13})?"_s);
    removed += removePrivateFiles(paths.tempDirPath(), temporary);
    const QString systemTemporary = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (!systemTemporary.isEmpty())
        removed += removePrivateFiles(systemTemporary, temporary);
    if (removed > 0)
        commonPrint().log(u"removed %1 files left by a run cut short"_s.arg(removed));
    return removed;
}

namespace {

// The query as a key-value map: a repeated key keeps its last value at its first position.
QString collapsedQuery(const QUrl& url)
{
    QList<std::pair<QString, QString>> items;
    for (const auto& pair : QUrlQuery(url).queryItems(QUrl::FullyEncoded)) {
        // (Not a structured binding: clang 14, which builds the fuzzers, cannot capture one.)
        const QString& key = pair.first;
        const auto existing
            = std::find_if(items.begin(), items.end(), [&key](const auto& item) { return item.first == key; });
        if (existing != items.end())
            existing->second = pair.second;
        else
            items.append(pair);
    }
    QStringList parts;
    for (const auto& [key, value] : items)
        parts << key + u'=' + value;
    return parts.join(u'&');
}

} // namespace

QString replaceSubscribeUrlDomain(const QString& url)
{
    if (url.isEmpty())
        return url;
    const std::optional<QString> baseUrl = selectedServiceBaseUrl();
    if (!baseUrl || baseUrl->isEmpty())
        return url;

    const QUrl uri(url, QUrl::StrictMode);
    const QUrl base(*baseUrl, QUrl::StrictMode);
    if (!uri.isValid() || !base.isValid()) {
        const QString problem = parseProblem(!uri.isValid() ? uri : base);
        commonPrint().log(u"URL解析失败: "_s + problem);
        return url;
    }
    if (base.host().isEmpty())
        return url;

    QUrl replaced;
    replaced.setScheme(base.scheme().isEmpty() ? uri.scheme() : base.scheme());
    replaced.setHost(base.host());
    if (base.port() != -1)
        replaced.setPort(base.port());
    replaced.setPath(uri.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    if (uri.hasQuery() && !QUrlQuery(uri).isEmpty())
        replaced.setQuery(collapsedQuery(uri), QUrl::TolerantMode);
    if (!uri.fragment().isEmpty())
        replaced.setFragment(uri.fragment(QUrl::FullyEncoded), QUrl::TolerantMode);
    if (!replaced.isValid()) {
        commonPrint().log(u"URL解析失败: "_s + parseProblem(replaced));
        return url;
    }

    const QString text = replaced.toString(QUrl::FullyEncoded);
    if (text == url)
        return url;
    commonPrint().log(u"订阅URL已替换: "_s + uri.host() + u" -> "_s + replaced.host());
    return text;
}

} // namespace karvo
