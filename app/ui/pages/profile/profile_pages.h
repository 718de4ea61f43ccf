#pragma once

// What the account page opens that other features build: the plan detail page, the pages of
// the support entries and the customer-service chats. Each feature registers its page here
// when it lands; until then the account page opens a placeholder page titled as the entry.

#include <functional>
#include <optional>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "service/account_records.h"
#include "ui/pages/profile/account_page_model.h"

namespace karvo {

// Puts the account page into the application (the "My" page of the navigation).
void registerProfilePages();

// ---- the plan detail page ----

// Shows a fetched plan; the default pushes a placeholder page with the plan's name.
using PlanDetailPresenter = std::function<QCoro::Task<>(QWidget* context, Plan plan)>;
void setPlanDetailPresenter(PlanDetailPresenter presenter);
QCoro::Task<> presentPlanDetail(QWidget* context, Plan plan);

// ---- pages of the support entries ----

struct SupportPage
{
    QWidget* page = nullptr;
    // For pages shown under a refresh action (orders, knowledge centre); none otherwise.
    std::function<QCoro::Task<>()> refresh;
};
using SupportPageBuilder = std::function<SupportPage()>;
void setSupportPage(SupportEntry entry, SupportPageBuilder builder);
// The registered page, or none.
std::optional<SupportPage> buildSupportPage(SupportEntry entry);

// ---- customer-service chats ----

using ChatPageBuilder = std::function<QWidget*(
    const ChatChoice& choice, const std::optional<UserInfo>& user, const std::optional<SubscribeInfo>& subscription)>;
void setChatPageBuilder(ChatPageBuilder builder);
// The registered chat page, or none.
QWidget* buildChatPage(
    const ChatChoice& choice, const std::optional<UserInfo>& user, const std::optional<SubscribeInfo>& subscription);

// The body of a page that stands in for one not built yet: an empty state.
QWidget* placeholderBody();

// ---- leaving after sign-out ----

// Shows the sign-in route with no other route left; replaceable for tests.
void setSignedOutNavigator(std::function<void()> navigate);
void navigateToSignIn();

} // namespace karvo
