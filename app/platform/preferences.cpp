#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/damaged_file.h"
#include "common/error.h"
#include "common/file_ext.h"
#include "common/json.h"
#include "common/print.h"
#include "common/process_services.h"
#include "l10n/app_localizations.h"
#include "platform/app_path.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

const std::string configKey = "config";
const std::string versionKey = "version";
const std::string clashConfigKey = "clash_config";
const std::string migrationIdsKey = "migration_ids";
// The backup (WebDAV) password of the settings document lives in the keychain under this key;
// the document on disk keeps the field, empty.
const QString davPasswordKey = u"dav_password"_s;

QStringList secretKeys()
{
    return { u"auth_token"_s, u"password"_s };
}

std::shared_ptr<SecretStore> systemKeychain()
{
    return std::make_shared<KeychainSecretStore>(u"Karvo"_s);
}

QString defaultFilePath()
{
    try {
        return appPath().sharedPreferencesPath();
    } catch (const KarvoError& error) {
        commonPrint().log(u"preferences unavailable: "_s + error.message(), LogLevel::warning);
        return QString();
    }
}

} // namespace

Preferences& Preferences::instance()
{
    static Preferences* const store
        = ProcessServices::keep(std::make_unique<Preferences>(defaultFilePath(), systemKeychain()));
    return *store;
}

Preferences::Preferences(QString filePath, std::shared_ptr<SecretStore> secrets)
    : _filePath(std::move(filePath))
    , _secrets(std::move(secrets))
{
    load();
}

bool Preferences::isSecretKey(const QString& key)
{
    return secretKeys().contains(key);
}

bool Preferences::isLoaded() const
{
    return !_store->is_null();
}

namespace {

// Collects the top-level keys of a JSON object whose plain values (text, number, boolean) were
// read whole before the text broke off: what a damaged file still holds of its small keys.
class TopLevelSalvage final : public json::Json::json_sax_t
{
public:
    json::Json found = json::Json::object();

    bool null() override { return keep(json::Json()); }
    bool boolean(bool value) override { return keep(value); }
    bool number_integer(number_integer_t value) override { return keep(value); }
    bool number_unsigned(number_unsigned_t value) override { return keep(value); }
    bool number_float(number_float_t value, const string_t&) override { return keep(value); }
    bool string(string_t& value) override { return keep(value); }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return enter(); }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    bool key(string_t& value) override
    {
        if (_depth == 1)
            _key = value;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool keep(json::Json value)
    {
        if (_depth == 1 && _key)
            found[*_key] = std::move(value);
        _key.reset();
        return true;
    }
    bool enter()
    {
        // A nested value at the top level is not kept.
        if (_depth == 1)
            _key.reset();
        ++_depth;
        return true;
    }
    bool leave()
    {
        --_depth;
        return true;
    }

    int _depth = 0;
    std::optional<std::string> _key;
};

json::Json salvageTopLevel(const QByteArray& bytes)
{
    TopLevelSalvage salvage;
    json::Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &salvage);
    return std::move(salvage.found);
}

} // namespace

void Preferences::load()
{
    if (_filePath.isEmpty())
        return;
    QFile file(_filePath);
    if (!file.exists()) {
        _store = json::Json::object();
        return;
    }
    // A file that cannot be read now (rights, an input/output error) may read fine at the next
    // start: it is left alone, and nothing is written over it.
    const auto unreadable = [&] {
        commonPrint().log(
            u"The settings file %1 cannot be read: %2"_s.arg(_filePath, file.errorString()), LogLevel::error);
        _loadError = l10n().settingsFileUnreadable(_filePath, file.errorString());
    };
    if (!file.open(QIODevice::ReadOnly))
        return unreadable();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return unreadable();
    file.close();
    json::Json document = json::Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    const bool whole = !document.is_discarded() && document.is_object();
    if (!whole)
        document = salvageTopLevel(bytes);
    // The settings document is taken whole or not at all: one that does not decode, in a file
    // that does or does not, is set aside with its version, so the settings start from the
    // defaults; the account's small keys that can still be read stay.
    if (!whole || settingsUnreadable(document)) {
        const std::optional<QString> copy = keepDamagedCopy(_filePath);
        if (!copy) {
            commonPrint().log(
                u"The settings file %1 is damaged and could not be copied aside."_s.arg(_filePath), LogLevel::error);
            _loadError = l10n().settingsFileDamaged(_filePath);
            return;
        }
        for (const std::string& key : { configKey, versionKey, clashConfigKey, migrationIdsKey })
            document.erase(key);
        _damagedCopy = copy;
        commonPrint().log(u"The settings file %1 is damaged; a copy was kept at %2 and the settings start from "
                          "the defaults"_s.arg(_filePath, *copy),
            LogLevel::error);
    }
    // Secrets belong in the keychain; a clear copy in the file is dropped from disk at once.
    bool hadClearSecret = false;
    for (const QString& key : secretKeys())
        hadClearSecret |= document.erase(json::str(key)) > 0;
    if (hadClearSecret && !writeDocument(document)) {
        commonPrint().log(u"preferences file still holds a secret and cannot be rewritten"_s, LogLevel::warning);
        return;
    }
    _store = std::move(document);
}

