#pragma once

#include "login_items.h"
#include "platform/channel.h"

namespace karvo::host {

// The "launch_at_startup" channel served by the host: "launchAtStartupIsEnabled" and
// "launchAtStartupSetEnabled" {"setEnabledValue": bool}; any other method is not implemented.
MethodReply handleLaunchAtStartup(const MethodCall& call, LoginItems& items);

void serveLaunchAtStartup(MethodChannels& channels, std::shared_ptr<LoginItems> items);

} // namespace karvo::host
