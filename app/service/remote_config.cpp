#include "service/remote_config.h"

#include <QUrl>

#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;
using json::Required;

template <> struct karvo::service::RecordFields<Carousel>
{
    static constexpr std::string_view name = "Carousel";
    static constexpr auto list
        = std::make_tuple(field<Text>("Carouselimages", "carouselimages", &Carousel::carouselimages, Required),
            field<WebLink>("Carouseladdress", "carouseladdress", &Carousel::carouseladdress, Required));
};
KARVO_RECORD_CODEC(Carousel)

template <> struct karvo::service::RecordFields<RemoteConfig>
{
    static constexpr std::string_view name = "RemoteConfig";
    static constexpr auto list
        = std::make_tuple(field<Text>("Authentication", "authentication", &RemoteConfig::authentication, Required),
            field<WebLink>("host_source", "hostSource", &RemoteConfig::hostSource, Required),
            field<WebLink>("Customer", "customer", &RemoteConfig::customer, Required),
            field<Text>("crisp", "crisp", &RemoteConfig::crisp, Required),
            field<Text>("InviteLink", "inviteLink", &RemoteConfig::inviteLink, Required),
            field<Text>("UpdateUrl", "updateUrl", &RemoteConfig::updateUrl, Required),
            field<ConverterInt>("notice", "notice", &RemoteConfig::notice),
            field<ConverterInt>("exchange", "exchange", &RemoteConfig::exchange),
            field<ConverterInt>("TrafficDetails", "trafficDetails", &RemoteConfig::trafficDetails),
            field<ConverterInt>("OnlineTicket", "onlineTicket", &RemoteConfig::onlineTicket),
            field<ConverterInt>("KnowledgeCenter", "knowledgeCenter", &RemoteConfig::knowledgeCenter),
            field<StringList>("hosts", "hosts", &RemoteConfig::hosts, Required),
            field<ObjectList>("Carousel", "carousel", &RemoteConfig::carousel, Required),
            field<StringList>("campusHosts", "campusHosts", &RemoteConfig::campusHosts),
            field<Text>("More", "more", &RemoteConfig::more));
};
KARVO_RECORD_CODEC(RemoteConfig)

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
