#pragma once

#include <optional>

#include <QString>

namespace karvo {

// The base URL of the service host that host discovery picked most recently; none until
// the first pick. Read at the moment of use (subscription URL rewrite, the REST client).
std::optional<QString> selectedServiceBaseUrl();
void setSelectedServiceBaseUrl(std::optional<QString> baseUrl);

} // namespace karvo
