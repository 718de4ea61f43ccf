#pragma once

// Where every feature puts its pages into the application: the top-level pages by label
// (ui/navigation/navigation.h), the tools hub, and the named routes (ui/navigation/routes.h).

namespace karvo {

// Runs each feature's own registration once; later calls do nothing. Called at start-up
// before the first page opens (and by tests and the gallery that show whole pages).
void registerFeaturePages();

} // namespace karvo
