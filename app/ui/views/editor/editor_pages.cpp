#include "ui/views/editor/editor_pages.h"

#include "ui/navigation/destinations.h"
#include "ui/views/editor/editor_page.h"
#include "ui/views/kit/view_destinations.h"

namespace karvo {

void registerEditorPages()
{
    destinations().provide<EditorPageDestination>([](QWidget*, const EditorPageDestination& destination) {
        return static_cast<QWidget*>(new EditorPage(
            destination.title, destination.content, destination.languages, destination.onSave, destination.onPop));
    });
}

} // namespace karvo
