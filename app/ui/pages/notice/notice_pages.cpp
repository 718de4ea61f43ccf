#include "ui/pages/notice/notice_pages.h"

#include "common/task.h"
#include "ui/navigation/destinations.h"
#include "ui/pages/kit/account_destinations.h"
#include "ui/pages/notice/notice_page.h"
#include "ui/pages/notice/notice_rendering.h"

namespace karvo {

void registerNoticePages()
{
    destinations().provide<NoticeCenterDestination>(
        [](QWidget* context, const NoticeCenterDestination&) { showNoticeCenter(context); });
    destinations().provide<NoticeDialogDestination>([](QWidget* context, const NoticeDialogDestination& notice) {
        runDetached(NoticeDialog::show(context, notice.title, notice.content), QStringLiteral("notice"));
    });
    destinations().provide<NoticeBarDestination>(
        [](QWidget*, const NoticeBarDestination&) -> QWidget* { return new ScrollingNoticeBar; });
}

} // namespace karvo
