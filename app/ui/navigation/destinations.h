#pragma once

// Where one part of the interface opens what another feature builds, without including it.
// A destination is a small struct that names what to open and declares the `Result` of
// opening it; the feature that builds it provides one handler at start-up (from its
// registerXPages function), and any page opens it with
//
//     destinations().open(this, PlanDetailDestination { plan });
//
// A destination nobody provides runs its own static `fallback(context, destination)` when it
// has one, and otherwise yields an empty `Result`. Tests provide their own handler with
// `ProvidedDestination`, which puts the previous one back when it ends.

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>

class QWidget;

namespace karvo {

class Destinations
{
public:
    template <class D> using Handler = std::function<typename D::Result(QWidget* context, const D& destination)>;

    // From now on `open` of a D runs `handler`; an empty handler withdraws the destination.
    // A destination with a `key()` (one struct for several pages, such as the support entries)
    // is provided key by key.
    template <class D> void provide(Handler<D> handler) { provide<D>(0, std::move(handler)); }
    template <class D, class Key> void provide(Key key, Handler<D> handler)
    {
        const Slot slot { typeid(D), static_cast<int>(key) };
        if (handler)
            _handlers[slot] = std::make_shared<Handler<D>>(std::move(handler));
        else
            _handlers.erase(slot);
    }

    template <class D> bool provides(const D& destination) const { return find<D>(keyOf(destination)) != nullptr; }

    template <class D> typename D::Result open(QWidget* context, const D& destination) const
    {
        if (const Handler<D>* handler = find<D>(keyOf(destination)))
            return (*handler)(context, destination);
        if constexpr (requires { D::fallback(context, destination); })
            return D::fallback(context, destination);
        else
            return typename D::Result();
    }

    // The handler now provided for D under `key`, or an empty one.
    template <class D, class Key = int> Handler<D> handler(Key key = {}) const
    {
        const Handler<D>* found = find<D>(static_cast<int>(key));
        return found ? *found : Handler<D>();
    }

private:
    using Slot = std::pair<std::type_index, int>;

    template <class D> static int keyOf(const D& destination)
    {
        if constexpr (requires { destination.key(); })
            return static_cast<int>(destination.key());
        else
            return 0;
    }

    template <class D> const Handler<D>* find(int key) const
    {
        const auto found = _handlers.find(Slot { typeid(D), key });
        return found == _handlers.end() ? nullptr : static_cast<const Handler<D>*>(found->second.get());
    }

    std::map<Slot, std::shared_ptr<void>> _handlers;
};

// The application's one registry.
Destinations& destinations();

// Provides a handler for D (under `key`) while it lives, then restores the one before it.
template <class D> class ProvidedDestination
{
public:
    explicit ProvidedDestination(Destinations::Handler<D> handler)
        : ProvidedDestination(0, std::move(handler))
    { }
    template <class Key>
    ProvidedDestination(Key key, Destinations::Handler<D> handler)
        : _key(static_cast<int>(key))
        , _previous(destinations().handler<D>(_key))
    {
        destinations().provide<D>(_key, std::move(handler));
    }
    ~ProvidedDestination() { destinations().provide<D>(_key, std::move(_previous)); }
    ProvidedDestination(const ProvidedDestination&) = delete;
    ProvidedDestination& operator=(const ProvidedDestination&) = delete;

private:
    int _key;
    Destinations::Handler<D> _previous;
};

} // namespace karvo