bool Preferences::settingsUnreadable(const json::Json& document)
{
    const auto stored = document.find(configKey);
    if (stored == document.end() || stored->is_null())
        return false;
    if (!stored->is_string())
        return true;
    const std::string& text = stored->get_ref<const std::string&>();
    if (text.empty())
        return false;
    const json::Json decoded = json::Json::parse(text, nullptr, false);
    return decoded.is_discarded() || !decoded.is_object();
}

bool Preferences::writeDocument(const json::Json& document)
{
    try {
        writeFileAtomically(_filePath, json::dump(document), FileAccess::ownerOnly);
    } catch (const FileWriteError& error) {
        _lastWriteError = error;
        return false;
    }
    _lastWriteError.reset();
    return true;
}

bool Preferences::setValue(const std::string& key, json::Json value)
{
    json::Json document = *_store;
    document[key] = std::move(value);
    if (!writeDocument(document))
        return false;
    _store = std::move(document);
    return true;
}

std::optional<json::Json> Preferences::decodedObject(const std::string& key) const
{
    const auto it = _store->find(key);
    if (it == _store->end() || !it->is_string())
        return std::nullopt;
    const std::string& text = it->get_ref<const std::string&>();
    json::Json decoded = json::Json::parse(text, nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object())
        return std::nullopt;
    return decoded;
}

QCoro::Task<bool> Preferences::isInit()
{
    co_return isLoaded();
}

QCoro::Task<std::optional<json::Json>> Preferences::getConfigMap()
{
    if (!isLoaded())
        co_return std::nullopt;
    std::optional<json::Json> config = decodedObject(configKey);
    if (!config)
        co_return config;
    const auto dav = config->find("davProps");
    if (dav != config->end() && dav->is_object()) {
        // A password still in the file (older data) is used as is and moves to the keychain
        // with the next save.
        const auto inFile = dav->find("password");
        if (inFile == dav->end() || !inFile->is_string() || inFile->get_ref<const std::string&>().empty()) {
            const std::optional<QString> secret = co_await _secrets->read(davPasswordKey);
            if (secret) {
                commonPrint().addSecret(*secret);
                (*dav)["password"] = json::str(*secret);
            }
            _savedDavPassword = secret.value_or(QString());
        }
    }
    co_return config;
}

std::optional<json::Json> Preferences::peekConfigMap() const
{
    return isLoaded() ? decodedObject(configKey) : std::nullopt;
}

QCoro::Task<bool> Preferences::saveConfig(json::Json config)
{
    if (!isLoaded())
        co_return false;
    // The file first, before anything is awaited: a save at the very end of the process still
    // lands. The backup password never goes into it.
    std::optional<QString> password;
    const auto dav = config.find("davProps");
    if (dav != config.end() && dav->is_object()) {
        const auto field = dav->find("password");
        password = field != dav->end() && field->is_string() ? json::qstr(field->get<std::string>()) : QString();
        if (field != dav->end())
            *field = "";
    }
    const bool saved = setValue(configKey, json::Json(json::dump(config).toStdString()));
    // Only a changed password touches the keychain: the document is saved on every change.
    if (password && *password != _savedDavPassword) {
        if (!password->isEmpty())
            commonPrint().addSecret(*password);
        bool kept = false;
        if (password->isEmpty())
            kept = co_await _secrets->remove(davPasswordKey);
        else
            kept = co_await _secrets->write(davPasswordKey, *password);
        if (kept)
            _savedDavPassword = *password;
    }
    co_return saved;
}

