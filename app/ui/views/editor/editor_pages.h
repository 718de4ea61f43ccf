#pragma once

namespace karvo {

// Plugs the full-window editor into the features that edit a text (the override scripts).
void registerEditorPages();

} // namespace karvo
