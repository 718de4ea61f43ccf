#include "service/service_settings.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

std::optional<ServiceSettings>& current()
{
    static std::optional<ServiceSettings> settings;
    return settings;
}

} // namespace

ServiceSettings ServiceSettings::defaults()
{
    const QString base = qEnvironmentVariable("KARVO_SERVICE_URL").trimmed();
    if (base.startsWith(u"http://"_s) || base.startsWith(u"https://"_s))
        return forBase(base);
    return ServiceSettings {
        { u"https://karvo-config.oss-cn-hongkong.aliyuncs.com/s.json"_s, u"config.karvo.app"_s },
        u"https://dns.alidns.com/resolve"_s,
        u"https://cloudflare-dns.com/dns-query"_s,
        u"https://karvo-config.oss-cn-hongkong.aliyuncs.com/sup.json"_s,
        {
            u"https://doh.pub/dns-query"_s, // Tencent
            u"https://dns.alidns.com/resolve"_s,
            u"https://cloudflare-dns.com/dns-query"_s,
            u"https://dns.google/resolve"_s,
            u"https://dns.quad9.net:5053/dns-query"_s,
        },
    };
}

ServiceSettings ServiceSettings::forBase(const QString& baseUrl)
{
    QString base = baseUrl;
    while (base.endsWith(u'/'))
        base.chop(1);
    return ServiceSettings {
        { base + u"/s.json"_s, u"karvo.demo"_s },
        base + u"/resolve"_s,
        base + u"/dns-query"_s,
        base + u"/sup.json"_s,
        { base + u"/dns-query"_s, base + u"/resolve"_s },
    };
}

const ServiceSettings& serviceSettings()
{
    if (!current())
        current() = ServiceSettings::defaults();
    return *current();
}

void setServiceSettings(ServiceSettings settings)
{
    current() = std::move(settings);
}

} // namespace karvo
