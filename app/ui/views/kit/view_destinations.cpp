#include "ui/views/kit/view_destinations.h"

namespace karvo {

ProxyGroupTabs::~ProxyGroupTabs() = default;

} // namespace karvo

#include "moc_view_destinations.cpp"
