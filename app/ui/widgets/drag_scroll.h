#pragma once

// Every scroll area scrolls when dragged with the left button (a mouse, or a touch screen or
// pen through the mouse events Qt makes of them; trackpads already scroll by wheel events).
// The press still goes to the control under the pointer, so a click stays a click; once the
// pointer has moved past the drag distance the area takes over, and the pressed control lets
// go without acting. Nothing scrolls where a press-and-drag already means something else: text
// and its selection, sliders and scroll bars, and the widgets that mark themselves with
// `setOwnsDrag` (reordering, maps, swipes, sheet handles).

class QWidget;

namespace karvo {

// Starts for every window of the application (once; later calls do nothing).
void installDragScroll();

// Marks `widget` and everything inside it as handling its own drags.
void setOwnsDrag(QWidget* widget);

// Whether a press-and-drag on `widget` means something of its own rather than a scroll.
bool ownsDrag(const QWidget* widget);

} // namespace karvo
