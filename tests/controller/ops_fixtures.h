#pragma once

#include <QStringList>

#include "common/json.h"
#include "platform/request.h"

// The core's proxies snapshot: the GLOBAL group (DIRECT and REJECT before two ordinary
// proxies), a selector "Proxy", and a group holding only the built-in proxies.
inline karvo::Json proxiesSnapshot()
{
    using karvo::Json;
    const auto proxy = [](const char* name, const char* type) {
        Json entry = Json::object();
        entry["name"] = name;
        entry["type"] = type;
        return entry;
    };
    const auto group = [](const char* name, std::initializer_list<const char*> members, const char* now) {
        Json entry = Json::object();
        entry["name"] = name;
        entry["type"] = "Selector";
        entry["all"] = Json::array();
        for (const char* member : members)
            entry["all"].push_back(member);
        entry["now"] = now;
        return entry;
    };
    Json data = Json::object();
    data["proxies"] = Json::object();
    data["proxies"]["GLOBAL"] = group("GLOBAL", { "DIRECT", "REJECT", "hk-01", "jp-01" }, "DIRECT");
    data["proxies"]["Proxy"] = group("Proxy", { "hk-01", "jp-01", "DIRECT" }, "hk-01");
    data["proxies"]["Builtin"] = group("Builtin", { "DIRECT", "REJECT" }, "DIRECT");
    data["proxies"]["DIRECT"] = proxy("DIRECT", "Direct");
    data["proxies"]["REJECT"] = proxy("REJECT", "Reject");
    data["proxies"]["hk-01"] = proxy("hk-01", "Shadowsocks");
    data["proxies"]["jp-01"] = proxy("jp-01", "Shadowsocks");
    data["all"] = Json::array({ "GLOBAL", "Proxy", "Builtin", "DIRECT", "REJECT", "hk-01", "jp-01" });
    return data;
}

inline karvo::Json emptySnapshot()
{
    karvo::Json data = karvo::Json::object();
    data["proxies"] = karvo::Json::object();
    data["all"] = karvo::Json::array();
    return data;
}

inline QByteArray subscriptionBody()
{
    return "mixed-port: 7892\nproxies: []\nrules:\n  - MATCH,DIRECT\n";
}
