#include "models/clash_config.h"

namespace karvo {

Tun getRealTun(const Tun& tun, RouteMode routeMode)
{
    Q_UNUSED(routeMode); // both route modes send the same TUN settings
    Tun real = tun;
    real.autoRoute = true;
    real.routeAddress.clear();
    return real;
}

} // namespace karvo

namespace karvo::json {

void Codec<karvo::ProxyGroup>::read(const Json& j, karvo::ProxyGroup& out, ReadContext& c)
{
    const auto type = j.is_object() ? j.find("type") : j.end();
    if (j.is_object() && type != j.end() && type->is_string()) {
        // A profile word is translated to the wire text the field table reads; any other
        // text goes through unchanged and is judged there.
        std::optional<GroupType> parsed;
        try {
            parsed = parseProfileGroupType(qstr(type->get_ref<const std::string&>()));
        } catch (const KarvoError&) { }
        if (parsed) {
            Json translated = j;
            translated["type"] = std::string(enumWireText(*parsed));
            WholeNumberCodec<karvo::ProxyGroup>::read(translated, out, c);
            return;
        }
    }
    WholeNumberCodec<karvo::ProxyGroup>::read(j, out, c);
}

} // namespace karvo::json
