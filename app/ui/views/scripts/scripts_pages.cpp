#include "ui/views/scripts/scripts_pages.h"

#include "ui/navigation/destinations.h"
#include "ui/views/kit/view_destinations.h"
#include "ui/views/scripts/scripts_view.h"

namespace karvo {

void registerScriptsPages()
{
    destinations().provide<ScriptsPageDestination>(
        [](QWidget*, const ScriptsPageDestination& destination) { return buildScriptsPage(*destination.controller); });
}

} // namespace karvo
