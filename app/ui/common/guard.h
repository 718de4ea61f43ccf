#pragma once

// After every co_await in a widget the widget may be gone. Take a guard before the first
// suspension and test it after each one:
//
//     auto alive = guard(this);
//     const auto reply = co_await fetch();
//     if (!alive)
//         co_return;
//
// The guard is a QPointer: it turns null as soon as the object is destroyed, and it lives in
// the coroutine frame, not in the widget.

#include <QObject>
#include <QPointer>

namespace karvo {

template <typename T> class Guard
{
public:
    explicit Guard(T* object)
        : _object(object)
    { }

    explicit operator bool() const { return !_object.isNull(); }
    bool alive() const { return !_object.isNull(); }
    T* get() const { return _object.data(); }
    T* operator->() const { return _object.data(); }

private:
    QPointer<T> _object;
};

template <typename T> Guard<T> guard(T* object)
{
    return Guard<T>(object);
}

} // namespace karvo
