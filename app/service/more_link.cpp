#include "service/more_link.h"

#include "service/remote_config.h"
#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;
using json::Required;

template <> struct karvo::service::RecordFields<MoreLink>
{
    static constexpr std::string_view name = "MoreLink";
    static constexpr auto list = std::make_tuple(field<Line>("text", "text", &MoreLink::text, Required),
        field<Text>("icon", "icon", &MoreLink::icon, Required),
        field<WebLink>("link", "link", &MoreLink::link, Required),
        field<Text>("needConnected", "needConnected", &MoreLink::needConnected));
};
KARVO_RECORD_CODEC(MoreLink)

template <> struct karvo::service::RecordFields<MoreLinkGroup>
{
    static constexpr std::string_view name = "MoreLinkGroup";
    static constexpr auto list = std::make_tuple(field<Line>("name", "name", &MoreLinkGroup::name, Required),
        field<ObjectList>("list", "list", &MoreLinkGroup::list, Required));
};
KARVO_RECORD_CODEC(MoreLinkGroup)

template <> struct karvo::service::RecordFields<MoreLinkConfig>
{
    static constexpr std::string_view name = "MoreLinkConfig";
    static constexpr auto list
        = std::make_tuple(field<ObjectList>("groups", "groups", &MoreLinkConfig::groups, Required));
};
KARVO_RECORD_CODEC(MoreLinkConfig)

namespace karvo {

KARVO_SERVICE_RECORD(MoreLink)
KARVO_SERVICE_RECORD(MoreLinkGroup)
KARVO_SERVICE_RECORD(MoreLinkConfig)

} // namespace karvo
