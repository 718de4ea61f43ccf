// The account pages when the service has nothing to show and when it fails, through scripted
// answers of the in-process demo service (each answer serves one page build).

#include "gallery_fakes.h"
#include "gallery_registry.h"
#include "orders_page.h"
#include "ui/pages/knowledge/knowledge_center_page.h"
#include "ui/pages/notice/notice_page.h"
#include "ui/pages/orders/orders_fragment.h"
#include "ui/pages/plans/plans_fragment.h"
#include "ui/pages/tickets/ticket_list_page.h"
#include "ui/pages/tickets/traffic_detail_page.h"

using namespace karvo;
using namespace Qt::StringLiterals;

namespace {

enum class Answer
{
    empty,
    failure,
};

// The next request to `path` gets an empty list or a server error.
void script(const QString& path, Answer answer)
{
    standin::DemoService& service = gallery::demoService();
    service.clearRules();
    standin::Rule rule;
    rule.path = u"/api/v1"_s + path;
    rule.times = 1;
    if (answer == Answer::empty) {
        rule.body = R"({"status":"success","message":"","data":[]})";
    } else {
        rule.status = 500;
        rule.body = R"({"status":"fail","message":"Internal Server Error","data":null})";
    }
    service.addRule(rule);
}

struct StatePage
{
    const char16_t* id;
    const char16_t* title;
    const char16_t* path;
    std::function<QWidget*()> build;
};

const bool serviceStatesRegistered = [] {
    const StatePage pages[] = {
        { u"77-orders", u"Orders", u"/user/order/fetch", [] { return gallery::ordersPage(); } },
        { u"81-tickets", u"Tickets", u"/user/ticket/fetch", [] { return static_cast<QWidget*>(new TicketListPage); } },
        { u"83-traffic", u"Traffic detail", u"/user/stat/getTrafficLog",
            [] { return static_cast<QWidget*>(new TrafficDetailPage); } },
        { u"70-plans", u"Plans", u"/user/plan/fetch", [] { return static_cast<QWidget*>(new PlansFragment); } },
        { u"93-notice-page", u"Notice centre", u"/user/notice/fetch",
            [] { return static_cast<QWidget*>(new NoticePage); } },
        { u"95-knowledge", u"Knowledge centre", u"/user/knowledge/fetch",
            [] { return static_cast<QWidget*>(new KnowledgeCenterPage); } },
    };
    for (const StatePage& page : pages) {
        for (const Answer answer : { Answer::empty, Answer::failure }) {
            const QString suffix = answer == Answer::empty ? u"-empty"_s : u"-failed"_s;
            const QString path = QString::fromUtf16(page.path);
            gallery::add(QString::fromUtf16(page.id) + suffix,
                QString::fromUtf16(page.title) + (answer == Answer::empty ? u": nothing yet"_s : u": load failed"_s),
                [path, answer, build = page.build] {
                    script(path, answer);
                    return build();
                });
        }
    }
    return true;
}();

} // namespace
