#pragma once

// Campus network mode: the proxy servers' host names pinned to fixed addresses in the core's
// hosts table, and the core's DNS told to use that table. The addresses come from the remote
// configuration's "campusHosts" lines when it has usable ones, otherwise from resolving the
// current profile's servers. Both directions restart the core and download the current
// subscription again.
//
// The host names the mode adds are remembered in the settings, so turning it off removes
// those and leaves the user's own entries in place.

#include <functional>
#include <optional>

#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "models/clash_config.h"
#include "models/profile.h"
#include "service/server_hosts.h"

namespace karvo {

class AppController;

// A table of the lines "<address> <host>": each line split at every single space, and only
// lines of exactly two pieces whose first is an IP address taken (the rest skipped and logged);
// a later line for a host replaces an earlier one.
service::HostsTable campusHostsTable(const QStringList& lines);
// The entries whose address is an IP address; the others are logged and left out.
service::HostsTable checkedHosts(const service::HostsTable& table);
// `hosts` with every entry of `table` put into it; the table wins for equal names.
service::HostsTable mergedHosts(service::HostsTable hosts, const service::HostsTable& table);

// What campus network mode needs from the rest of the application; each has a default over
// the application's own services.
struct CampusNetworkHooks
{
    // Refreshes the remote configuration and answers its "campusHosts" (none without one);
    // throws when the refresh fails.
    std::function<QCoro::Task<QStringList>()> fetchCampusHosts;
    // The server host names of a profile.
    std::function<QCoro::Task<QStringList>(Profile profile)> extractServerDomains;
    // Name → address for the names that resolve.
    std::function<QCoro::Task<service::HostsTable>(QStringList names)> buildHosts;
};

class CampusNetwork : public QObject
{
    Q_OBJECT

public:
    // The application's one instance, over the application controller, so that every card
    // sees the same running change.
    static CampusNetwork& instance();

    explicit CampusNetwork(AppController& controller, CampusNetworkHooks hooks = {}, QObject* parent = nullptr);

    AppController& controller() const { return _controller; }
    // On when the patch's DNS uses the hosts table and the DNS override is on.
    bool isOn() const;
    // While a change runs, no other may start.
    bool isRunning() const { return _running; }

    // Turn the mode on or off inside the controller's safeRun (failures are logged and shown
    // as a notification). True when the change went through; false when it failed or another
    // change was still running.
    QCoro::Task<bool> enable();
    QCoro::Task<bool> disable();

    // The steps themselves; they throw with the user's text.
    QCoro::Task<> _enableCampusNetwork();
    QCoro::Task<> _disableCampusNetwork();
    // Downloads the current profile again when it is a subscription; errors are swallowed.
    QCoro::Task<> _updateSubscriptionIfNeeded();

Q_SIGNALS:
    void runningChanged(bool running);

private:
    QCoro::Task<bool> run(std::function<QCoro::Task<>()> change);
    void setRunning(bool running);

    AppController& _controller;
    CampusNetworkHooks _hooks;
    bool _running = false;
};

} // namespace karvo
