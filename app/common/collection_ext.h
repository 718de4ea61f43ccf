#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QSet>
#include <QVariant>

namespace karvo {

// Drops the oldest items from the front so that at most `maxLength` remain; 0 means no bound.
template <typename T> void truncate(QList<T>& list, qsizetype maxLength)
{
    if (maxLength <= 0 || list.size() <= maxLength)
        return;
    list.remove(0, list.size() - maxLength);
}

template <typename T> T safeLast(const QList<T>& list, T fallback)
{
    return list.isEmpty() ? std::move(fallback) : list.last();
}

// Consecutive chunks of `size` items, the last one holding the rest; none for an empty list.
template <typename T> QList<QList<T>> batch(const QList<T>& list, qsizetype size)
{
    Q_ASSERT(size > 0);
    QList<QList<T>> chunks;
    chunks.reserve((list.size() + size - 1) / size);
    for (qsizetype start = 0; start < list.size(); start += size)
        chunks.append(list.mid(start, size));
    return chunks;
}

// The items with `separator` between every two neighbours.
template <typename T> QList<T> separated(const QList<T>& items, const T& separator)
{
    QList<T> result;
    result.reserve(items.isEmpty() ? 0 : items.size() * 2 - 1);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            result.append(separator);
        result.append(items.at(i));
    }
    return result;
}

namespace detail {
template <typename V> bool isNullValue(const V&)
{
    return false;
}
template <typename V> bool isNullValue(const std::optional<V>& value)
{
    return !value.has_value();
}
template <typename V> bool isNullValue(const std::shared_ptr<V>& value)
{
    return !value;
}
template <typename V> bool isNullValue(V* value)
{
    return value == nullptr;
}
inline bool isNullValue(const QVariant& value)
{
    return value.isNull();
}
} // namespace detail

// The cached value under `key`, built and stored first when the map has none (or a null one).
template <typename Map, typename Key, typename Builder>
auto& updateCacheValue(Map& map, const Key& key, Builder&& builder)
{
    auto it = map.find(key);
    if (it == map.end()) {
        it = map.insert(key, builder());
    } else if (detail::isNullValue(*it)) {
        *it = builder();
    }
    return *it;
}

template <typename T> void addOrRemove(QSet<T>& set, const T& value)
{
    if (!set.remove(value))
        set.insert(value);
}

} // namespace karvo
