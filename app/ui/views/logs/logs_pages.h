#pragma once

namespace karvo {

// Puts the logs page into the navigation.
void registerLogsPages();

} // namespace karvo
