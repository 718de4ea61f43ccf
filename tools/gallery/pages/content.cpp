// The notice window and ticker, the notice centre, the knowledge centre and its articles, and
// the more page, over the in-process demo service, signed in as the demo user.

#include <QVBoxLayout>

#include "common/task.h"
#include "demo_service.h"
#include "gallery_fakes.h"
#include "gallery_registry.h"
#include "platform/service_host.h"
#include "service/api_service.h"
#include "service/config_service.h"
#include "service/service_settings.h"
#include "ui/pages/knowledge/knowledge_center_page.h"
#include "ui/pages/knowledge/knowledge_detail_page.h"
#include "ui/pages/more/more_page.h"
#include "ui/pages/notice/notice_page.h"
#include "ui/pages/notice/notice_rendering.h"
#include "ui/widgets/sheets.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

QString noticeContent(int id)
{
    for (const auto& notice : gallery::demoService().fixture(u"notices"_s)) {
        if (notice["id"] == id)
            return json::qstr(notice["content"].get<std::string>());
    }
    return {};
}

void showNotice(QWidget* page, const QString& title, const QString& content)
{
    gallery::after(
        50, page, [page, title, content] { runDetached(NoticeDialog::show(page, title, content), u"notice"_s); });
}

const bool contentRegistered = [] {
    gallery::add(
        u"90-notice-dialog"_s, u"Notice window (Markdown)"_s,
        [] {
            gallery::demoService();
            return new QWidget;
        },
        [](QWidget* page) {
            const QString content = noticeContent(9)
                + u"\n\n| 时段 | 回复时间 |\n|---|---|\n| 除夕至初三 | 24 小时内 |\n"
                  u"| 其余时间 | 2 小时内 |\n\n> 节点维护期间可能短暂断线。\n\n"
                  u"使用 `Ctrl+R` 刷新，详见 [帮助中心](https://example.com/help)。"_s;
            showNotice(page, u"春节假期客服安排"_s, content);
        });
    gallery::add(
        u"91-notice-dialog-html"_s, u"Notice window (HTML, pictures)"_s,
        [] {
            gallery::demoService();
            return new QWidget;
        },
        [](QWidget* page) { showNotice(page, u"Pictures and links"_s, noticeContent(5)); });
    gallery::add(u"92-notice-bar"_s, u"Notice ticker"_s, [] {
        gallery::demoService();
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(new ScrollingNoticeBar);
        column->addStretch(1);
        return page;
    });
    gallery::add(u"93-notice-page"_s, u"Notice centre"_s, [] {
        gallery::demoService();
        return new NoticePage;
    });
    gallery::add(
        u"94-notice-page-open"_s, u"Notice centre (cards open)"_s,
        [] {
            gallery::demoService();
            return new NoticePage;
        },
        [](QWidget* page) {
            gallery::after(200, page, [page] {
                auto* notices = static_cast<NoticePage*>(page);
                notices->toggleExpanded(0);
                notices->toggleExpanded(2);
            });
        });
    gallery::add(u"95-knowledge"_s, u"Knowledge centre"_s, [] {
        gallery::demoService();
        return new KnowledgeCenterPage;
    });
    gallery::add(u"96-knowledge-article"_s, u"Knowledge article"_s, [] {
        gallery::demoService();
        return new KnowledgeDetailPage(4);
    });
    gallery::add(
        u"97-more"_s, u"More page"_s,
        [] {
            gallery::demoService();
            return new MorePage;
        },
        [](QWidget* page) {
            // Reloaded once the configuration of the gallery's start has come.
            gallery::after(
                250, page, [page] { runDetached(static_cast<MorePage*>(page)->refreshWithDebounce(), u"more"_s); });
        });
    gallery::add(
        u"98-notice-centre-sheet"_s, u"Notice centre (side sheet)"_s,
        [] {
            gallery::demoService();
            return new QWidget;
        },
        [](QWidget* page) {
            installSheetPresenter();
            gallery::after(50, page, [page] { showNoticeCenter(page); });
        },
        // The sheet open with its notices come: while they load its only control is the close
        // button, which Tab rightly keeps.
        [](QWidget* page) {
            const auto* notices = page->window()->findChild<NoticePage*>();
            return notices && !notices->isLoading() && (!notices->notices().isEmpty() || notices->errorText());
        });
    gallery::add(
        u"99-knowledge-article-sheet"_s, u"Knowledge article (side sheet)"_s,
        [] {
            gallery::demoService();
            return new KnowledgeCenterPage;
        },
        [](QWidget* page) {
            installSheetPresenter();
            gallery::after(150, page, [page] {
                KnowledgeItem item;
                item.id = 4;
                item.title = u"Checking a slow node"_s;
                static_cast<KnowledgeCenterPage*>(page)->navigateToDetail(item);
            });
        });
    return true;
}();

} // namespace
