#pragma once

// A route is whatever a user closes to go back: a page pushed on a navigator, a dialog, a
// sheet. Content never needs to know which: it closes its route with `popRoute(this, value)`,
// and whoever opened it gets the value from the awaited push or show.

#include <functional>

#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "common/future_ext.h"

namespace karvo {

class RouteFrame : public QWidget
{
    Q_OBJECT

public:
    explicit RouteFrame(QWidget* parent = nullptr);
    ~RouteFrame() override;

    // The route around `context` (itself included); null when there is none.
    static RouteFrame* of(const QWidget* context);

    // Closes the route with `result` (invalid: dismissed). Later calls do nothing.
    void pop(QVariant result = {});
    // A back request: the route's pop scopes decide; true when the route was popped.
    QCoro::Task<bool> maybePop();

    bool isPopped() const { return _popped; }
    // The value the route is closed with; invalid when dismissed or when the route was
    // destroyed unclosed.
    QCoro::Task<QVariant> result();

Q_SIGNALS:
    void popped(const QVariant& result);

protected:
    // Takes the route off screen; the frame may delete itself later.
    virtual void dismantle() = 0;

private:
    bool _popped = false;
    Completer<QVariant> _result;
};

// Closes the route that holds `context`; false when `context` stands in none.
bool popRoute(const QWidget* context, QVariant result = {});

// Wraps part of a route: a back request asks `onPop`, and the route closes only when it answers
// true while the scope still exists. A route never closes by itself while it holds a scope.
class CommonPopScope : public QWidget
{
    Q_OBJECT

public:
    using OnPop = std::function<QCoro::Task<bool>(QWidget* context)>;

    CommonPopScope(QWidget* child, OnPop onPop, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }
    // Asked by the route on a back request.
    QCoro::Task<bool> allowPop();

private:
    QWidget* _child;
    OnPop _onPop;
};

// While it exists, the application-level back handling does nothing (the scaffold's search bar
// keeps the shell from hiding the window while the user only wants to leave search).
class SystemBackBlock : public QWidget
{
    Q_OBJECT

public:
    explicit SystemBackBlock(QWidget* child, QWidget* parent = nullptr);
    ~SystemBackBlock() override;

    // What blocking calls: the application controller's back block, wired at start-up.
    static void setHooks(std::function<void()> backBlock, std::function<void()> unBackBlock);
    // How many blocks are in place now.
    static int activeBlocks();
};

} // namespace karvo
