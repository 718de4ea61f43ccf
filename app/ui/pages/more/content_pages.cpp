#include "ui/pages/more/content_pages.h"

#include "ui/pages/more/more_page.h"
#include "ui/shell/navigation.h"

namespace karvo {

void registerContentPages()
{
    navigation().setPageBuilder(PageLabel::more, [](QWidget* parent) -> QWidget* { return new MorePage(parent); });
}

} // namespace karvo
