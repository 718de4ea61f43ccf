#pragma once

// What the account page opens that other features build: the pages of the support entries,
// the customer-service chats and the sign-in route after sign-out. Each feature provides its
// page through the destination registry (ui/navigation/destinations.h); until one does, the
// account page opens a placeholder page titled as the entry.

#include <functional>
#include <optional>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/account_records.h"
#include "ui/pages/profile/account_page_model.h"

namespace karvo {

// Puts the account page into the application (the "My" page of the navigation).
void registerProfilePages();

// ---- pages of the support entries ----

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

// ---- customer-service chats ----

// The chat page of the configured service; none without the chat feature.
struct ChatPageDestination
{
    using Result = QWidget*;
    ChatChoice choice;
    std::optional<UserInfo> user;
    std::optional<SubscribeInfo> subscription;
};

// The body of a page that stands in for one not built yet: an empty state.
QWidget* placeholderBody();

// ---- leaving after sign-out ----

// Shows the sign-in route with no other route left.
struct SignInDestination
{
    using Result = void;
};

} // namespace karvo
