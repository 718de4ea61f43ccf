#include "ui/views/scripts/scripts_pages.h"

#include "ui/navigation/destinations.h"
#include "ui/views/config/advanced_config_view.h"
#include "ui/views/rules/added_rules_view.h"
#include "ui/views/scripts/scripts_view.h"

namespace karvo {

void registerScriptsPages()
{
    destinations().provide<AddedRulesPageDestination>(
        [](QWidget*, const AddedRulesPageDestination&) { return buildAddedRulesPage(); });
    destinations().provide<ScriptsPageDestination>(
        [](QWidget*, const ScriptsPageDestination& destination) { return buildScriptsPage(*destination.controller); });
}

} // namespace karvo
