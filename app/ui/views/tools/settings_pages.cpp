#include "ui/views/tools/settings_pages.h"

#include "ui/navigation/navigation.h"
#include "ui/views/tools/resources_view.h"
#include "ui/views/tools/tools_view.h"

namespace karvo {

void registerSettingsPages()
{
    navigation().setToolsBuilder([](QWidget* parent) -> QWidget* { return new ToolsView(parent); });
    navigation().setPageBuilder(
        PageLabel::resources, [](QWidget* parent) -> QWidget* { return new ResourcesView(parent); });
}

} // namespace karvo
