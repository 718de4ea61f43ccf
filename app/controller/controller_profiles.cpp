#include "controller/app_controller.h"

#include <QFileInfo>

#include "common/clock.h"
#include "common/file_ext.h"
#include "common/guard.h"
#include "common/print.h"
#include "common/task.h"
#include "core/core_controller.h"
#include "platform/app_path.h"
#include "providers/database_providers.h"
#include "providers/provider_container.h"

namespace karvo {

namespace {
// Stands in for the subscription profile when none is stored: its URL is empty, so the
// cleanup finds nothing to do.
Profile subscriptionPlaceholder()
{
    Profile profile;
    profile.id = AppController::subscriptionProfileId;
    profile.autoUpdateDuration = std::chrono::hours(24);
    profile.autoUpdate = true;
    profile.overwriteType = OverwriteType::standard;
    return profile;
}

bool isDue(const Profile& profile, qint64 nowMs)
{
    if (!profile.lastUpdateDate)
        return true;
    const qint64 dueMs = profile.lastUpdateDate->toMSecsSinceEpoch()
        + std::chrono::duration_cast<std::chrono::milliseconds>(profile.autoUpdateDuration).count();
    return dueMs < nowMs;
}
} // namespace

QCoro::Task<> AppController::putProfileValue(Profile profile)
{
    if (_hooks.putProfile) {
        _hooks.putProfile(profile);
        co_return;
    }
    if (_hooks.profiles) {
        auto storing = _hooks.profiles->put(std::move(profile));
        co_await std::move(storing);
        co_return;
    }
    Holder<QList<Profile>>& profiles = ref().database().profiles();
    profiles.setValue(copyAndAddProfile(profiles.value(), profile).first);
}

QCoro::Task<> AppController::removeProfileValue(qint64 id)
{
    if (_hooks.profiles) {
        auto removing = _hooks.profiles->del(id);
        co_await std::move(removing);
        co_return;
    }
    Holder<QList<Profile>>& profiles = ref().database().profiles();
    QList<Profile> next = profiles.value();
    next.removeIf([id](const Profile& profile) { return profile.id == id; });
    profiles.setValue(std::move(next));
}

void AppController::storeInBackground(QCoro::Task<> writing, QString what)
{
    auto telling = [](Guard<AppController> self, QCoro::Task<> inner, QString what) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (...) {
            // Logged by the list already when it was the database; said here in any case.
            const QString text = errorText(std::current_exception());
            commonPrint().log(what + QStringLiteral(" ===> ") + text, LogLevel::warning);
            if (self)
                self->_state.showNotifier(text);
        }
    };
    // Copied before the call: the order in which its arguments are made is the compiler's.
    QString name = what;
    runDetached(telling(guard(this), std::move(writing), std::move(what)), std::move(name));
}

bool AppController::tellNotStored(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseWriteError& refused) {
        _state.showNotifier(refused.worded());
        return true;
    } catch (...) {
        return false;
    }
}

QCoro::Task<> AppController::autoUpdateProfiles()
{
    // A snapshot: the list may change while the downloads run.
    const QList<Profile> profiles = ref().database().profiles().value();
    const auto alive = guard(this);
    bool toldNotStored = false;
    for (const Profile& profile : profiles) {
        if (!alive)
            co_return;
        if (!profile.autoUpdate)
            continue;
        if (!isDue(profile, clock().nowMs()))
            continue;
        if (profile.url.isEmpty())
            continue;
        try {
            co_await updateProfile(profile);
        } catch (...) {
            commonPrint().log(errorText(std::current_exception()), LogLevel::warning);
            // A failed download is tried again at the next run; a profile the database would
            // not keep is the user's to know, once a run.
            if (alive && !toldNotStored)
                toldNotStored = tellNotStored(std::current_exception());
        }
    }
}

QCoro::Task<> AppController::updateProfile(Profile profile)
{
    const QString key = updatingKey(profile);
    const auto alive = guard(this);
    std::exception_ptr failure;
    try {
        CoreController* core = &_core;
        ConfigValidator validate = [core](QString path) { return core->validateConfig(std::move(path)); };
        ProfileDownloader download = _hooks.download;
        const Profile updated
            = co_await karvo::updateProfile(std::move(profile), std::move(validate), std::move(download));
        if (!alive)
            co_return;
        auto storing = putProfileValue(updated);
        co_await std::move(storing);
        if (!alive)
            co_return;
        if (updated.id == ref().settings().currentProfileId.value())
            applyProfileDebounce(false, true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive)
        ref().app().isUpdating(key).setValue(false);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> AppController::deleteProfile(qint64 id)
{
    const auto alive = guard(this);
    // The files go only once the profile is gone from the database: a profile still stored
    // keeps what it needs.
    auto removing = removeProfileValue(id);
    co_await std::move(removing);
    if (!alive)
        co_return;
    runDetached(clearEffect(id), QStringLiteral("clearEffect"));
    Holder<std::optional<qint64>>& currentProfileId = ref().settings().currentProfileId;
    if (currentProfileId.value() != id)
        co_return;
    const QList<Profile> remaining = ref().database().profiles().value();
    if (!remaining.isEmpty()) {
        currentProfileId.setValue(remaining.first().id);
        co_return;
    }
    currentProfileId.setValue(std::nullopt);
    runDetached(updateStatus(false), QStringLiteral("updateStatus"));
}

QCoro::Task<> AppController::clearEffect(qint64 id)
{
    const QString profilePath = appPath().getProfilePath(id);
    const QString providersPath = appPath().getProvidersDirPath(id);
    // A file that will not go must not keep the core from removing the provider files.
    try {
        if (QFileInfo::exists(profilePath))
            safeDelete(profilePath, true);
    } catch (...) {
        commonPrint().log(errorText(std::current_exception()), LogLevel::warning);
    }
    co_await _core.deleteFile(providersPath);
}

QCoro::Task<> AppController::_cleanupDuplicateSubscriptionProfiles()
{
    try {
        const QList<Profile> profiles = ref().database().profiles().value();
        const std::optional<Profile> stored = karvo::getProfile(profiles, subscriptionProfileId);
        const Profile subscription = stored.value_or(subscriptionPlaceholder());
        if (subscription.url.isEmpty())
            co_return;
        for (const Profile& profile : profiles) {
            if (profile.id == subscriptionProfileId || profile.url.isEmpty()
                || !profile.url.contains(QStringLiteral("subscribe")))
                continue;
            commonPrint().log(
                QStringLiteral("清理重复的订阅配置: id=%1, url=%2").arg(QString::number(profile.id), profile.url));
            storeInBackground(deleteProfile(profile.id), QStringLiteral("deleteProfile"));
        }
    } catch (...) {
        commonPrint().log(QStringLiteral("清理重复订阅配置失败: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<> AppController::setProfileAndAutoApply(Profile profile)
{
    const auto alive = guard(this);
    const qint64 id = profile.id;
    auto storing = putProfileValue(std::move(profile));
    co_await std::move(storing);
    if (alive && id == ref().settings().currentProfileId.value())
        applyProfileDebounce();
}

QCoro::Task<> AppController::putProfile(Profile profile)
{
    const auto alive = guard(this);
    const qint64 id = profile.id;
    auto storing = putProfileValue(std::move(profile));
    co_await std::move(storing);
    if (alive && !ref().settings().currentProfileId.value())
        ref().settings().currentProfileId.setValue(id);
}

} // namespace karvo
