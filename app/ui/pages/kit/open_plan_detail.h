#pragma once

// How any page opens a plan's detail page, in one place: the plan is fetched by id through an
// action runner, then its page opens through PlanDetailDestination, which the plans feature
// provides. The plans tab fetches with its own runner (the plan's card shows the wait); the
// account page and the dashboard call openPlanDetail (a modal dialog shows the wait).

#include <chrono>
#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

#include "service/account_records.h"
#include "ui/pages/kit/account_destinations.h"
#include "ui/pages/kit/action_runner.h"

class QWidget;

namespace karvo {

class ApiService;
class Clock;
class ServiceError;

// What the plan-detail fetch waits on, and how long; the application's service and clock when
// null. A wait over `timeout` fails with "Request timeout, ..."; none waits as long as the
// request does.
struct PlanDetailFetch
{
    ApiService* api = nullptr;
    Clock* clock = nullptr;
    std::optional<std::chrono::milliseconds> timeout { std::chrono::seconds(30) };
};

// Fetches the plan's detail through `runner` (busy meanwhile; `failure` words a failure). None
// when the fetch failed or the runner's page has gone.
QCoro::Task<std::optional<Plan>> fetchPlanDetail(
    ActionRunner* runner, qint64 planId, ActionFailure failure, PlanDetailFetch fetch = {});

// Fetches the plan's detail under a modal "Getting plan info..." dialog, then opens the
// PlanDetailDestination; completes when that page is popped. A failure or a wait over
// `fetch.timeout` shows "Failed to get plan info: " and the reason in a snack bar. Nothing
// happens after the context has gone.
QCoro::Task<> openPlanDetail(
    QWidget* context, qint64 planId, std::optional<bool> selectResetOption = std::nullopt, PlanDetailFetch fetch = {});

// The reason the user reads after "Failed to get plan info: ", by the kind of failure.
QString planDetailErrorText(const ServiceError& error);
QString planDetailErrorText(const std::exception_ptr& error);

} // namespace karvo
