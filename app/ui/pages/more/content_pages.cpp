#include "ui/pages/more/content_pages.h"

#include "ui/navigation/navigation.h"
#include "ui/pages/more/more_page.h"

namespace karvo {

void registerContentPages()
{
    navigation().setPageBuilder(PageLabel::more, [](QWidget* parent) -> QWidget* { return new MorePage(parent); });
}

} // namespace karvo
