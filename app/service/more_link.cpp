#include "service/more_link.h"

#include "service/remote_config.h"
#include "service/service_readers.h"

using namespace karvo;
using namespace karvo::service;
using json::fieldVia;
using json::Required;

template <> struct karvo::json::Fields<MoreLink>
{
    static constexpr std::string_view name = "MoreLink";
    static constexpr auto list = std::make_tuple(fieldVia<Text>("text", "text", &MoreLink::text, Required),
        fieldVia<Text>("icon", "icon", &MoreLink::icon, Required),
        fieldVia<WebLink>("link", "link", &MoreLink::link, Required),
        fieldVia<Text>("needConnected", "needConnected", &MoreLink::needConnected));
};

template <> struct karvo::json::Fields<MoreLinkGroup>
{
    static constexpr std::string_view name = "MoreLinkGroup";
    static constexpr auto list = std::make_tuple(fieldVia<Text>("name", "name", &MoreLinkGroup::name, Required),
        fieldVia<ObjectList>("list", "list", &MoreLinkGroup::list, Required));
};

template <> struct karvo::json::Fields<MoreLinkConfig>
{
    static constexpr std::string_view name = "MoreLinkConfig";
    static constexpr auto list
        = std::make_tuple(fieldVia<ObjectList>("groups", "groups", &MoreLinkConfig::groups, Required));
};

namespace karvo {

KARVO_SERVICE_RECORD(MoreLink)
KARVO_SERVICE_RECORD(MoreLinkGroup)
KARVO_SERVICE_RECORD(MoreLinkConfig)

} // namespace karvo
