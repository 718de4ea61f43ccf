#pragma once

// What the more page loads: the link groups named by the remote configuration, and the
// configuration's banners.

#include <optional>

#include <QList>

#include <qcoro/qcorotask.h>

#include "service/more_link.h"
#include "service/remote_config.h"

namespace karvo {

class ApiService;
class ConfigService;

// The links from the address the held remote configuration names under "More" (no new fetch
// of the configuration); none when there is no configuration or it names none. Throws a
// ServiceError with the `cannotGetConfigError` text when the links cannot be had.
QCoro::Task<std::optional<MoreLinkConfig>> loadMoreLinks(ApiService& api);

// The entries with an image of a freshly fetched remote configuration, in order; none (and a
// line in the log) when the configuration cannot be fetched. Never throws.
QCoro::Task<QList<Carousel>> loadBanners(ConfigService& config);

} // namespace karvo
