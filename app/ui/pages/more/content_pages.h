#pragma once

namespace karvo {

// Puts the content pages into the application: the more page of the navigation, the notice
// centre the dashboard opens, and the knowledge centre of the account page.
void registerContentPages();

} // namespace karvo
