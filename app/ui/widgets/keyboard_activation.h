#pragma once

// Enter and Return press the focused button, switch or row as Space does: a keyboard user
// expects both keys to do what the focused control says, wherever it stands (Qt's buttons take
// Enter only inside a dialog, and only some of them).

namespace karvo {

// Starts in every window of the application (once; later calls do nothing).
void installKeyboardActivation();

} // namespace karvo
