#pragma once

// Secondary content in the form the window's width allows: a pushed page in the mobile layout,
// otherwise a modal side sheet. The side sheet itself is provided by the sheets module as the
// SideSheetDestination; until then every form is a page.

#include <functional>
#include <optional>

#include <QVariant>

#include <qcoro/qcorotask.h>

class QWidget;

namespace karvo {

enum class SheetType
{
    page,
    bottomSheet,
    sideSheet
};

struct ExtendProps
{
    // Width limit of the side sheet; 360 when absent.
    std::optional<double> maxWidth;
    bool blur = true;
    // A page even outside the mobile layout.
    bool forceFull = false;

    bool operator==(const ExtendProps&) const = default;
};

using SheetBuilder = std::function<QWidget*(SheetType type)>;

// The content as a modal side sheet; resolves to the value it closes with.
struct SideSheetDestination
{
    using Result = QCoro::Task<QVariant>;
    SheetBuilder builder;
    ExtendProps props;
};

// Shows the content and resolves to the value it closes with.
QCoro::Task<QVariant> showExtend(const QWidget* context, SheetBuilder builder, ExtendProps props = {});
// Pushes `page` on the navigator of `context`; from inside a sheet or dialog, shows it as a
// full-window page above the open routes instead (the navigator lies beneath them).
QCoro::Task<QVariant> pushPage(const QWidget* context, QWidget* page);
// Back to the first page: closes every route open in the window of `context` (sheets, dialogs,
// pages shown over them) and pops every page pushed on the navigator of `context`.
void popToFirstRoute(const QWidget* context);

} // namespace karvo
