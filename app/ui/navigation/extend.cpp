#include "ui/navigation/extend.h"

#include "ui/navigation/destinations.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/window_metrics.h"

namespace karvo {

QCoro::Task<QVariant> pushPage(const QWidget* context, QWidget* page)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator) {
        delete page;
        co_return QVariant();
    }
    co_return co_await navigator->push(page);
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
