#pragma once

#include <functional>

#include <QMap>

#include "platform/secret_store.h"

namespace karvo::test {

// A keychain in memory. Switched to unavailable, it behaves like a system without a
// keychain: nothing is read or kept, and removing always succeeds.
class MemorySecretStore final : public SecretStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    void setAvailable(bool available) { _available = available; }
    const QMap<QString, QString>& entries() const { return _entries; }
    // Called before each removal: lets a test see what the screen shows at that moment.
    std::function<void(const QString& key)> onRemove;

private:
    bool _available = true;
    QMap<QString, QString> _entries;
};

} // namespace karvo::test
