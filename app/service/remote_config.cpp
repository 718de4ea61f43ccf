#include "service/remote_config.h"

#include <QUrl>

#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;
using json::fieldVia;
using json::Required;

template <> struct karvo::json::Fields<Carousel>
{
    static constexpr std::string_view name = "Carousel";
    static constexpr auto list
        = std::make_tuple(fieldVia<Text>("Carouselimages", "carouselimages", &Carousel::carouselimages, Required),
            fieldVia<WebLink>("Carouseladdress", "carouseladdress", &Carousel::carouseladdress, Required));
};

template <> struct karvo::json::Fields<RemoteConfig>
{
    static constexpr std::string_view name = "RemoteConfig";
    static constexpr auto list
        = std::make_tuple(fieldVia<Text>("Authentication", "authentication", &RemoteConfig::authentication, Required),
            fieldVia<WebLink>("host_source", "hostSource", &RemoteConfig::hostSource, Required),
            fieldVia<WebLink>("Customer", "customer", &RemoteConfig::customer, Required),
            fieldVia<Text>("crisp", "crisp", &RemoteConfig::crisp, Required),
            fieldVia<Text>("InviteLink", "inviteLink", &RemoteConfig::inviteLink, Required),
            fieldVia<Text>("UpdateUrl", "updateUrl", &RemoteConfig::updateUrl, Required),
            fieldVia<ConverterInt>("notice", "notice", &RemoteConfig::notice),
            fieldVia<ConverterInt>("exchange", "exchange", &RemoteConfig::exchange),
            fieldVia<ConverterInt>("TrafficDetails", "trafficDetails", &RemoteConfig::trafficDetails),
            fieldVia<ConverterInt>("OnlineTicket", "onlineTicket", &RemoteConfig::onlineTicket),
            fieldVia<ConverterInt>("KnowledgeCenter", "knowledgeCenter", &RemoteConfig::knowledgeCenter),
            fieldVia<StringList>("hosts", "hosts", &RemoteConfig::hosts, Required),
            fieldVia<ObjectList>("Carousel", "carousel", &RemoteConfig::carousel, Required),
            fieldVia<StringList>("campusHosts", "campusHosts", &RemoteConfig::campusHosts),
            fieldVia<Text>("More", "more", &RemoteConfig::more));
};

namespace karvo {

KARVO_SERVICE_RECORD(Carousel)
KARVO_SERVICE_RECORD(RemoteConfig)

bool isWebLink(const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
        && !url.host().isEmpty();
}

} // namespace karvo
