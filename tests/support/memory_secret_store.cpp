#include "memory_secret_store.h"

namespace karvo::test {

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key)
{
    if (!_available || !_entries.contains(key))
        co_return std::nullopt;
    co_return _entries.value(key);
}

QCoro::Task<bool> MemorySecretStore::write(QString key, QString value)
{
    if (!_available)
        co_return false;
    _entries.insert(key, value);
    co_return true;
}

QCoro::Task<bool> MemorySecretStore::remove(QString key)
{
    if (onRemove)
        onRemove(key);
    if (_available)
        _entries.remove(key);
    co_return true;
}

} // namespace karvo::test
