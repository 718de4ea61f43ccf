#pragma once

// The rows of a live list (connections, requests, log lines). Each update hands over the whole
// list; the model tells the view only what changed, so a list of thousands that changes every
// second costs one repaint of the visible rows, not a rebuild:
// - with a key (connections, requests): rows removed and inserted by key, changed rows
//   repainted, a reset only when kept rows changed their order;
// - without one (log lines): as a window sliding over a stream (oldest gone, newest added);
//   anything else is a reset.

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <QAbstractListModel>
#include <QHash>
#include <QList>

namespace karvo {

class StreamListModelBase : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Display order: the list's own order, or its newest (last) entry first.
    enum class Order
    {
        asListed,
        newestFirst
    };

    // Rows added at the top by the latest update (for keeping the reader's place).
    int insertedAtTop() const { return _insertedAtTop; }

Q_SIGNALS:
    // After every update that changed something, with the number of rows.
    void updated(int rows);

protected:
    int _insertedAtTop = 0;
};

template <typename T> class StreamListModel : public StreamListModelBase
{
public:
    // Entries with the same key are the same row (a connection by its id); without a key the
    // list is taken as a window sliding over a stream.
    using Key = std::function<QString(const T&)>;

    explicit StreamListModel(Order order, Key key = {}, QObject* parent = nullptr)
        : StreamListModelBase(parent)
        , _order(order)
        , _key(std::move(key))
    { }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(shownSize()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole)
            return _describe ? _describe(item(index.row())) : QVariant();
        return {};
    }

    // The text a screen reader (and the view's keyboard search) gets for a row.
    void setDescribe(std::function<QString(const T&)> describe) { _describe = std::move(describe); }

    // The entry shown in `row`.
    const T& item(int row) const { return shownAt(_order == Order::newestFirst ? shownSize() - 1 - row : row); }
    // In the list's own order (oldest first for a stream).
    const QList<T>& items() const { return _items; }

    void setItems(QList<T> next)
    {
        _insertedAtTop = 0;
        if (next == _items)
            return;
        if (!(_key ? updateByKey(next) : updateBySliding(next))) {
            beginResetModel();
            _items = std::move(next);
            endResetModel();
        }
        Q_EMIT updated(rowCount());
    }

