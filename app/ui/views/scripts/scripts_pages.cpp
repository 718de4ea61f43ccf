#include "ui/views/scripts/scripts_pages.h"

#include "ui/views/config/advanced_config_view.h"
#include "ui/views/rules/added_rules_view.h"
#include "ui/views/scripts/scripts_view.h"

namespace karvo {

void registerScriptsPages()
{
    AdvancedConfigView::setAddedRulesPage([](AppController&) { return buildAddedRulesPage(); });
    AdvancedConfigView::setScriptsPage([](AppController& controller) { return buildScriptsPage(controller); });
}

} // namespace karvo
