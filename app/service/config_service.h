#pragma once

#include <memory>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "service/remote_config.h"

namespace karvo {

class ApiService;

namespace service {
struct HttpOptions;
}

// Finds a live service host. The remote configuration is published in several places at
// once (an object-storage file, a DNS TXT record read through two DNS-over-HTTPS resolvers);
// all are asked together, and the first document whose API hosts answer wins. The winning
// host becomes the REST client's base address.
class ConfigService
{
public:
    static ConfigService& instance();
    // `api` adopts each host this service selects.
    explicit ConfigService(ApiService& api);
    ~ConfigService();
    ConfigService(const ConfigService&) = delete;
    ConfigService& operator=(const ConfigService&) = delete;

    // The document of the first source whose hosts answer, or, when none does, of the first
    // source that delivered one. Throws KarvoError("所有配置源都失败") when none did.
    QCoro::Task<RemoteConfig> fetchConfig();
    // The Crisp website id of a freshly fetched configuration. Throws as `fetchConfig` does,
    // and KarvoError(`noFoundSubscription`) when the configuration names none.
    QCoro::Task<QString> fetchCrispWebsiteId();
    // The selected API base address ("<host>/api/v1"), or none. Never throws.
    QCoro::Task<std::optional<QString>> findAvailableHost();
    // True when a host is selected; otherwise lastError() says why. Never throws.
    QCoro::Task<bool> checkAvailability();
    // "CONFIG_ERROR", "API_HOST_ERROR", "UNKNOWN_ERROR", or none after a success.
    std::optional<QString> lastError() const;

    // The selected document, process-wide; none until a fetch succeeded.
    static std::optional<RemoteConfig> remoteConfig();

    // Time-outs of the discovery's own client (tests shorten them).
    service::HttpOptions& httpOptions();

    // Shared with the requests still in flight, which may outlive a finished race.
    struct Private;

private:
    std::shared_ptr<Private> d;
};

inline ConfigService& configService()
{
    return ConfigService::instance();
}

} // namespace karvo