private:
    int toRow(qsizetype listIndex, qsizetype size) const
    {
        return int(_order == Order::newestFirst ? size - 1 - listIndex : listIndex);
    }

    void changedSpan(qsizetype firstIndex, qsizetype lastIndex)
    {
        if (firstIndex < 0 || firstIndex > lastIndex)
            return;
        const int a = toRow(firstIndex, _items.size());
        const int b = toRow(lastIndex, _items.size());
        Q_EMIT dataChanged(index(std::min(a, b)), index(std::max(a, b)));
    }

    // Rows are matched by key: rows whose key went are removed, new keys inserted where they
    // stand, kept rows updated. Kept rows that changed their order make it a reset.
    //
    // The notifications are issued against a view of the two lists rather than a copy: while
    // rows go, the rows are the old list's first `_prefixSize` followed by the kept rows after
    // them; while rows come, the new list's first `_prefixSize` followed by the kept rows after
    // them. Kept rows are shown with their new figures; the change is told once at the end.
    bool updateByKey(QList<T>& next)
    {
        QHash<QString, qsizetype> nextIndex;
        nextIndex.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i)
            nextIndex.insert(_key(next.at(i)), i);
        // Where each old row stands in the new list (-1: gone), and the kept rows' new places.
        std::vector<qsizetype> oldToNew(size_t(_items.size()), -1);
        std::vector<qsizetype> kept;
        kept.reserve(size_t(std::min(_items.size(), next.size())));
        qsizetype firstChanged = -1;
        qsizetype lastChanged = -1;
        for (qsizetype i = 0; i < _items.size(); ++i) {
            const auto found = nextIndex.constFind(_key(_items.at(i)));
            if (found == nextIndex.cend())
                continue;
            if (!kept.empty() && *found <= kept.back())
                return false;
            oldToNew[size_t(i)] = *found;
            kept.push_back(*found);
            if (!(_items.at(i) == next.at(*found))) {
                if (firstChanged < 0)
                    firstChanged = *found;
                lastChanged = *found;
            }
        }
        nextIndex = {};

        _next = &next;
        _kept = &kept;
        _prefix = &_items;
        setShown(_items.size(), qsizetype(kept.size()));
        // Removals, in runs, from the end so earlier indexes stay valid.
        qsizetype keptBefore = qsizetype(kept.size());
        for (qsizetype i = _items.size() - 1; i >= 0;) {
            if (oldToNew[size_t(i)] >= 0) {
                --keptBefore;
                --i;
                continue;
            }
            qsizetype first = i;
            while (first > 0 && oldToNew[size_t(first - 1)] < 0)
                --first;
            setShown(i + 1, keptBefore);
            const qsizetype size = shownSize();
            const int a = toRow(first, size);
            const int b = toRow(i, size);
            beginRemoveRows({}, std::min(a, b), std::max(a, b));
            setShown(first, keptBefore);
            endRemoveRows();
            i = first - 1;
        }
        // Insertions, in runs; the kept rows are already in the new list's order.
        _prefix = &next;
        setShown(0, 0);
        qsizetype k = 0; // kept rows before i
        for (qsizetype i = 0; i < next.size();) {
            if (k < qsizetype(kept.size()) && kept[size_t(k)] == i) {
                ++i;
                ++k;
                continue;
            }
            const qsizetype end = k < qsizetype(kept.size()) ? kept[size_t(k)] : next.size();
            const qsizetype count = end - i;
            setShown(i, k);
            const qsizetype newSize = shownSize() + count;
            const int a = toRow(i, newSize);
            const int b = toRow(end - 1, newSize);
            beginInsertRows({}, std::min(a, b), std::max(a, b));
            setShown(end, k);
            endInsertRows();
            if (_order == Order::newestFirst && end == next.size())
                _insertedAtTop += int(count);
            i = end;
        }
        _next = nullptr;
        _kept = nullptr;
        _prefix = nullptr;
        _items = std::move(next);
        changedSpan(firstChanged, lastChanged);
        return true;
    }

    void setShown(qsizetype prefixSize, qsizetype keptFrom)
    {
        _prefixSize = prefixSize;
        _keptFrom = keptFrom;
    }
    qsizetype shownSize() const { return _prefix ? _prefixSize + qsizetype(_kept->size()) - _keptFrom : _items.size(); }
    const T& shownAt(qsizetype i) const
    {
        if (!_prefix)
            return _items.at(i);
        if (i < _prefixSize)
            return _prefix->at(i);
        return _next->at((*_kept)[size_t(_keptFrom + i - _prefixSize)]);
    }

    // The old list minus some of its oldest entries is the start of the new one, which may
    // have more at its end.
    bool updateBySliding(QList<T>& next)
    {
        const qsizetype oldSize = _items.size();
        qsizetype dropped = -1;
        // Few candidates: the new list's first entry has to match.
        for (qsizetype d = 0; d <= oldSize; ++d) {
            const qsizetype kept = oldSize - d;
            if (kept > next.size())
                continue;
            if (kept == 0) {
                dropped = d;
                break;
            }
            if (!(_items.at(d) == next.at(0)))
                continue;
            bool matches = true;
            for (qsizetype i = 1; i < kept && matches; ++i)
                matches = _items.at(d + i) == next.at(i);
            if (matches) {
                dropped = d;
                break;
            }
        }
        // Nothing in common: a reset is cheaper and keeps no stale rows.
        if (dropped < 0 || (dropped == oldSize && oldSize > 0))
            return false;
        const qsizetype kept = oldSize - dropped;
        const qsizetype added = next.size() - kept;
        // Told against the new list, as the keyed update is: the rows kept are its first ones.
        static const std::vector<qsizetype> none;
        _next = &next;
        _kept = &none;
        if (dropped > 0) {
            const int a = toRow(0, oldSize);
            const int b = toRow(dropped - 1, oldSize);
            beginRemoveRows({}, std::min(a, b), std::max(a, b));
            _prefix = &next;
            setShown(kept, 0);
            endRemoveRows();
        }
        if (added > 0) {
            const qsizetype newSize = next.size();
            const int a = toRow(kept, newSize);
            const int b = toRow(newSize - 1, newSize);
            _prefix = &next;
            setShown(kept, 0);
            beginInsertRows({}, std::min(a, b), std::max(a, b));
            setShown(newSize, 0);
            endInsertRows();
            if (_order == Order::newestFirst)
                _insertedAtTop = int(added);
        }
        _next = nullptr;
        _kept = nullptr;
        _prefix = nullptr;
        _items = std::move(next);
        return true;
    }

    Order _order;
    Key _key;
    std::function<QString(const T&)> _describe;
    QList<T> _items;
    // While a keyed update runs: what the view is shown (see updateByKey).
    const QList<T>* _prefix = nullptr;
    const QList<T>* _next = nullptr;
    const std::vector<qsizetype>* _kept = nullptr;
    qsizetype _prefixSize = 0;
    qsizetype _keptFrom = 0;
};

} // namespace karvo
