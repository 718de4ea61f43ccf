#pragma once

// How any page opens a plan's detail page: by the fetched plan through the destination the
// plans feature provides, or by id through the one fetch flow below.

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

#include "service/account_records.h"

class QWidget;

namespace karvo {

class ApiService;
class Clock;
class ServiceError;

// Pushes a fetched plan's page on the navigator around the context; completes when the page
// is popped. Without the plans feature: a placeholder page titled with the plan's name.
struct PlanDetailDestination
{
    using Result = QCoro::Task<>;
    Plan plan;
    std::optional<bool> selectResetOption;

    static Result fallback(QWidget* context, const PlanDetailDestination& destination);
};

// What the plan-detail fetch waits on; the application's service and clock when null.
struct PlanDetailFetch
{
    ApiService* api = nullptr;
    Clock* clock = nullptr;
    std::chrono::milliseconds timeout { std::chrono::seconds(30) };
};

// Fetches the plan's detail under a modal "Getting plan info..." dialog, then opens the
// PlanDetailDestination. A failure or a wait over `fetch.timeout` shows "Failed to get plan
// info: " and the reason in a snack bar. Nothing happens after the context has gone.
QCoro::Task<> openPlanDetail(
    QWidget* context, qint64 planId, std::optional<bool> selectResetOption = std::nullopt, PlanDetailFetch fetch = {});

// The reason the user reads after "Failed to get plan info: ", by the kind of failure.
QString planDetailErrorText(const ServiceError& error);

} // namespace karvo
