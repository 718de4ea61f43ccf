#include "ui/navigation/extend.h"

#include "ui/navigation/destinations.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/window_metrics.h"

namespace karvo {

namespace {

// Whether `context` stands in a modal route rather than in a navigator's page.
bool inModalRoute(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (qobject_cast<const Navigator*>(w))
            return false;
        if (qobject_cast<const ModalRoute*>(w))
            return true;
    }
    return false;
}

} // namespace

QCoro::Task<QVariant> pushPage(const QWidget* context, QWidget* page)
{
    if (inModalRoute(context))
        co_return co_await showPageOverlay(context, page);
    Navigator* navigator = Navigator::of(context);
    if (!navigator) {
        delete page;
        co_return QVariant();
    }
    co_return co_await navigator->push(page);
}

void popToFirstRoute(const QWidget* context)
{
    // The navigator first: `context` may stand in a route about to close.
    Navigator* navigator = Navigator::of(context);
    const QList<ModalRoute*> open = openRoutes(overlayWindow(context));
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        (*it)->pop();
    if (navigator) {
        while (navigator->canPop())
            navigator->pop();
    }
}

QCoro::Task<QVariant> showExtend(const QWidget* context, SheetBuilder builder, ExtendProps props)
{
    const SideSheetDestination sheet { std::move(builder), props };
    if (windowMetrics().isMobile() || props.forceFull || !destinations().provides(sheet))
        co_return co_await pushPage(context, sheet.builder(SheetType::page));
    // The registry's handlers take the context as a page does; nothing here changes it.
    co_return co_await destinations().open(const_cast<QWidget*>(context), sheet);
}

} // namespace karvo
