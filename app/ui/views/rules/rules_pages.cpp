#include "ui/views/rules/rules_pages.h"

#include "ui/navigation/destinations.h"
#include "ui/views/kit/view_destinations.h"
#include "ui/views/rules/added_rules_view.h"

namespace karvo {

void registerRulesPages()
{
    destinations().provide<AddedRulesPageDestination>(
        [](QWidget*, const AddedRulesPageDestination&) { return buildAddedRulesPage(); });
}

} // namespace karvo
