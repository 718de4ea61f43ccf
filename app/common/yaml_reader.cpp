#include "common/yaml_reader.h"

#include <charconv>
#include <cmath>
#include <regex>

#include <QUtf8StringView>

#include <yaml-cpp/yaml.h>

#include "common/json.h"

namespace karvo {

namespace {

    using json::Json;

    constexpr const char* strTag = "tag:yaml.org,2002:str";

    bool resolveInteger(const std::string& text, Json& out)
    {
        std::string_view digits = text;
        bool negative = false;
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
        int base = 10;
        if (digits.starts_with("0x")) {
            base = 16;
            digits.remove_prefix(2);
        } else if (digits.starts_with("0o")) {
            base = 8;
            digits.remove_prefix(2);
        }
        if (digits.empty())
            return false;
        quint64 magnitude = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
        if (error != std::errc() || end != digits.data() + digits.size())
            return false;
        if (negative) {
            if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
                return false;
            out = qint64(-static_cast<qint64>(magnitude - 1) - 1);
        } else if (magnitude <= quint64(std::numeric_limits<qint64>::max())) {
            out = qint64(magnitude);
        } else {
            out = magnitude;
        }
        return true;
    }

    bool resolveFloat(const std::string& text, Json& out)
    {
        static const std::regex number(R"([-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?)");
        if (text == ".inf" || text == ".Inf" || text == ".INF" || text == "+.inf") {
            out = std::numeric_limits<double>::infinity();
            return true;
        }
        if (text == "-.inf" || text == "-.Inf" || text == "-.INF") {
            out = -std::numeric_limits<double>::infinity();
            return true;
        }
        if (text == ".nan" || text == ".NaN" || text == ".NAN") {
            out = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        if (!std::regex_match(text, number))
            return false;
        out = std::strtod(text.c_str(), nullptr);
        return true;
    }

    Json resolvePlain(const std::string& text)
    {
        if (text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL")
            return nullptr;
        if (text == "true" || text == "True" || text == "TRUE")
            return true;
        if (text == "false" || text == "False" || text == "FALSE")
            return false;
        Json number;
        if (resolveInteger(text, number) || resolveFloat(text, number))
            return number;
        return text;
    }

    // The library passes bytes that are not UTF-8 through as they are; YAML is Unicode text,
    // and a text that is not would be written back as something else.
    const std::string& utf8(const std::string& text)
    {
        if (!QUtf8StringView(text).isValidUtf8())
            throw ReadError(QString(), QStringLiteral("invalid YAML: the text is not UTF-8"));
        return text;
    }

    Json convert(const YAML::Node& node)
    {
        switch (node.Type()) {
        case YAML::NodeType::Map: {
            Json object = Json::object();
            for (const auto& entry : node)
                object[utf8(entry.first.Scalar())] = convert(entry.second);
            return object;
        }
        case YAML::NodeType::Sequence: {
            Json array = Json::array();
            for (const auto& item : node)
                array.push_back(convert(item));
            return array;
        }
        case YAML::NodeType::Scalar:
            // yaml-cpp tags quoted and block scalars "!", plain ones "?"; "!!str" is a text
            // whatever it looks like.
            if (node.Tag() == "!" || node.Tag() == strTag)
                return utf8(node.Scalar());
            return resolvePlain(utf8(node.Scalar()));
        case YAML::NodeType::Null:
            // "!!str" with nothing after it is the empty text.
            if (node.Tag() == strTag)
                return std::string();
            return nullptr;
        case YAML::NodeType::Undefined:
        default:
            return nullptr;
        }
    }

} // namespace

json::Json parseYaml(const std::string& text)
{
    try {
        return convert(YAML::Load(text));
    } catch (const YAML::Exception& e) {
        // Worded here: the library's own text names the library.
        if (e.mark.is_null())
            throw ReadError(QString(), QStringLiteral("invalid YAML"));
        throw ReadError(
            QString(), QStringLiteral("invalid YAML at line %1, column %2").arg(e.mark.line + 1).arg(e.mark.column + 1));
    }
}

json::Json parseYaml(const QByteArray& text)
{
    return parseYaml(text.toStdString());
}

} // namespace karvo
