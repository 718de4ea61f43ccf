#pragma once

class QLayout;

namespace karvo {

// Empties a layout before it is filled anew: its widgets hide at once (until they are deleted
// they would still paint over their successors) and are deleted later, when no event of theirs
// is still being handled.
void clearLayout(QLayout* layout);

} // namespace karvo
