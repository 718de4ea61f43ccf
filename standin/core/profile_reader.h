#pragma once

#include <map>
#include <string>
#include <vector>

#include <QString>

#include <nlohmann/json.hpp>

namespace karvo::standin {

using Json = nlohmann::ordered_json;

// A YAML document as JSON, keys in document order. Throws std::runtime_error.
Json yamlToJson(const std::string& text);
Json readYamlFile(const QString& path);

struct ProxyEntry
{
    std::string name;
    std::string type;
    std::string server;
    int port = 0;
};

struct GroupEntry
{
    std::string name;
    std::string type; // "Selector", "URLTest", ...
    std::vector<std::string> all;
    std::string now;
    std::string testUrl;
    bool hidden = false;
    std::string icon;
};

// What a running core knows of its configuration: proxies and groups, with "GLOBAL" last.
struct Runtime
{
    std::vector<ProxyEntry> proxies;
    std::vector<GroupEntry> groups;
    std::vector<std::string> providers;

    const ProxyEntry* proxy(const std::string& name) const;
    GroupEntry* group(const std::string& name);
};

// Groups and proxies from "proxies" and "proxy-groups"; throws std::runtime_error.
Runtime deriveRuntime(const Json& config);

// The reply of "getProxies".
Json proxiesData(const Runtime& runtime);

} // namespace karvo::standin
