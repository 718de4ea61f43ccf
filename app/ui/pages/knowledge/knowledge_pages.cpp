#include "ui/pages/knowledge/knowledge_pages.h"

#include <QPointer>

#include "ui/navigation/destinations.h"
#include "ui/pages/kit/account_destinations.h"
#include "ui/pages/knowledge/knowledge_center_page.h"

namespace karvo {

void registerKnowledgePages()
{
    destinations().provide<SupportPageDestination>(
        SupportEntry::knowledgeCenter, [](QWidget*, const SupportPageDestination&) {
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
