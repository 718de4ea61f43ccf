#include "controller/account_sign_out.h"

#include <algorithm>

#include "common/error.h"
#include "common/print.h"
#include "controller/app_controller.h"
#include "platform/preferences.h"
#include "providers/provider_container.h"
#include "service/account_state.h"
#include "service/api_service.h"

using namespace Qt::StringLiterals;

namespace karvo {

SignOutServices SignOutServices::live()
{
    SignOutServices services;
    services.profiles = [] {
        AppController& controller = appController();
        return controller.isAttach() ? controller.ref().database().profiles().value() : QList<Profile>();
    };
    services.deleteProfile = [](qint64 id) -> QCoro::Task<> {
        // The sign-out goes on without it, but a subscription the database keeps is said.
        try {
            co_await appController().deleteProfile(id);
        } catch (...) {
            appController().tellNotStored(std::current_exception());
            throw;
        }
    };
    services.clearSavedToken = [] { return apiService().clearSavedToken(); };
    services.clearAccount = [] { accountState().clear(); };
    services.setBool = [](QString key, bool value) { return preferences().setBool(std::move(key), value); };
    services.updateTray = [] {
        if (appController().isAttach())
            appController().updateTray();
    };
    return services;
}

QCoro::Task<bool> signOut(SignOutServices services)
{
    bool ok = true;
    // 1. The subscription profile goes with the account.
    try {
        const QList<Profile> profiles = services.profiles();
        const auto found = std::find_if(profiles.begin(), profiles.end(),
            [](const Profile& profile) { return profile.id == AppController::subscriptionProfileId; });
        if (found != profiles.end()) {
            auto deletion = services.deleteProfile(found->id);
            co_await std::move(deletion);
            commonPrint().log(u"已清除订阅配置文件"_s);
        }
    } catch (...) {
        ok = false;
        commonPrint().log(u"清除订阅配置失败: "_s + errorText(std::current_exception()));
    }
    // 2. The token and the remembered sign-in.
    try {
        auto clearing = services.clearSavedToken();
        co_await std::move(clearing);
    } catch (...) {
        ok = false;
        commonPrint().log(u"清除登录信息失败: "_s + errorText(std::current_exception()));
    }
    // 3. What the interface holds of the account.
    try {
        services.clearAccount();
    } catch (...) {
        ok = false;
        commonPrint().log(u"清除用户数据状态失败: "_s + errorText(std::current_exception()));
    }
    // 4. The sign-in page no longer offers the remembered account.
    try {
        auto writing = services.setBool(u"hasLoggedInBefore"_s, false);
        const bool written = co_await std::move(writing);
        if (!written) {
            ok = false;
            commonPrint().log(u"保存登录状态失败: hasLoggedInBefore"_s);
        }
    } catch (...) {
        ok = false;
        commonPrint().log(u"保存登录状态失败: "_s + errorText(std::current_exception()));
    }
    // 5. Not awaited.
    try {
        services.updateTray();
    } catch (...) {
        commonPrint().log(u"更新托盘失败: "_s + errorText(std::current_exception()));
    }
    co_return ok;
}

} // namespace karvo
