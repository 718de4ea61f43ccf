#include "proxy/linux_proxy.h"

#include <algorithm>
#include <cerrno>

#include <QFile>
#include <QFileInfo>

#include "common/damaged_file.h"
#include "common/file_ext.h"
#include "common/json.h"
#include "common/print.h"
#include "common/task.h"

using namespace Qt::StringLiterals;

namespace karvo::plugins {

namespace {

const QString gnome = u"gnome"_s;
const QString kde = u"kde"_s;
const QString kdeFile = u"kioslaverc"_s;
const QString kdeGroup = u"Proxy Settings"_s;
const QString localAddress = u"127.0.0.1"_s;

QList<LinuxProxy::Setting> keysOf(const QList<LinuxProxy::Setting>& settings)
{
    QList<LinuxProxy::Setting> keys;
    for (const LinuxProxy::Setting& setting : settings)
        keys.append({ setting.group, setting.key, std::nullopt });
    return keys;
}

} // namespace

LinuxProxy::LinuxProxy(CommandRunner& runner, std::function<QString()> snapshotPath)
    : _runner(runner)
    , _snapshotPath(std::move(snapshotPath))
{ }

QString LinuxProxy::variantString(const QString& text)
{
    QString escaped = text;
    escaped.replace(u"\\"_s, u"\\\\"_s).replace(u"'"_s, u"\\'"_s);
    return u'\'' + escaped + u'\'';
}

QString LinuxProxy::variantStringArray(const QStringList& items)
{
    // An empty array needs its type spelled out for the parser.
    if (items.isEmpty())
        return u"@as []"_s;
    QStringList quoted;
    for (const QString& item : items)
        quoted.append(variantString(item));
    return u'[' + quoted.join(u", "_s) + u']';
}

QList<LinuxProxy::Setting> LinuxProxy::gnomeSettings(int port, const QStringList& bypassDomain)
{
    const QString host = variantString(localAddress);
    const QString portText = QString::number(port);
    // The mode goes last, so the desktop switches over once everything is in place.
    return {
        { u"org.gnome.system.proxy.http"_s, u"host"_s, host },
        { u"org.gnome.system.proxy.http"_s, u"port"_s, portText },
        { u"org.gnome.system.proxy.https"_s, u"host"_s, host },
        { u"org.gnome.system.proxy.https"_s, u"port"_s, portText },
        { u"org.gnome.system.proxy.socks"_s, u"host"_s, host },
        { u"org.gnome.system.proxy.socks"_s, u"port"_s, portText },
        { u"org.gnome.system.proxy"_s, u"ignore-hosts"_s, variantStringArray(bypassDomain) },
        { u"org.gnome.system.proxy"_s, u"mode"_s, variantString(u"manual"_s) },
    };
}

QList<LinuxProxy::Setting> LinuxProxy::kdeSettings(int port, const QStringList& bypassDomain)
{
    // kioslaverc writes a proxy as the address, a blank and the port.
    const QString address = localAddress + u' ' + QString::number(port);
    return {
        { kdeGroup, u"httpProxy"_s, u"http://"_s + address },
        { kdeGroup, u"httpsProxy"_s, u"http://"_s + address },
        { kdeGroup, u"socksProxy"_s, u"socks://"_s + address },
        { kdeGroup, u"NoProxyFor"_s, bypassDomain.join(u',') },
        { kdeGroup, u"ProxyType"_s, u"1"_s },
    };
}

QCoro::Task<std::optional<QList<LinuxProxy::Setting>>> LinuxProxy::readGnome(QList<Setting> keys)
{
    QList<Setting> values;
    for (const Setting& key : keys) {
        QStringList arguments;
        arguments << u"get"_s << key.group << key.key;
        const CommandResult result = co_await _runner.run(QString::fromLatin1(gsettings), arguments);
        // No tool, or no such schema on this desktop: nothing to do here.
        if (!result.ok())
            co_return std::nullopt;
        values.append({ key.group, key.key, result.standardOutput.trimmed() });
    }
    co_return values;
}

QCoro::Task<bool> LinuxProxy::writeGnome(QList<Setting> settings)
{
    bool ok = true;
    for (const Setting& setting : settings) {
        QStringList arguments;
        arguments << (setting.value ? u"set"_s : u"reset"_s) << setting.group << setting.key;
        if (setting.value)
            arguments << *setting.value;
        const CommandResult result = co_await _runner.run(QString::fromLatin1(gsettings), arguments);
        if (!result.ok()) {
            commonPrint().log(
                u"gsettings "_s + arguments.join(u' ') + u": "_s + result.standardError.trimmed(), LogLevel::warning);
            ok = false;
        }
    }
    co_return ok;
}

QCoro::Task<std::optional<QString>> LinuxProxy::kdeTool(QString kind)
{
    // Plasma 6 and Plasma 5 name their tools apart; whichever is installed is the desktop's.
    QStringList versions;
    versions << u"6"_s << u"5"_s;
    for (const QString& version : versions) {
        const QString tool = kind + version;
        QStringList arguments;
        arguments << u"--help"_s;
        const CommandResult result = co_await _runner.run(tool, arguments);
        if (result.started)
            co_return tool;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QList<LinuxProxy::Setting>>> LinuxProxy::readKde(QString tool, QList<Setting> keys)
{
    QList<Setting> values;
    for (const Setting& key : keys) {
        QStringList arguments;
        arguments << u"--file"_s << kdeFile << u"--group"_s << key.group << u"--key"_s << key.key;
        const CommandResult result = co_await _runner.run(tool, arguments);
        if (!result.started)
            co_return std::nullopt;
        // The tool prints an empty line for a key that is not set.
        QString value = result.standardOutput;
        if (value.endsWith(u'\n'))
            value.chop(1);
        values.append({ key.group, key.key, value.isEmpty() ? std::nullopt : std::optional<QString>(value) });
    }
    co_return values;
}

QCoro::Task<bool> LinuxProxy::writeKde(QString tool, QList<Setting> settings)
{
    bool ok = true;
    for (const Setting& setting : settings) {
        QStringList arguments;
        arguments << u"--file"_s << kdeFile << u"--group"_s << setting.group << u"--key"_s << setting.key;
        if (setting.value)
            arguments.append(*setting.value);
        else
            arguments.append(u"--delete"_s);
        const CommandResult result = co_await _runner.run(tool, arguments);
        ok = ok && result.ok();
    }
    notifyKde();
    co_return ok;
}

void LinuxProxy::notifyKde()
{
    // Running KDE programs read kioslaverc again when told; without the bus they read it at start.
    runDetached(_runner.run(u"dbus-send"_s,
                    { u"--type=signal"_s, u"/KIO/Scheduler"_s, u"org.kde.KIO.Scheduler.reparseSlaveConfiguration"_s,
                        u"string:"_s }),
        u"kde proxy"_s);
}

bool LinuxProxy::keep(const QString& desktop, const QList<Setting>& current)
{
    if (_saved.contains(desktop))
        return true;
    _saved.insert(desktop, current);
    const std::optional<FileWriteError> failure = storeSnapshot();
    if (!failure)
        return true;
    // Not kept, not changed: a crash while our proxy is in force would otherwise leave the user
    // without theirs.
    _saved.remove(desktop);
    _lastFailure = failure->message();
    return false;
}

QCoro::Task<bool> LinuxProxy::startProxy(int port, QStringList bypassDomain)
{
    loadSnapshot();
    _lastFailure.reset();
    bool any = false;
    bool ok = true;

    const QList<Setting> gnomeTarget = gnomeSettings(port, bypassDomain);
    std::optional<QList<Setting>> gnomeCurrent;
    if (_saved.contains(gnome))
        gnomeCurrent = _saved.value(gnome);
    else
        gnomeCurrent = co_await readGnome(keysOf(gnomeTarget));
    // Kept before anything is changed: a failure half-way must still be undone.
    if (gnomeCurrent && !keep(gnome, *gnomeCurrent))
        co_return false;
    if (gnomeCurrent) {
        any = true;
        const bool written = co_await writeGnome(gnomeTarget);
        ok = written && ok;
    }

    const std::optional<QString> tool = co_await kdeTool(u"kwriteconfig"_s);
    if (tool) {
        const std::optional<QString> reader = co_await kdeTool(u"kreadconfig"_s);
        const QList<Setting> kdeTarget = kdeSettings(port, bypassDomain);
        if (reader && !_saved.contains(kde)) {
            const auto current = co_await readKde(*reader, keysOf(kdeTarget));
            if (current && !keep(kde, *current))
                co_return false;
        }
        if (_saved.contains(kde)) {
            any = true;
            const bool written = co_await writeKde(*tool, kdeTarget);
            ok = written && ok;
        }
    }
    co_return any&& ok;
}

QCoro::Task<bool> LinuxProxy::stopProxy()
{
    loadSnapshot();
    bool ok = true;
    if (_saved.contains(gnome)) {
        QList<Setting> previous = _saved.value(gnome);
        // The mode first: the desktop leaves our proxy before its addresses change back.
        std::reverse(previous.begin(), previous.end());
        const bool restored = co_await restore(previous, std::nullopt);
        if (restored)
            _saved.remove(gnome);
        else
            ok = false;
    }
    if (_saved.contains(kde)) {
        const std::optional<QString> tool = co_await kdeTool(u"kwriteconfig"_s);
        const std::optional<QString> reader = co_await kdeTool(u"kreadconfig"_s);
        QList<Setting> previous = _saved.value(kde);
        std::reverse(previous.begin(), previous.end());
        bool restored = false;
        if (tool && reader)
            restored = co_await restore(previous, std::pair(*tool, *reader));
        if (restored)
            _saved.remove(kde);
        else
            ok = false;
    }
    // A backup that cannot be dropped is put back again by the next stop; a stale one is harmless.
    storeSnapshot();
    co_return ok;
}

// Writes the user's settings back and reads the desktop's values to see they are in force: a
// write the tool reported as done may still have been lost. What is still off is written again,
// a few times; only a desktop that shows every value back lets the backup go.
QCoro::Task<bool> LinuxProxy::restore(QList<Setting> previous, std::optional<std::pair<QString, QString>> kdeTools)
{
    QList<Setting> pending = previous;
    for (int attempt = 0; attempt < 3 && !pending.isEmpty(); ++attempt) {
        if (kdeTools)
            co_await writeKde(kdeTools->first, pending);
        else
            co_await writeGnome(pending);
        std::optional<QList<Setting>> now;
        if (kdeTools)
            now = co_await readKde(kdeTools->second, keysOf(pending));
        else
            now = co_await readGnome(keysOf(pending));
        if (!now)
            co_return false;
        QList<Setting> differing;
        for (qsizetype i = 0; i < pending.size(); ++i) {
            if (pending.at(i).value != now->at(i).value)
                differing.append(pending.at(i));
        }
        pending = differing;
    }
    if (!pending.isEmpty())
        commonPrint().log(
            u"system proxy: the desktop did not take back %1 of the user's settings"_s.arg(pending.size()),
            LogLevel::warning);
    co_return pending.isEmpty();
}

void LinuxProxy::loadSnapshot()
{
    if (_snapshotLoaded)
        return;
    if (!_snapshotPath) {
        _snapshotLoaded = true;
        return;
    }
    const QString path = _snapshotPath();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        _snapshotBlocked.reset();
        _snapshotLoaded = true;
        return;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        if (std::optional<QMap<QString, QList<Setting>>> saved = parseSnapshot(file.readAll())) {
            _saved = std::move(*saved);
            _snapshotBlocked.reset();
            _snapshotLoaded = true;
            return;
        }
    }
    const int cause = file.error() == QFileDevice::OpenError ? EACCES : EIO;
    file.close();
    commonPrint().log(u"system proxy: unreadable "_s + path, LogLevel::warning);
    // The user's own values may still be read out of it by hand: it is kept, beside, before
    // a new backup takes its name.
    if (const std::optional<QString> copy = moveDamagedAside(path)) {
        commonPrint().log(u"system proxy: the unreadable backup was kept at "_s + *copy, LogLevel::warning);
        _damagedCopy = copy;
        _snapshotBlocked.reset();
        _snapshotLoaded = true;
        return;
    }
    // Neither read nor kept: it stays as it is, and is tried again by the next change.
    _snapshotBlocked = FileWriteError(path, cause);
}

std::optional<QMap<QString, QList<LinuxProxy::Setting>>> LinuxProxy::parseSnapshot(const QByteArray& bytes)
{
    const json::Json document = json::Json::parse(bytes.toStdString(), nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    QMap<QString, QList<Setting>> saved;
    try {
        for (const auto& [desktop, settings] : document.items()) {
            if (!settings.is_array())
                return std::nullopt;
            QList<Setting> list;
            for (const json::Json& entry : settings) {
                Setting setting { json::qstr(entry.at("group").get<std::string>()),
                    json::qstr(entry.at("key").get<std::string>()), std::nullopt };
                if (entry.contains("value") && entry.at("value").is_string())
                    setting.value = json::qstr(entry.at("value").get<std::string>());
                list.append(setting);
            }
            saved.insert(json::qstr(desktop), list);
        }
    } catch (const json::Json::exception&) {
        return std::nullopt;
    }
    return saved;
}

std::optional<FileWriteError> LinuxProxy::storeSnapshot() const
{
    if (!_snapshotPath)
        return std::nullopt;
    // A backup that could not be read is never written over nor removed.
    if (_snapshotBlocked)
        return _snapshotBlocked;
    const QString path = _snapshotPath();
    if (_saved.isEmpty()) {
        QFile::remove(path);
        return std::nullopt;
    }
    json::Json document = json::Json::object();
    for (auto it = _saved.begin(); it != _saved.end(); ++it) {
        json::Json list = json::Json::array();
        for (const Setting& setting : it.value()) {
            json::Json entry = { { "group", json::str(setting.group) }, { "key", json::str(setting.key) } };
            entry["value"] = setting.value ? json::Json(json::str(*setting.value)) : json::Json(nullptr);
            list.push_back(std::move(entry));
        }
        document[json::str(it.key())] = std::move(list);
    }
    try {
        writeFileAtomically(path, json::dump(document, 2), FileAccess::ownerOnly);
    } catch (const FileWriteError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace karvo::plugins
