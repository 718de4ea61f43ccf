#pragma once

// The system proxy of a Linux desktop: GNOME's (and every desktop that reads GNOME's
// settings) through `gsettings`, and KDE's through its configuration tools where those are
// installed. Before the first change the user's own settings are read and kept, in memory
// and in a small file, and turning the proxy off puts back exactly those; so a proxy the user
// had configured survives, and settings left behind by a crash are restored on the next run.

#include <functional>
#include <optional>
#include <utility>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "common/file_ext.h"
#include "platform/command_runner.h"
#include "proxy/proxy.h"

namespace karvo::plugins {

class LinuxProxy final : public ProxyPlatform
{
public:
    static constexpr auto gsettings = "gsettings";

    // One setting: where it lives and its value as the tool prints and reads it.
    struct Setting
    {
        QString group; // a GSettings schema or a kioslaverc group
        QString key;
        std::optional<QString> value; // none: not set (KDE), so it is deleted on restore

        bool operator==(const Setting&) const = default;
    };

    // `snapshotPath` names the file that keeps the user's settings while ours are in force;
    // none keeps them in memory only.
    explicit LinuxProxy(CommandRunner& runner, std::function<QString()> snapshotPath = {});

    QCoro::Task<bool> startProxy(int port, QStringList bypassDomain) override;
    QCoro::Task<bool> stopProxy() override;
    std::optional<QString> lastFailure() const override { return _lastFailure; }
    std::optional<QString> takeDamagedBackup() override { return std::exchange(_damagedCopy, std::nullopt); }

    // The GNOME settings that point every protocol at 127.0.0.1 and the port, in GVariant text.
    static QList<Setting> gnomeSettings(int port, const QStringList& bypassDomain);
    // The KDE settings of kioslaverc's "Proxy Settings" group.
    static QList<Setting> kdeSettings(int port, const QStringList& bypassDomain);
    // A GVariant string literal, quoted and escaped.
    static QString variantString(const QString& text);
    static QString variantStringArray(const QStringList& items);

    // The user's settings kept for the restore, by desktop ("gnome", "kde").
    const QMap<QString, QList<Setting>>& saved() const { return _saved; }

private:
    QCoro::Task<std::optional<QString>> kdeTool(QString kind);
    QCoro::Task<std::optional<QList<Setting>>> readGnome(QList<Setting> keys);
    QCoro::Task<bool> writeGnome(QList<Setting> settings);
    QCoro::Task<std::optional<QList<Setting>>> readKde(QString tool, QList<Setting> keys);
    QCoro::Task<bool> writeKde(QString tool, QList<Setting> settings);
    void notifyKde();
    QCoro::Task<bool> restore(QList<Setting> previous, std::optional<std::pair<QString, QString>> kdeTools);
    // Keeps the user's settings of a desktop, in memory and in the file, before ours replace
    // them; false (and nothing kept) when the file cannot be written.
    bool keep(const QString& desktop, const QList<Setting>& current);
    // Reads the file once. One that cannot be read is moved aside as a damaged copy, so that
    // nothing replaces it; one that can neither be read nor moved stays where it is, untouched,
    // and no change of the desktop is made until it can (`_snapshotBlocked`).
    void loadSnapshot();
    static std::optional<QMap<QString, QList<Setting>>> parseSnapshot(const QByteArray& bytes);
    std::optional<FileWriteError> storeSnapshot() const;

    CommandRunner& _runner;
    std::function<QString()> _snapshotPath;
    QMap<QString, QList<Setting>> _saved;
    bool _snapshotLoaded = false;
    // The file is there, unreadable, and could not be set aside.
    std::optional<FileWriteError> _snapshotBlocked;
    std::optional<QString> _damagedCopy;
    std::optional<QString> _lastFailure;
};

} // namespace karvo::plugins
