#pragma once

// Signing out, without the interface: remove the subscription profile, forget the token and
// the remembered sign-in, clear the account holders, forget that anyone signed in, update the
// tray. Every step runs even when an earlier one failed; each failure is logged.

#include <functional>

#include <QList>

#include <qcoro/qcorotask.h>

#include "models/profile.h"

namespace karvo {

struct SignOutServices
{
    std::function<QList<Profile>()> profiles;
    std::function<QCoro::Task<>(qint64 id)> deleteProfile;
    std::function<QCoro::Task<>()> clearSavedToken;
    std::function<void()> clearAccount;
    // Stores the preference; false when it could not be written.
    std::function<QCoro::Task<bool>(QString key, bool value)> setBool;
    std::function<void()> updateTray;

    // The application's own: the controller's profiles, the service client, the account
    // holders and the preferences.
    static SignOutServices live();
};

// Runs the steps in order; true when every step succeeded.
QCoro::Task<bool> signOut(SignOutServices services);

} // namespace karvo
