#pragma once

// Keyboard focus made visible. While the user moves through the interface with the keyboard
// (Tab, Shift+Tab, a shortcut), a ring in the theme's secondary colour outlines the focused
// control; a mouse press hides it again, as a browser's focus-visible does. One ring serves
// every control: buttons, icon buttons, switches, cards, rows and lists alike.
//
// A control that draws its own focus (text fields, the navigation destinations) sets the
// property "ownFocusIndicator" to true; one with a shape of its own sets "focusRingRadius".

#include <QFocusFrame>
#include <QPointer>

namespace karvo {

// The ring of one window: a child on top of everything else in it, blind to the mouse. A focus
// frame, so that screen readers leave it out of the window's tree: it is no control.
class FocusRing : public QFocusFrame
{
    Q_OBJECT

public:
    explicit FocusRing(QWidget* window);

    // Outlines `target` (a descendant of the window), or nothing.
    void setTarget(QWidget* target);
    QWidget* target() const { return _target; }
    // Moves the ring to where its target is now.
    void place();

    // The corner radius used for `widget`.
    static double radiusFor(const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> _target;
    double _radius = 0;
};

// Starts following the keyboard focus in every window of the application (once; later calls do
// nothing).
void installFocusRing();
// The control the ring outlines now, if one is shown.
QWidget* focusRingTarget();

} // namespace karvo
