#include "controller/subscription_profiles.h"

#include <QCoreApplication>

#include "common/clock.h"
#include "common/file_ext.h"
#include "common/future_ext.h"
#include "common/print.h"
#include "common/process_services.h"
#include "controller/app_controller.h"
#include "core/core_controller.h"
#include "l10n/app_localizations.h"
#include "platform/app_path.h"
#include "providers/provider_container.h"
#include "service/api_service.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

// No address gave a profile. The status bar shows it as "Exception: " and the text.
class NoConfig : public KarvoError
{
public:
    using KarvoError::KarvoError;
};

// The user text of a failure, without the "Exception: " some layers put in front.
QString failureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const NoConfig& noConfig) {
        return maskSensitive(u"Exception: "_s + noConfig.message());
    } catch (...) { }
    QString text = errorText(error);
    text.remove(u"Exception: "_s);
    return maskSensitive(text);
}

} // namespace

QString maskSensitive(const QString& text)
{
    return commonPrint().filterSecrets(CommonPrint::filterUrls(text));
}

SubscriptionProfiles& SubscriptionProfiles::instance()
{
    static SubscriptionProfiles* const profiles
        = ProcessServices::keep(std::make_unique<SubscriptionProfiles>(appController(), apiService()));
    return *profiles;
}

SubscriptionProfiles::SubscriptionProfiles(AppController& controller, ApiService& api)
    : _controller(controller)
    , _api(api)
{ }

Profile SubscriptionProfiles::newSubscriptionProfile(const QString& url)
{
    Profile profile;
    profile.id = profileId;
    profile.url = url;
    profile.autoUpdate = true;
    profile.autoUpdateDuration = std::chrono::hours(24);
    profile.overwriteType = OverwriteType::standard;
    return profile;
}

Profile SubscriptionProfiles::subscriptionProfile() const
{
    const QList<Profile> profiles = _controller.ref().database().profiles().value();
    return getProfile(profiles, profileId).value_or(newSubscriptionProfile(QString()));
}

bool SubscriptionProfiles::hasSubscriptionProfile() const
{
    return !subscriptionProfile().url.isEmpty();
}

bool SubscriptionProfiles::hasValidLocalConfig() const
{
    const QList<Profile> profiles = _controller.ref().database().profiles().value();
    return std::any_of(profiles.begin(), profiles.end(), [](const Profile& p) { return !p.url.isEmpty(); });
}

QCoro::Task<> SubscriptionProfiles::wait(qint64 ms)
{
    Completer<void> done;
    _controller.clock().callLater(ms, nullptr, [done]() mutable { done.complete(); });
    co_await done.future();
}

QCoro::Task<Profile> SubscriptionProfiles::download(Profile profile, QString url)
{
    profile.url = url;
    CoreController* core = &_controller.core();
    ConfigValidator validate = [core](QString path) { return core->validateConfig(std::move(path)); };
    Profile updated = co_await updateProfile(std::move(profile), std::move(validate), _controller.hooks().download);
    // Later refreshes go to the host the application talks to now, not to an old one.
    const QString moved = replaceSubscribeUrlDomain(url);
    if (!moved.isEmpty() && moved != url)
        updated.url = moved;
    co_return updated;
}

QCoro::Task<Profile> SubscriptionProfiles::downloadWithFallback(Profile profile, QString url, QString what)
{
    std::exception_ptr first;
    try {
        co_return co_await download(profile, url);
    } catch (const FileWriteError&) {
        // The download worked and the disk refused it: another address changes nothing.
        throw;
    } catch (...) {
        first = std::current_exception();
    }
    commonPrint().log(u"[订阅更新] 原始URL%1失败: %2，尝试替换URL"_s.arg(what, errorText(first)), LogLevel::warning);
    const QString alternate = replaceSubscribeUrlDomain(url);
    if (alternate.isEmpty() || alternate == url) {
        commonPrint().log(u"[订阅更新] 原始URL失败且无替换URL，使用现有配置"_s, LogLevel::error);
        std::rethrow_exception(first);
    }
    try {
        co_return co_await download(profile, alternate);
    } catch (...) {
        commonPrint().log(u"[订阅更新] 原始URL和替换URL都失败，使用现有配置"_s, LogLevel::error);
        throw;
    }
}

QCoro::Task<> SubscriptionProfiles::loadSubscriptionProfile(QString url)
{
    // Tasks first, awaited after: GCC 12 mishandles temporaries inside a co_await expression.
    auto loading = downloadWithFallback(newSubscriptionProfile(url), url, u"加载"_s);
    const Profile loaded = co_await std::move(loading);
    _controller.ref().settings().currentProfileId.setValue(profileId);
    auto storing = _controller.putProfile(loaded);
    co_await std::move(storing);
    _controller.applyProfileDebounce(false, true);
    co_await wait(50);
}

QCoro::Task<> SubscriptionProfiles::updateSubscriptionProfile(Profile profile, QString url)
{
    auto updating = downloadWithFallback(std::move(profile), url, u"更新"_s);
    const Profile updated = co_await std::move(updating);
    _controller.ref().settings().currentProfileId.setValue(profileId);
    auto storing = _controller.setProfileAndAutoApply(updated);
    co_await std::move(storing);
    co_await wait(50);
}

