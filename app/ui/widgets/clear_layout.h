#pragma once

class QLayout;
class QWidget;

namespace karvo {

// Empties a layout before it is filled anew: its widgets hide at once (until they are deleted
// they would still paint over their successors) and are deleted later, when no event of theirs
// is still being handled.
void clearLayout(QLayout* layout);

// Gives `host` a margin-less column layout holding only `child` (none when null): for widgets
// that wrap one other.
void placeIn(QWidget* host, QWidget* child);

} // namespace karvo
