#include "ui/navigation/extend.h"

#include "ui/navigation/navigator.h"
#include "ui/navigation/window_metrics.h"

namespace karvo {

namespace {

ExtendPresenter& presenter()
{
    static ExtendPresenter p;
    return p;
}

} // namespace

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
    if (windowMetrics().isMobile() || props.forceFull || !presenter())
        co_return co_await pushPage(context, builder(SheetType::page));
    co_return co_await presenter()(context, std::move(builder), props);
}

void setExtendPresenter(ExtendPresenter p)
{
    presenter() = std::move(p);
}

} // namespace karvo
