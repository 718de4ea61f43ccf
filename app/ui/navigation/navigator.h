#pragma once

// A stack of pages in one area of a window. `push` shows a page over the current one and
// resolves, when the page is popped, to the value it was popped with:
//
//     const QVariant picked = co_await Navigator::of(this)->push(new PickerPage);
//
// Pages close themselves with `popRoute(this, value)`; the back action (`maybePop`) asks the
// page's pop scopes first.

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QStackedWidget;

namespace karvo {

class RouteFrame;

class Navigator : public QWidget
{
    Q_OBJECT

public:
    // `root` is the page that is always there (may be null: an empty stack).
    explicit Navigator(QWidget* root = nullptr, QWidget* parent = nullptr);
    ~Navigator() override;

    // The nearest navigator around `context`, else the root navigator.
    static Navigator* of(const QWidget* context);
    // The application's main navigator (the shell's), when one is set.
    static Navigator* root();
    static void setRoot(Navigator* navigator);

    // Takes ownership of `page`; resolves to its popped value (invalid: popped without one,
    // or the navigator went away).
    QCoro::Task<QVariant> push(QWidget* page);
    // Replaces the root page; the pushed pages stay.
    void setRootPage(QWidget* page);

    int depth() const;
    bool canPop() const;
    QWidget* currentPage() const;
    QWidget* rootPage() const;

    // Pops the top page (never the root page) without asking its scopes.
    void pop(QVariant result = {});
    // The back action: the top page's pop scopes decide. False at the root.
    QCoro::Task<bool> maybePop();

Q_SIGNALS:
    void currentChanged(QWidget* page);

private:
    friend class PageRoute;
    void remove(RouteFrame* frame);

    QStackedWidget* _stack;
    QPointer<QWidget> _rootPage;
    QList<QPointer<RouteFrame>> _routes;
};

} // namespace karvo
