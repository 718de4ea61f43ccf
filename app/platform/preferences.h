#pragma once

#include <memory>
#include <optional>
#include <type_traits>

#include <QString>

#include <qcoro/qcorotask.h>

#include "common/file_ext.h"
#include "common/json_fwd.h"
#include "platform/secret_store.h"

namespace karvo {

// The one gateway to the small persistent key-value store "shared_preferences.json": the
// settings document, the data version, the legacy core patch and the account keys.
//
// The file is loaded once. A file that cannot be read (rights, an input/output error) leaves
// the store unloaded (`isInit` false): reads give their empty value and writes report failure,
// so nothing overwrites it. A file whose content is damaged is copied aside first; the store
// then keeps the small keys still readable in it, and the settings start from the defaults.
// Writes replace the file atomically, readable by the owner only.
//
// The secret keys "auth_token" and "password", and the backup password inside the settings
// document, never touch the file: they live in the secret store, and without a working
// keychain they are simply not remembered.
class Preferences
{
public:
    static Preferences& instance();

    Preferences(QString filePath, std::shared_ptr<SecretStore> secrets);

    QCoro::Task<bool> isInit();
    // Why the file could not be loaded; none when it loaded.
    const std::optional<QString>& loadError() const { return _loadError; }
    const QString& filePath() const { return _filePath; }
    // Where the copy of a damaged file was kept, when its settings were set aside at loading.
    const std::optional<QString>& damagedCopy() const { return _damagedCopy; }

    // The settings document under "config"; none when absent.
    QCoro::Task<std::optional<json::Json>> getConfigMap();
    // The stored settings document as it is in the file, without the keychain; none when absent
    // or unreadable. For what start-up needs before anything else (the window's size).
    std::optional<json::Json> peekConfigMap() const;
    QCoro::Task<bool> saveConfig(json::Json config);
    // A settings record, written through its codec; the caller includes common/json.h.
    template <typename Config>
    requires(!std::is_same_v<Config, json::Json>) QCoro::Task<bool> saveConfig(const Config& config)
    {
        return saveConfig(json::Codec<Config>::write(config));
    }

    // 0 when absent; a value that is not an integer is a KarvoError.
    QCoro::Task<int> getVersion();
    QCoro::Task<std::optional<bool>> setVersion(int version);

    QCoro::Task<std::optional<json::Json>> getClashConfigMap();
    QCoro::Task<std::optional<bool>> clearClashConfig();

    // The ids a migration gave the old entries (an object of old id to new id), kept from
    // before its data are stored until it has finished; none when absent.
    QCoro::Task<std::optional<json::Json>> getMigrationIds();
    QCoro::Task<bool> setMigrationIds(json::Json ids);
    // Ends a migration in one write: the version set, the legacy patch and the migration's
    // ids removed. False when the store refused it (or is not loaded).
    QCoro::Task<bool> finishMigration(int version);

    QCoro::Task<std::optional<QString>> getString(QString key);
    QCoro::Task<bool> setString(QString key, QString value);
    QCoro::Task<std::optional<bool>> getBool(QString key);
    QCoro::Task<bool> setBool(QString key, bool value);

    // Removes every key, secrets included.
    QCoro::Task<> clearPreferences();

    static bool isSecretKey(const QString& key);

    // Why the latest write of the file failed; none after a write that succeeded. A write that
    // reports false leaves the file as it was.
    const std::optional<FileWriteError>& lastWriteError() const { return _lastWriteError; }

private:
    bool isLoaded() const;
    void load();
    bool writeDocument(const json::Json& document);
    bool setValue(const std::string& key, json::Json value);
    std::optional<json::Json> decodedObject(const std::string& key) const;
    // Whether the settings document in the file is there but cannot be decoded.
    static bool settingsUnreadable(const json::Json& document);

    QString _filePath;
    std::shared_ptr<SecretStore> _secrets;
    // Null when the file failed to load: the store is then unusable until the next start.
    json::Value _store;
    std::optional<QString> _loadError;
    std::optional<FileWriteError> _lastWriteError;
    std::optional<QString> _damagedCopy;
    bool _loaded = false;
    // The backup password as last read from or written to the keychain.
    QString _savedDavPassword;
};

inline Preferences& preferences()
{
    return Preferences::instance();
}

} // namespace karvo
