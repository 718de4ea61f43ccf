#include "ui/pages/notice/notice_pages.h"

#include "ui/navigation/destinations.h"
#include "ui/pages/notice/notice_page.h"
#include "ui/pages/notice/notice_rendering.h"

namespace karvo {

void registerNoticePages()
{
    destinations().provide<NoticeCenterDestination>(
        [](QWidget* context, const NoticeCenterDestination&) { showNoticeCenter(context); });
}

} // namespace karvo
