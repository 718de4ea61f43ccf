#pragma once

namespace karvo {

// Provides the notice centre that the notice banners and the dashboard open.
void registerNoticePages();

} // namespace karvo
