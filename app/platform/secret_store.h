#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

namespace karvo {

// Where secrets (the service token, a remembered password) are kept instead of a clear file.
// A store that cannot be reached behaves as an empty one that remembers nothing.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // The value under the key; none when there is none or the store cannot be reached.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // True when the value is now kept.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // True when no value remains under the key: also when there was none, or when the
    // keychain cannot be reached at all; false when it is there and refuses.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

// The operating system's keychain through QtKeychain. Never falls back to a clear file.
class KeychainSecretStore final : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    // Whether a keychain can be asked at all. On Linux it lives on the session bus: without
    // one (no address, no bus socket in the runtime folder) asking would only start a bus
    // launcher and fail, so the store is then skipped at once.
    static bool isReachable();

private:
    QString _service;
};

} // namespace karvo