QCoro::Task<> SubscriptionProfiles::cleanupProfiles()
{
    const std::optional<Profile> stored = getProfile(_controller.ref().database().profiles().value(), profileId);
    if (!stored)
        co_return;
    try {
        co_await _controller.deleteProfile(stored->id);
    } catch (...) {
        commonPrint().log(u"删除订阅配置文件失败: %1, 错误: %2"_s.arg(
                              QString::number(stored->id), errorText(std::current_exception())),
            LogLevel::info);
        _controller.tellNotStored(std::current_exception());
    }
}

QCoro::Task<std::optional<Profile>> SubscriptionProfiles::tryUpdateProfileWithUrl(Profile profile, QString url)
{
    commonPrint().log(u"尝试使用订阅URL更新配置: "_s + url);
    try {
        Profile updated = co_await download(std::move(profile), url);
        commonPrint().log(u"使用订阅URL更新成功"_s);
        co_return updated;
    } catch (const FileWriteError&) {
        // Not the address's fault: the profile could not be saved, and the user must hear why.
        throw;
    } catch (...) {
        commonPrint().log(u"使用订阅URL更新失败: "_s + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<> SubscriptionProfiles::applyProfileAndShowSuccess(
    Profile profile, const std::function<void(MessageData)>& report, const std::function<bool()>& isValid)
{
    _controller.ref().settings().currentProfileId.setValue(profileId);
    auto storing = _controller.setProfileAndAutoApply(std::move(profile));
    co_await std::move(storing);
    co_await wait(50);
    if (isValid())
        report({ l10n().updateNodeSubscriptionSuccess(), MessageData::success });
}

QCoro::Task<> SubscriptionProfiles::smartImportOrUpdateConfig(
    std::function<void(MessageData)> report, std::function<bool()> isValid)
{
    if (!isValid())
        co_return;
    const auto fail = [&](const QString& text) {
        if (isValid())
            report({ maskSensitive(text), MessageData::error });
    };

    std::optional<QString> address;
    std::exception_ptr fetchFailure;
    try {
        const SubscribeResponse response = co_await _api.fetchSubscribeInfo();
        address = response.data.subscribeUrl.value_or(QString());
    } catch (...) {
        fetchFailure = std::current_exception();
    }

    if (fetchFailure) {
        // The service cannot be asked: the stored profile may still download from its own address.
        const Profile stored = subscriptionProfile();
        if (stored.url.isEmpty()) {
            fail(l10n().getSubscriptionInfoFailed(failureText(fetchFailure)));
            co_return;
        }
        commonPrint().log(u"获取订阅信息失败，尝试使用本地配置更新: "_s + stored.url);
        try {
            co_await _controller.updateProfile(stored);
            // Applied as stored now, with its new date and quota, not the copy from before.
            const Profile updated = subscriptionProfile();
            const std::function<void(MessageData)> quiet = [](MessageData) {};
            co_await applyProfileAndShowSuccess(updated, quiet, isValid);
            if (isValid())
                report({ l10n().localConfigUpdateSuccess(), MessageData::success });
        } catch (...) {
            fail(l10n().subscriptionAndLocalUpdateFailed(
                failureText(fetchFailure), failureText(std::current_exception())));
        }
        co_return;
    }

    if (address->isEmpty()) {
        fail(l10n().noFoundSubscription());
        co_return;
    }

    const Profile stored = subscriptionProfile();
    if (stored.url.isEmpty()) {
        try {
            const Profile fresh = newSubscriptionProfile(*address);
            std::optional<Profile> imported = co_await tryUpdateProfileWithUrl(fresh, *address);
            const QString moved = replaceSubscribeUrlDomain(*address);
            if (!imported && !moved.isEmpty() && moved != *address)
                imported = co_await tryUpdateProfileWithUrl(fresh, moved);
            if (!imported)
                throw NoConfig(l10n().cannotGetConfig());
            auto storing = _controller.putProfile(*imported);
            co_await std::move(storing);
            co_await applyProfileAndShowSuccess(*imported, report, isValid);
        } catch (...) {
            fail(l10n().importConfigFailed(failureText(std::current_exception())));
        }
        co_return;
    }

    try {
        std::optional<Profile> updated = co_await tryUpdateProfileWithUrl(stored, *address);
        const QString moved = replaceSubscribeUrlDomain(*address);
        if (!updated && !moved.isEmpty() && moved != *address)
            updated = co_await tryUpdateProfileWithUrl(stored, moved);
        if (!updated && stored.url != *address) {
            // An address the service no longer names may still serve the old subscription.
            const QString storedMoved = replaceSubscribeUrlDomain(stored.url);
            if (storedMoved != *address && storedMoved != moved)
                updated = co_await tryUpdateProfileWithUrl(stored, stored.url);
        }
        if (!updated)
            throw NoConfig(l10n().cannotGetConfigError());
        co_await applyProfileAndShowSuccess(*updated, report, isValid);
    } catch (...) {
        fail(l10n().updateConfigFailed(failureText(std::current_exception())));
    }
}

} // namespace karvo
