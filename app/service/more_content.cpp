#include "service/more_content.h"

#include "common/print.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "service/config_service.h"

namespace karvo {

QCoro::Task<std::optional<MoreLinkConfig>> loadMoreLinks(ApiService& api)
{
    const std::optional<RemoteConfig> config = ConfigService::remoteConfig();
    if (!config || config->more.trimmed().isEmpty())
        co_return std::nullopt;
    auto fetch = api.fetchMoreLinkConfig(config->more);
    std::optional<MoreLinkConfig> links = co_await std::move(fetch);
    // The fetch answers none on every failure.
    if (!links)
        throw ServiceError(l10n().cannotGetConfigError(), ServiceError::Kind::badData);
    co_return links;
}

QCoro::Task<QList<Carousel>> loadBanners(ConfigService& config)
{
    QList<Carousel> banners;
    try {
        auto fetch = config.fetchConfig();
        const RemoteConfig fetched = co_await std::move(fetch);
        for (const Carousel& banner : fetched.carousel) {
            if (!banner.carouselimages.trimmed().isEmpty())
                banners.append(banner);
        }
    } catch (...) {
        // No banners; nothing to show the user.
        commonPrint().log(
            QStringLiteral("banners unavailable: ") + errorText(std::current_exception()), LogLevel::warning);
        banners.clear();
    }
    co_return banners;
}

} // namespace karvo
