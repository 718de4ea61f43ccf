#pragma once

#include <memory>

#include <QList>

#include "common/collection_ext.h"

namespace karvo {

// A list that keeps only its newest `maxLength` items (0 keeps everything). Copies share one
// storage: after an in-place change, copyWith hands observers a new object over the same items.
template <typename T> class FixedList
{
public:
    explicit FixedList(qsizetype maxLength, QList<T> list = {})
        : _maxLength(maxLength)
        , _storage(std::make_shared<QList<T>>(std::move(list)))
    {
        truncate(*_storage, _maxLength);
    }

    qsizetype maxLength() const { return _maxLength; }

    void add(T item)
    {
        _storage->append(std::move(item));
        truncate(*_storage, _maxLength);
    }

    // A snapshot, oldest first: later changes do not show in it.
    QList<T> list() const { return *_storage; }

    void clear() { _storage->clear(); }

    const T& operator[](qsizetype index) const { return _storage->at(index); }
    qsizetype size() const { return _storage->size(); }

    FixedList copyWith() const { return FixedList(_maxLength, _storage); }

private:
    FixedList(qsizetype maxLength, std::shared_ptr<QList<T>> storage)
        : _maxLength(maxLength)
        , _storage(std::move(storage))
    { }

    qsizetype _maxLength;
    std::shared_ptr<QList<T>> _storage;
};

} // namespace karvo
