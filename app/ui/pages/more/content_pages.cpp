#include "ui/pages/more/content_pages.h"

#include <QPointer>

#include "ui/pages/knowledge/knowledge_center_page.h"
#include "ui/pages/more/more_page.h"
#include "ui/pages/notice/notice_page.h"
#include "ui/pages/notice/notice_rendering.h"
#include "ui/pages/profile/profile_pages.h"
#include "ui/shell/navigation.h"

namespace karvo {

void registerContentPages()
{
    navigation().setPageBuilder(PageLabel::more, [](QWidget* parent) -> QWidget* { return new MorePage(parent); });
    setNoticeCenterOpener([](const QWidget* context) { showNoticeCenter(context); });
    setSupportPage(SupportEntry::knowledgeCenter, [] {
        auto* page = new KnowledgeCenterPage(false);
        QPointer<KnowledgeCenterPage> target(page);
        return SupportPage { page, [target]() -> QCoro::Task<> {
                                if (target) {
                                    auto refreshing = target->refresh();
                                    co_await std::move(refreshing);
                                }
                            } };
    });
}

} // namespace karvo
