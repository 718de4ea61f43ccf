#pragma once

#include <optional>

#include <QStringList>

#include "proxy/proxy.h"

namespace karvo::test {

// The desktop's proxy setting as the platform layer would leave it: every call is recorded,
// and `port` is where the desktop proxy points now (none: the user's own setting is back).
class RecordingProxy final : public plugins::ProxyPlatform
{
public:
    QStringList calls;
    std::optional<int> port;

    QCoro::Task<bool> startProxy(int proxyPort, QStringList bypassDomain) override
    {
        calls << QStringLiteral("start %1 %2").arg(proxyPort).arg(bypassDomain.join(u','));
        port = proxyPort;
        co_return true;
    }
    QCoro::Task<bool> stopProxy() override
    {
        calls << QStringLiteral("stop");
        port.reset();
        co_return true;
    }
};

} // namespace karvo::test
