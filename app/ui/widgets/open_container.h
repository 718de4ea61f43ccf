#pragma once

// `OpenContainer`: the container transform of list rows. The closed widget (the row) grows into
// the opened widget (a page filling the navigator's area) and shrinks back into the row when the
// page closes; the value the page closes with goes to `onClosed`.
//
// The page closes with `popRoute(page, value)` or the close action it is built with; the back
// action (Escape) asks its pop scopes first.

#include <functional>

#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace karvo {

class AnimationController;

struct OpenContainerOptions
{
    int transitionDurationMs = 300;
    // A tap anywhere on the closed widget opens the container.
    bool tappable = true;
};

class OpenContainer : public QWidget
{
    Q_OBJECT

public:
    using OpenAction = std::function<void()>;
    using CloseAction = std::function<void(QVariant)>;
    using ClosedBuilder = std::function<QWidget*(OpenAction open)>;
    using OpenBuilder = std::function<QWidget*(CloseAction close)>;
    // Receives the value the page was closed with (invalid for none). It is called even when
    // the row has gone meanwhile, so it must not reach into the row.
    using OnClosed = std::function<void(const QVariant&)>;

    using Options = OpenContainerOptions;

    OpenContainer(ClosedBuilder closedBuilder, OpenBuilder openBuilder, OnClosed onClosed = {},
        QWidget* parent = nullptr, Options options = {});

    QWidget* closedWidget() const { return _closed; }
    bool isOpen() const { return _isOpen; }
    // The transition of the open container; null while closed.
    AnimationController* animation() const;
    // The opened page; null while closed.
    QWidget* openedWidget() const;

    // Opens the page and resolves, once it is closed, to the value it was closed with.
    QCoro::Task<QVariant> openContainer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OpenBuilder _openBuilder;
    OnClosed _onClosed;
    Options _options;
    QWidget* _closed;
    QPointer<QWidget> _route;
    bool _isOpen = false;
};

// The same transform from any widget (a row that is not wrapped in an OpenContainer): `closed`
// grows into the page `openBuilder` makes and the value the page closes with is the result.
// `opened`, when given, receives the route as soon as it exists.
QCoro::Task<QVariant> showOpenContainer(QWidget* closed, OpenContainer::OpenBuilder openBuilder, int durationMs = 300,
    std::function<void(QWidget*)> opened = {});

} // namespace karvo
