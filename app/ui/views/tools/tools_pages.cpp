#include "ui/views/tools/tools_pages.h"

#include "ui/shell/navigation.h"
#include "ui/views/tools/resources_view.h"
#include "ui/views/tools/tools_view.h"

namespace karvo {

void registerToolsPages()
{
    navigation().setToolsBuilder([](QWidget* parent) -> QWidget* { return new ToolsView(parent); });
    navigation().setPageBuilder(
        PageLabel::resources, [](QWidget* parent) -> QWidget* { return new ResourcesView(parent); });
}

} // namespace karvo
