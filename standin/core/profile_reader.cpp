#include "profile_reader.h"

#include <stdexcept>

#include <QFile>

#include <yaml-cpp/yaml.h>

namespace karvo::standin {

namespace {
Json scalarToJson(const YAML::Node& node)
{
    const std::string& text = node.Scalar();
    if (node.Tag() == "!" || node.Tag() == "tag:yaml.org,2002:str") // quoted or tagged: always text
        return text;
    if (text.empty() || text == "~" || text == "null")
        return nullptr;
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    try {
        size_t used = 0;
        const long long integer = std::stoll(text, &used, 10);
        if (used == text.size())
            return integer;
        const double number = std::stod(text, &used);
        if (used == text.size())
            return number;
    } catch (const std::exception&) { }
    return text;
}

Json nodeToJson(const YAML::Node& node)
{
    switch (node.Type()) {
    case YAML::NodeType::Map: {
        Json object = Json::object();
        for (const auto& entry : node)
            object[entry.first.as<std::string>()] = nodeToJson(entry.second);
        return object;
    }
    case YAML::NodeType::Sequence: {
        Json array = Json::array();
        for (const auto& item : node)
            array.push_back(nodeToJson(item));
        return array;
    }
    case YAML::NodeType::Scalar:
        return scalarToJson(node);
    case YAML::NodeType::Null:
        return node.Tag() == "tag:yaml.org,2002:str" ? Json(std::string()) : Json(nullptr);
    default:
        return nullptr;
    }
}

std::string groupType(const std::string& word)
{
    static const std::map<std::string, std::string> types { { "select", "Selector" }, { "url-test", "URLTest" },
        { "fallback", "Fallback" }, { "load-balance", "LoadBalance" }, { "relay", "Relay" } };
    const auto it = types.find(word);
    if (it == types.end())
        throw std::runtime_error("unknown proxy group type: " + word);
    return it->second;
}

std::string textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}
} // namespace

Json yamlToJson(const std::string& text)
{
    try {
        const Json document = nodeToJson(YAML::Load(text));
        if (!document.is_object())
            throw std::runtime_error("configuration is not a mapping");
        return document;
    } catch (const YAML::Exception& error) {
        throw std::runtime_error(std::string("yaml: ") + error.what());
    }
}

Json readYamlFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("stat " + path.toStdString() + ": no such file or directory");
    return yamlToJson(file.readAll().toStdString());
}

const ProxyEntry* Runtime::proxy(const std::string& name) const
{
    for (const ProxyEntry& entry : proxies)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

GroupEntry* Runtime::group(const std::string& name)
{
    for (GroupEntry& entry : groups)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

Runtime deriveRuntime(const Json& config)
{
    Runtime runtime;
    runtime.proxies.push_back({ "DIRECT", "Direct", {}, 0 });
    runtime.proxies.push_back({ "REJECT", "Reject", {}, 0 });
    for (const Json& proxy : config.value("proxies", Json::array())) {
        if (!proxy.is_object() || textOf(proxy, "name").empty())
            throw std::runtime_error("proxy without a name");
        ProxyEntry entry { textOf(proxy, "name"), textOf(proxy, "type"), textOf(proxy, "server"), 0 };
        if (const auto port = proxy.find("port"); port != proxy.end() && port->is_number_integer())
            entry.port = port->get<int>();
        runtime.proxies.push_back(std::move(entry));
    }
    std::vector<std::string> everything;
    for (const Json& group : config.value("proxy-groups", Json::array())) {
        if (!group.is_object() || textOf(group, "name").empty())
            throw std::runtime_error("proxy group without a name");
        GroupEntry entry;
        entry.name = textOf(group, "name");
        entry.type = groupType(textOf(group, "type"));
        for (const Json& member : group.value("proxies", Json::array()))
            if (member.is_string())
                entry.all.push_back(member.get<std::string>());
        entry.testUrl = textOf(group, "url");
        entry.hidden = group.value("hidden", false);
        entry.icon = textOf(group, "icon");
        entry.now = entry.all.empty() ? std::string() : entry.all.front();
        everything.push_back(entry.name);
        runtime.groups.push_back(std::move(entry));
    }
    for (const ProxyEntry& proxy : runtime.proxies)
        everything.push_back(proxy.name);
    if (const auto providers = config.find("proxy-providers"); providers != config.end() && providers->is_object())
        for (const auto& [name, provider] : providers->items())
            runtime.providers.push_back(name);
    GroupEntry global { "GLOBAL", "Selector", everything, everything.empty() ? std::string() : everything.front(), {},
        false, {} };
    runtime.groups.push_back(std::move(global));
    return runtime;
}

Json proxiesData(const Runtime& runtime)
{
    Json proxies = Json::object();
    Json all = Json::array();
    for (const GroupEntry& group : runtime.groups) {
        Json object = { { "name", group.name }, { "type", group.type }, { "all", group.all }, { "now", group.now } };
        if (!group.testUrl.empty())
            object["testUrl"] = group.testUrl;
        if (group.hidden)
            object["hidden"] = true;
        if (!group.icon.empty())
            object["icon"] = group.icon;
        proxies[group.name] = object;
        all.push_back(group.name);
    }
    for (const ProxyEntry& proxy : runtime.proxies) {
        proxies[proxy.name] = { { "name", proxy.name }, { "type", proxy.type } };
        all.push_back(proxy.name);
    }
    return { { "proxies", proxies }, { "all", all } };
}

} // namespace karvo::standin