QCoro::Task<int> Preferences::getVersion()
{
    if (!isLoaded())
        co_return 0;
    const auto it = _store->find(versionKey);
    if (it == _store->end())
        co_return 0;
    if (!it->is_number_integer())
        throw KarvoError(u"preference \"version\" is not an integer"_s);
    co_return it->get<int>();
}

QCoro::Task<std::optional<bool>> Preferences::setVersion(int version)
{
    if (!isLoaded())
        co_return std::nullopt;
    co_return setValue(versionKey, version);
}

QCoro::Task<std::optional<json::Json>> Preferences::getClashConfigMap()
{
    if (!isLoaded())
        co_return std::nullopt;
    co_return decodedObject(clashConfigKey);
}

QCoro::Task<std::optional<bool>> Preferences::clearClashConfig()
{
    if (!isLoaded())
        co_return std::nullopt;
    json::Json document = *_store;
    document.erase(clashConfigKey);
    if (!writeDocument(document))
        co_return std::nullopt;
    _store = std::move(document);
    co_return true;
}

QCoro::Task<std::optional<json::Json>> Preferences::getMigrationIds()
{
    if (!isLoaded())
        co_return std::nullopt;
    co_return decodedObject(migrationIdsKey);
}

QCoro::Task<bool> Preferences::setMigrationIds(json::Json ids)
{
    if (!isLoaded())
        co_return false;
    co_return setValue(migrationIdsKey, json::dump(ids).toStdString());
}

QCoro::Task<bool> Preferences::finishMigration(int version)
{
    if (!isLoaded())
        co_return false;
    json::Json document = *_store;
    document[versionKey] = version;
    document.erase(clashConfigKey);
    document.erase(migrationIdsKey);
    if (!writeDocument(document))
        co_return false;
    _store = std::move(document);
    co_return true;
}

QCoro::Task<std::optional<QString>> Preferences::getString(QString key)
{
    if (!isLoaded())
        co_return std::nullopt;
    if (isSecretKey(key)) {
        std::optional<QString> secret = co_await _secrets->read(key);
        if (secret)
            commonPrint().addSecret(*secret);
        co_return secret;
    }
    const auto it = _store->find(json::str(key));
    if (it == _store->end() || !it->is_string())
        co_return std::nullopt;
    co_return json::qstr(it->get<std::string>());
}

QCoro::Task<bool> Preferences::setString(QString key, QString value)
{
    if (!isLoaded())
        co_return false;
    if (isSecretKey(key)) {
        // Clearing a secret removes it from the keychain rather than storing an empty one.
        if (value.isEmpty())
            co_return co_await _secrets->remove(key);
        commonPrint().addSecret(value);
        co_return co_await _secrets->write(key, value);
    }
    co_return setValue(json::str(key), json::str(value));
}

QCoro::Task<std::optional<bool>> Preferences::getBool(QString key)
{
    if (!isLoaded())
        co_return std::nullopt;
    const auto it = _store->find(json::str(key));
    if (it == _store->end() || !it->is_boolean())
        co_return std::nullopt;
    co_return it->get<bool>();
}

QCoro::Task<bool> Preferences::setBool(QString key, bool value)
{
    if (!isLoaded() || isSecretKey(key))
        co_return false;
    co_return setValue(json::str(key), value);
}

QCoro::Task<> Preferences::clearPreferences()
{
    if (!isLoaded())
        co_return;
    if (writeDocument(json::Json::object()))
        _store = json::Json::object();
    else
        commonPrint().log(u"preferences file could not be cleared"_s, LogLevel::warning);
    const QStringList keys = secretKeys() << davPasswordKey;
    _savedDavPassword.clear();
    for (const QString& key : keys) {
        const bool removed = co_await _secrets->remove(key);
        if (!removed)
            commonPrint().log(u"keychain entry could not be removed: "_s + key, LogLevel::warning);
    }
}

} // namespace karvo
