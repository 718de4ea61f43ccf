#pragma once

// The editing state behind the list and map input pages: a working list of unique texts (or
// of entries with unique keys), a selection, and the starting list for the change test and
// the reset. Each change replaces the working list; nothing handed in is changed.

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

#include <QList>
#include <QSet>
#include <QString>

namespace karvo {

using MapInputEntry = std::pair<QString, QString>;

// The text an item is selected and kept unique by: the item itself, or an entry's key.
inline const QString& inputItemKey(const QString& item)
{
    return item;
}
inline const QString& inputItemKey(const MapInputEntry& entry)
{
    return entry.first;
}

template <typename T> class InputItemsModel
{
public:
    explicit InputItemsModel(QList<T> items)
        : _items(items)
        , _originItems(std::move(items))
        , _stamps(_items.size(), 0)
    { }

    const QList<T>& items() const { return _items; }
    const QList<T>& originItems() const { return _originItems; }
    const QSet<QString>& selection() const { return _selection; }

    bool isSelecting() const { return !_selection.isEmpty(); }
    bool isSelected(const T& item) const { return _selection.contains(inputItemKey(item)); }
    // The reset offer: shown while the list differs from the starting one. An entry that went
    // through the edit dialog is a new entry, even when its key and value came back unchanged;
    // a text stays the same text.
    bool hasChanges() const
    {
        if (_items != _originItems)
            return true;
        if constexpr (std::is_same_v<T, MapInputEntry>)
            return std::any_of(_stamps.begin(), _stamps.end(), [](int stamp) { return stamp != 0; });
        return false;
    }

    // Whether `value` clashes with another item's key; the item being edited (by its key)
    // does not clash with itself, so an unchanged value stays valid.
    bool clashes(const QString& value, const std::optional<QString>& editedKey) const
    {
        const auto it = std::find_if(
            _items.begin(), _items.end(), [&value](const T& item) { return inputItemKey(item) == value; });
        return it != _items.end() && (!editedKey || *editedKey != value);
    }

    // Replaces the edited item (found by its key) with `result`, or appends it when adding.
    void addOrEdit(const T& result, const std::optional<T>& edited)
    {
        QList<T> next = _items;
        const qsizetype at = edited ? indexOfKey(inputItemKey(*edited)) : -1;
        if (at >= 0) {
            next[at] = result;
            _stamps[at] = ++_lastStamp;
        } else {
            next.append(result);
            _stamps.append(++_lastStamp);
        }
        _items = std::move(next);
    }

    void toggleSelected(const QString& key)
    {
        QSet<QString> next = _selection;
        if (!next.remove(key))
            next.insert(key);
        _selection = std::move(next);
    }

    // All, or none when all are already selected.
    void selectAll()
    {
        QSet<QString> all;
        for (const T& item : _items)
            all.insert(inputItemKey(item));
        _selection = _selection.contains(all) ? QSet<QString>() : all;
    }

    void deleteSelected()
    {
        QList<T> next;
        QList<int> stamps;
        for (qsizetype i = 0; i < _items.size(); ++i) {
            if (!_selection.contains(inputItemKey(_items[i]))) {
                next.append(_items[i]);
                stamps.append(_stamps[i]);
            }
        }
        _items = std::move(next);
        _stamps = std::move(stamps);
        _selection.clear();
    }

    // `newIndex` is the gap the item was dropped into, counted before the item left its place.
    void reorder(int oldIndex, int newIndex)
    {
        if (oldIndex < 0 || oldIndex >= _items.size())
            return;
        if (oldIndex < newIndex)
            --newIndex;
        newIndex = std::clamp(newIndex, 0, int(_items.size()) - 1);
        QList<T> next = _items;
        next.move(oldIndex, newIndex);
        _items = std::move(next);
        _stamps.move(oldIndex, newIndex);
    }

    // After the user confirmed: back to the list the page was opened with.
    void reset()
    {
        _items = _originItems;
        _stamps = QList<int>(_items.size(), 0);
    }

    // The back action: clears a selection and stays (false), or says the page may leave.
    bool back()
    {
        if (isSelecting()) {
            _selection.clear();
            return false;
        }
        return true;
    }

private:
    qsizetype indexOfKey(const QString& key) const
    {
        for (qsizetype i = 0; i < _items.size(); ++i) {
            if (inputItemKey(_items[i]) == key)
                return i;
        }
        return -1;
    }

    QList<T> _items;
    QList<T> _originItems;
    // Which entry each working item is: 0 for one handed in, a fresh number for one the
    // dialog made.
    QList<int> _stamps;
    int _lastStamp = 0;
    QSet<QString> _selection;
};

} // namespace karvo
