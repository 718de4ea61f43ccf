#pragma once

// Pages that one service feature opens and another builds. Declared here, in the kit both
// share, so that neither includes the other; the feature that builds the page provides the
// handler from its registerXPages (ui/navigation/destinations.h).

#include <functional>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "controller/auth_forms.h"
#include "service/account_records.h"

class QWidget;

namespace karvo {

// ---- the account page's help-and-support entries ----

enum class SupportEntry
{
    orders,
    trafficDetail,
    tickets,
    customerService,
    website,
    group,
    invite,
    knowledgeCenter,
    giftCards,
    changePassword,
    tools,
};

// The page of a support entry, built by the feature behind it.
struct SupportPage
{
    QWidget* page = nullptr;
    // For pages shown under a refresh action (orders, knowledge centre); none otherwise.
    std::function<QCoro::Task<>()> refresh;
};

// Provided entry by entry by the feature that builds the page. The change-password route
// and the tools hub are known without one; anything else unprovided is none.
struct SupportPageDestination
{
    using Result = std::optional<SupportPage>;
    SupportEntry entry;

    SupportEntry key() const { return entry; }
    static Result fallback(QWidget* context, const SupportPageDestination& destination);
};

// The body of a page that stands in for one not built yet: an empty state.
QWidget* placeholderBody();

// ---- customer-service chats ----

struct ChatChoice
{
    enum class Kind
    {
        notConfigured, // "No found subscription"
        chatwoot,
        chatwootFormatError,
        salesmartly,
        salesmartlyFormatError,
        crisp,
    };
    Kind kind = Kind::notConfigured;
    QString baseUrl; // chatwoot: the server, http(s) only
    QString websiteToken; // chatwoot
    QString pageUrl; // salesmartly

    bool operator==(const ChatChoice&) const = default;
};

// The chat page of the configured service; none without the chat feature.
struct ChatPageDestination
{
    using Result = QWidget*;
    ChatChoice choice;
    std::optional<UserInfo> user;
    std::optional<SubscribeInfo> subscription;
};

// What the sign-in page's customer-service entry opens. The chat feature provides it; without
// it, a chat page address opens in the browser.
struct CustomerServiceDestination
{
    using Result = void;
    auth::CustomerServiceChoice choice;

    static void fallback(QWidget* context, const CustomerServiceDestination& destination);
};

// ---- leaving after sign-out ----

// Shows the sign-in route with no other route left.
struct SignInDestination
{
    using Result = void;
};

// ---- plans ----

// A fetched plan's detail page, pushed on the navigator around the context; completes when the
// page is popped. Pages that have only the plan's id use openPlanDetail (open_plan_detail.h).
// Without the plans feature: a placeholder page titled with the plan's name.
struct PlanDetailDestination
{
    using Result = QCoro::Task<>;
    Plan plan;
    std::optional<bool> selectResetOption;

    static Result fallback(QWidget* context, const PlanDetailDestination& destination);
};

// ---- orders ----

// The payment page of an order waiting to be paid, pushed on the navigator around the
// context; completes when the page is popped. Without the plans feature: nothing.
struct PaymentDestination
{
    using Result = QCoro::Task<>;
    QString tradeNo;
    std::optional<QString> couponCode;
    qint64 originalPrice = 0;
    qint64 discountedPrice = 0;

    static Result fallback(QWidget* context, const PaymentDestination& destination);
};

// ---- notices ----

// The notice centre, opened from a context (a side sheet, or a page in the narrow layout).
// The notice feature provides it; until then nothing opens.
struct NoticeCenterDestination
{
    using Result = void;
};

// One notice in its dialog over the context, as the dashboard shows the first one; without
// the notice feature, nothing.
struct NoticeDialogDestination
{
    using Result = void;
    QString title;
    QString content;
};

// The scrolling bar of the current notices that the dashboard lays over its top; none without
// the notice feature.
struct NoticeBarDestination
{
    using Result = QWidget*;
};

} // namespace karvo
