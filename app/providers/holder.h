#pragma once

// The one state mechanism of the application: a holder keeps one value and tells its
// watchers when it changes, and only then. Derived values are holders recomputed from other
// holders when one of those changes; a family is a map of holders keyed by an argument.

#include <algorithm>
#include <exception>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include <QMetaMethod>
#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include "common/error.h"
#include "common/fixed_list.h"
#include "common/task.h"

namespace karvo {

// Whether storing `next` over `previous` is a change worth telling. Values compare by
// equality; a bounded list shares its storage between copies, so a new one always counts.
template <typename T> struct HolderEquality
{
    static bool equal(const T& previous, const T& next) { return previous == next; }
};

template <typename T> struct HolderEquality<FixedList<T>>
{
    static bool equal(const FixedList<T>&, const FixedList<T>&) { return false; }
};

// kept: lives with the container. autoDispose: when its last watcher goes, it returns to its
// starting value, as if it had been rebuilt.
enum class HolderLifetime
{
    kept,
    autoDispose
};

class HolderBase : public QObject
{
    Q_OBJECT

public:
    explicit HolderBase(HolderLifetime lifetime = HolderLifetime::kept, QObject* parent = nullptr);

    HolderLifetime lifetime() const { return _lifetime; }
    bool isWatched() const;
    // Whether anything still depends on this holder: a watcher, or someone awaiting it.
    virtual bool isInUse() const { return isWatched(); }

Q_SIGNALS:
    // Emitted after the value changed; read the new value from the holder.
    void changed();

protected:
    void connectNotify(const QMetaMethod& signal) override;
    // Returns to the starting value, silently: nobody watches any more.
    virtual void dispose() { }
    // Qt tells nothing when a watcher goes by being destroyed (and cannot be asked while it
    // disconnects one), so a holder looks before each use whether its watchers are gone.
    void settleLifetime() const;

private:
    HolderLifetime _lifetime;
    mutable bool _hadWatchers = false;
};

template <typename T> class Holder : public HolderBase
{
public:
    using ValueType = T;

    explicit Holder(T initial = T {}, HolderLifetime lifetime = HolderLifetime::kept, QObject* parent = nullptr)
        : HolderBase(lifetime, parent)
        , _initial(initial)
        , _value(std::move(initial))
    { }

    const T& value() const
    {
        settleLifetime();
        return _value;
    }

    void setValue(T next)
    {
        settleLifetime();
        const bool same = HolderEquality<T>::equal(_value, next);
        _value = std::move(next);
        if (!same)
            Q_EMIT changed();
    }

    // Stores builder(current value); a builder that answers std::nullopt leaves it unchanged.
    template <typename Builder> void update(Builder&& builder)
    {
        using Result = std::invoke_result_t<Builder, const T&>;
        if constexpr (std::is_convertible_v<Result, T> && !std::is_same_v<std::decay_t<Result>, std::optional<T>>) {
            setValue(builder(_value));
        } else {
            std::optional<T> next = builder(_value);
            if (next)
                setValue(std::move(*next));
        }
    }

    // Replaces the starting value before anyone watches (start-up injection); silent.
    void overrideInitial(T initial)
    {
        _initial = initial;
        _value = std::move(initial);
    }

protected:
    void dispose() override { _value = _initial; }

private:
    T _initial;
    T _value;
};

// A value computed from other holders, recomputed whenever one of them changes and telling
// its own watchers only when the result differs.
template <typename T> class Derived : public Holder<T>
{
public:
    using Compute = std::function<T()>;

    Derived(Compute compute, std::initializer_list<const HolderBase*> inputs, QObject* parent = nullptr)
        : Holder<T>(compute(), HolderLifetime::kept, parent)
        , _compute(std::move(compute))
    {
        for (const HolderBase* input : inputs)
            watch(input);
    }

    void watch(const HolderBase* input)
    {
        QObject::connect(input, &HolderBase::changed, this, [this] { recompute(); });
    }

    void recompute() { this->setValue(_compute()); }

private:
    Compute _compute;
};

// A selector: the part of one holder that a consumer cares about, changing only with it.
template <typename Source, typename Projection>
auto select(const Holder<Source>& source, Projection projection, QObject* parent)
{
    using T = std::decay_t<std::invoke_result_t<Projection, const Source&>>;
    return std::make_unique<Derived<T>>([&source, projection] { return projection(source.value()); },
        std::initializer_list<const HolderBase*> { &source }, parent);
}

// Tells that an asynchronous value finished a computation, with data or with a failure.
class SettleSignal : public QObject
{
    Q_OBJECT

public:
    bool isAwaited() const { return isSignalConnected(QMetaMethod::fromSignal(&SettleSignal::settled)); }

Q_SIGNALS:
    void settled();
};

// A value computed asynchronously from other holders. The holder's value is the result of the
// last computation that completed (none before the first); while a newer computation runs, or
// after it failed, that last result stays. A newer computation supersedes an older one.
template <typename T> class AsyncDerived : public Holder<std::optional<T>>
{
public:
    using Compute = std::function<QCoro::Task<T>()>;

    AsyncDerived(Compute compute, std::initializer_list<const HolderBase*> inputs, QObject* parent = nullptr)
        : Holder<std::optional<T>>(std::nullopt, HolderLifetime::kept, parent)
        , _compute(std::move(compute))
    {
        for (const HolderBase* input : inputs)
            watch(input);
        recompute();
    }

    void watch(const HolderBase* input)
    {
        QObject::connect(input, &HolderBase::changed, this, [this] { recompute(); });
    }

    bool isLoading() const { return _loading; }
    bool isInUse() const override { return this->isWatched() || _settle.isAwaited(); }
    std::exception_ptr error() const { return _error; }
    const SettleSignal& settle() const { return _settle; }

    // The result of the computation in flight (or the last one); rethrows its failure.
    QCoro::Task<T> future()
    {
        const std::weak_ptr<int> alive = _alive;
        while (_loading) {
            co_await qCoro(&_settle, &SettleSignal::settled);
            if (alive.expired())
                throw KarvoError(QStringLiteral("the value was discarded while it was computed"));
        }
        if (_error)
            std::rethrow_exception(_error);
        co_return *this->value();
    }

    void recompute()
    {
        _loading = true;
        runDetached(run(++_generation), QStringLiteral("async state"));
    }

private:
    QCoro::Task<> run(quint64 generation)
    {
        const std::weak_ptr<int> alive = _alive;
        std::optional<T> result;
        std::exception_ptr error;
        try {
            result = co_await _compute();
        } catch (...) {
            error = std::current_exception();
        }
        if (alive.expired() || generation != _generation)
            co_return;
        _loading = false;
        _error = error;
        if (result)
            this->setValue(std::move(result));
        Q_EMIT _settle.settled();
    }

    Compute _compute;
    SettleSignal _settle;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    quint64 _generation = 0;
    bool _loading = true;
    std::exception_ptr _error;
};

// One holder per key, made on first use and kept with the family's owner until released.
// A family of derived values can be told to keep only so many members that nothing uses any
// more (the most recently asked for): the others are dropped when a new member is made, so
// that keys used once (old profiles, proxies, search texts) do not keep recomputing for ever.
template <typename Key, typename H, typename Less = std::less<Key>> class Family
{
public:
    using Factory = std::function<std::unique_ptr<H>(const Key&)>;
    static constexpr std::size_t keepAll = std::numeric_limits<std::size_t>::max();

    explicit Family(Factory factory, std::size_t idleKept = keepAll)
        : _factory(std::move(factory))
        , _idleKept(idleKept)
    { }

    H& operator()(const Key& key)
    {
        auto it = _members.find(key);
        if (it == _members.end()) {
            releaseIdle();
            it = _members.emplace(key, Member { _factory(key), 0 }).first;
        }
        it->second.lastUse = ++_uses;
        return *it->second.holder;
    }

    bool contains(const Key& key) const { return _members.count(key) > 0; }
    // Drops the holder of that key; the next use builds it afresh.
    void release(const Key& key) { _members.erase(key); }
    std::size_t size() const { return _members.size(); }

private:
    struct Member
    {
        std::unique_ptr<H> holder;
        quint64 lastUse;
    };

    void releaseIdle()
    {
        // Room is made for the member about to be added, which starts out idle.
        const std::size_t kept = _idleKept == 0 ? 0 : _idleKept - 1;
        if (_idleKept == keepAll || _members.size() <= kept)
            return;
        std::vector<std::pair<quint64, Key>> idle;
        for (const auto& [key, member] : _members)
            if (!member.holder->isInUse())
                idle.emplace_back(member.lastUse, key);
        if (idle.size() <= kept)
            return;
        std::sort(idle.begin(), idle.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        idle.resize(idle.size() - kept);
        for (const auto& entry : idle)
            _members.erase(entry.second);
    }

    Factory _factory;
    std::size_t _idleKept;
    quint64 _uses = 0;
    std::map<Key, Member, Less> _members;
};

} // namespace karvo
