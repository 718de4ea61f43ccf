#include "platform/service_host.h"

namespace karvo {

namespace {

// Only touched from the interface thread, like everything that discovers or uses hosts.
std::optional<QString>& slot()
{
    static std::optional<QString> baseUrl;
    return baseUrl;
}

} // namespace

std::optional<QString> selectedServiceBaseUrl()
{
    return slot();
}

void setSelectedServiceBaseUrl(std::optional<QString> baseUrl)
{
    slot() = std::move(baseUrl);
}

} // namespace karvo
