#pragma once

// Modal routes drawn over a window: a scrim (optionally a blurred picture of what lies
// behind) and content laid out by the subclass. They are child widgets of the window, so they
// work offscreen and in tests, and they are awaited, never run in a nested event loop:
//
//     const QVariant answer = co_await showDialog(this, new CommonDialog(...));
//
// Dialog content closes with `popRoute(this, value)`; a tap on the scrim (when dismissible) or
// Escape closes with nothing.

#include <functional>

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include "ui/navigation/route.h"
#include "ui/theme/fixed_colors.h"

class QTimer;

namespace karvo {

class Tween;

class ModalRoute : public RouteFrame
{
    Q_OBJECT

public:
    struct Options
    {
        bool dismissible = true;
        // Blurs what lies behind the scrim.
        bool blur = true;
        QColor barrier = fixedColors::blackAt(97);
        int enterMs = 150;
        int exitMs = 75;
        // Stays above what opens after it: a dialog shown while this one is open waits until it
        // has closed (a message about the user's data is read before a notice covers it). A
        // dialog opened from inside this one would wait for ever, so it opens none.
        bool keepAbove = false;
    };

    // Covers `window` (a top-level widget) and holds `content`, which it takes ownership of.
    ModalRoute(QWidget* window, QWidget* content, Options options);
    ~ModalRoute() override;

    QWidget* content() const { return _content; }
    const Options& options() const { return _options; }
    // Shows the route over everything else in its window, with its enter animation.
    void open();
    // 0 → 1 while entering, 1 → 0 while leaving.
    double progress() const { return _progress; }
    // How much of the scrim (and the blurred backdrop) shows: the progress, unless the route
    // moves on a clock of its own.
    virtual double barrierOpacity() const { return _progress; }
    // The blurred picture of what lies beneath (null while there is none to show).
    const QImage& backdrop() const { return _backdrop; }
    // After the window changed size or first showed, the picture is taken again this long
    // after the last change.
    static constexpr int retakeDelayMs = 100;

protected:
    // Places the content inside the window-sized route for the current progress.
    virtual void layoutContent() = 0;
    void dismantle() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Places the content again when its size hint changes while the route is open.
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    virtual void progressChanged();
    // Repaints the scrim after its opacity changed.
    void repaintBarrier();

private:
    void captureBackdrop();
    void retakeBackdrop();
    // `then` runs when the route comes to rest at `target`.
    void animateTo(double target, int durationMs, std::function<void()> then = {});
    // Keeps the keyboard in the route on top of its window: what lies behind it asks for the
    // focus in vain (a page shown under a dialog at start, say), and gets it when the route closes.
    void holdFocus(QWidget* old, QWidget* now);

    QPointer<QWidget> _window;
    // Where the keyboard was when the route opened; it goes back there when the route closes.
    QPointer<QWidget> _returnFocus;
    QWidget* _content;
    Options _options;
    QImage _backdrop;
    QTimer* _retake;
    Tween* _animation = nullptr;
    std::function<void()> _atRest;
    double _progress = 0;
};

// A dialog, centred, fading and growing in.
class DialogRoute : public ModalRoute
{
    Q_OBJECT

public:
    DialogRoute(QWidget* window, QWidget* content, Options options);

protected:
    void layoutContent() override;
    void progressChanged() override;
};

// A page opened from inside a modal route (a sheet): it covers the whole window above the
// routes already open, has no scrim, and closes like a pushed page (its back button, Escape).
class PageOverlayRoute : public ModalRoute
{
    Q_OBJECT

public:
    PageOverlayRoute(QWidget* window, QWidget* page);

protected:
    void layoutContent() override;
    void paintEvent(QPaintEvent* event) override;
};

// The window dialogs of `context` are shown in: its top-level window, or the application's
// root window when `context` is null.
QWidget* overlayWindow(const QWidget* context);
// The application's main window, for code without a widget at hand.
void setRootWindow(QWidget* window);
QWidget* rootWindow();

// Shows `content` as a modal dialog over the window of `context` and resolves to the value
// it is closed with (invalid when dismissed). Takes ownership of `content`. Opens once no route
// that keeps above is open in that window.
//
// Messages (snack bars, status cards) stay above every route: a widget of the window whose
// property "messageLayer" is true is raised again whenever a route opens.
QCoro::Task<QVariant> showDialog(const QWidget* context, QWidget* content, ModalRoute::Options options = {});

// Shows `page` as a full-window page over the open routes of the window of `context`; resolves
// to the value it is closed with. Takes ownership of `page`.
QCoro::Task<QVariant> showPageOverlay(const QWidget* context, QWidget* page);

// The open modal routes of a window, bottom first.
QList<ModalRoute*> openRoutes(const QWidget* window);

} // namespace karvo
