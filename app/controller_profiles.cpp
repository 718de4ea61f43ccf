#include "controller.h"

#include "common/print.h"
#include "providers/provider_container.h"

namespace karvo {

void AppController::putProfileValue(const Profile& profile)
{
    if (_hooks.putProfile) {
        _hooks.putProfile(profile);
        return;
    }
    Holder<QList<Profile>>& profiles = ref().database().profiles();
    profiles.setValue(copyAndAddProfile(profiles.value(), profile).first);
}

// The scheduled subscription downloads; the profile operations fill this in.
QCoro::Task<> AppController::autoUpdateProfiles()
{
    co_return;
}

// Removal of duplicate subscription profiles; the profile operations fill this in.
QCoro::Task<> AppController::_cleanupDuplicateSubscriptionProfiles()
{
    co_return;
}

} // namespace karvo
