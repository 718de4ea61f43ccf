#pragma once

// The controller's seams to the rest of the application, apart from the controller itself so
// that whoever plugs in a service needs no more than this.

#include <functional>
#include <optional>

#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include "enum/enum.h"

namespace karvo {

namespace plugins {
class ProxyPlatform;
}

class ApiService;
class Clock;
class CoreEventManager;
class Profiles;
class Shell;
struct HttpResponse;
struct Profile;
enum class Brightness;

// What the controller calls on parts of the application that live elsewhere: the account
// client, the window, launch at login and the application's own exit. Each has a stand-in
// that does nothing (or only logs) until the real service is plugged in at start-up.
struct ControllerHooks
{
    // Clears the signed-in user's and the subscription information.
    std::function<void()> clearAccountInfo;
    std::function<QCoro::Task<>()> loadSavedToken;
    // Launch at login: none when the platform has no such service.
    std::function<QCoro::Task<>(bool isAutoLaunch)> updateAutoLaunch;
    // The main window: none when there is no window service.
    std::function<QCoro::Task<>()> showWindow;
    std::function<QCoro::Task<>()> hideWindow;
    // Administrator rights for the core (TUN).
    std::function<QCoro::Task<AuthorizeCode>()> authorizeCore;
    // Ends the application (closes the window). Default: the shell's window closes.
    std::function<QCoro::Task<>()> exitApp;
    // Hides the application to the tray. Default: the shell's window hides.
    std::function<QCoro::Task<>()> backApp;
    // The very last step of an exit, after the window has been asked to close. Default: the
    // event loop ends with code 0 (the process ends at once when no application object exists).
    std::function<void()> endProcess;
    // Removes a file or folder outside the core (the database file).
    std::function<void(const QString& path)> deletePath;
    // Stores a profile through the profile list (the database's profiles notifier); the
    // stand-in changes only the list in memory.
    std::function<void(const Profile& profile)> putProfile;
    // The database's profile list: when given, profile writes and deletions go through it (and
    // so reach the database); without it they change only the list in memory.
    Profiles* profiles = nullptr;
    // Downloads a subscription. Default: the HTTP layer with the subscription User-Agent.
    std::function<QCoro::Task<HttpResponse>(QString url)> download;
    // Puts back (restore) or adds the system DNS server. Default: the macOS network tools.
    std::function<QCoro::Task<>(bool restore)> updateDns;
    // The system-proxy plug-in; default: the process-wide one.
    plugins::ProxyPlatform* systemProxy = nullptr;
    // Default: the process-wide core event manager.
    CoreEventManager* events = nullptr;
    // The window, tray, navigation and URL handler; default: the process-wide shell.
    Shell* shell = nullptr;
    // The update information, none when there is no newer version. Default: a check that
    // cannot be made (it throws); start-up plugs in `checkServiceForUpdate`.
    std::function<QCoro::Task<std::optional<QVariantMap>>()> checkForUpdate;
    // Names the processor the application runs on (tells Apple silicon from Intel).
    std::function<QString()> runtimeVersion;
    // The platform's current light or dark appearance.
    std::function<Brightness()> platformBrightness;
    // Time for the exit watchdog, the profile-update schedule and the short waits.
    Clock* clock = nullptr;
    static ControllerHooks withDefaults(ControllerHooks hooks);
};

// The update check against the service's manifest: the update information, none when the
// manifest offers this platform nothing newer. Throws when the manifest cannot be had or read,
// which must never pass for "up to date".
QCoro::Task<std::optional<QVariantMap>> checkServiceForUpdate(ApiService& api);

} // namespace karvo
