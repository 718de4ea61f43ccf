#include "common/yaml.h"

#include <array>
#include <charconv>
#include <cmath>

#include "common/json.h"

namespace karvo {

namespace {

    using json::Json;

    bool isBlank(char c) { return c == ' ' || c == '\t'; }

    // Code points YAML readers treat as line breaks or refuse to read raw.
    enum class Special { none, lineFeed, other };

    // Scans UTF-8 text once for what decides its form.
    struct TextShape
    {
        bool hasLineFeed = false;
        bool needsEscapes = false; // control characters, DEL, BOM, NEL and the Unicode line separators
    };

    TextShape shapeOf(std::string_view text)
    {
        TextShape shape;
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == '\n') {
                shape.hasLineFeed = true;
            } else if (c < 0x20 && c != '\t') {
                shape.needsEscapes = true;
            } else if (c == 0x7F) {
                shape.needsEscapes = true;
            } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
                shape.needsEscapes = true; // NEL
            } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80
                && (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                shape.needsEscapes = true; // line and paragraph separators
            } else if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBB
                && static_cast<unsigned char>(text[i + 2]) == 0xBF) {
                shape.needsEscapes = true; // byte-order mark
            }
        }
        return shape;
    }

    // A literal block reads back exactly only when its indentation can be detected from the
    // first non-blank line and it ends in at most one line feed.
    bool literalBlockFits(std::string_view text)
    {
        if (text.ends_with("\n\n") || text == "\n")
            return false;
        size_t lineStart = 0;
        while (lineStart <= text.size()) {
            const size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
            const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
            const bool blank = line.find_first_not_of(' ') == std::string_view::npos;
            if (!blank)
                return line.front() != ' ' && line.front() != '\t';
            if (!line.empty())
                return false; // spaces before the first content line would set the indentation
            lineStart = lineEnd + 1;
        }
        return false;
    }

    void appendDoubleQuoted(std::string& out, std::string_view text)
    {
        out += '"';
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            switch (c) {
            case '\\':
                out += "\\\\";
                continue;
            case '"':
                out += "\\\"";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += '\t';
                continue;
            case 0:
                out += "\\0";
                continue;
            default:
                break;
            }
            if (c < 0x20 || c == 0x7F) {
                static constexpr std::array<char, 16> hex { '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F' };
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
                out += "\\u0085"; // the one-letter escape is misread by some readers
                ++i;
            } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80
                && (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                i += 2;
            } else if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBB
                && static_cast<unsigned char>(text[i + 2]) == 0xBF) {
                out += "\\uFEFF";
                i += 2;
            } else {
                out += char(c);
            }
        }
        out += '"';
    }

    bool isDecimalNumber(std::string_view key)
    {
        // An optional minus, digits and an optional fraction; or a dot followed by digits.
        size_t i = 0;
        if (i < key.size() && key[i] == '-')
            ++i;
        if (i < key.size() && key[i] == '.') {
            ++i;
            const size_t digits = i;
            while (i < key.size() && std::isdigit(static_cast<unsigned char>(key[i])))
                ++i;
            return i == key.size() && i > digits;
        }
        const size_t digits = i;
        while (i < key.size() && std::isdigit(static_cast<unsigned char>(key[i])))
            ++i;
        if (i == digits)
            return false;
        if (i < key.size() && key[i] == '.') {
            ++i;
            while (i < key.size() && std::isdigit(static_cast<unsigned char>(key[i])))
                ++i;
        }
        return i == key.size();
    }

    std::string lower(std::string_view text)
    {
        std::string out(text);
        for (char& c : out)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return out;
    }

    // YAML 1.1 readers take "2001-12-14", with or without a time after it, for a timestamp.
    bool startsWithDate(std::string_view key)
    {
        const auto digits = [&](size_t from, size_t count) {
            for (size_t i = from; i < from + count; ++i)
                if (i >= key.size() || !std::isdigit(static_cast<unsigned char>(key[i])))
                    return false;
            return true;
        };
        if (!digits(0, 4) || key.size() < 8 || key[4] != '-')
            return false;
        const size_t month = digits(5, 2) ? 2 : digits(5, 1) ? 1 : 0;
        return month > 0 && key.size() > 6 + month && key[5 + month] == '-' && digits(6 + month, 1);
    }

    // Plain scalars that YAML 1.1 or 1.2 readers resolve to something other than a text:
    // booleans, nulls, and numbers in their other notations (sign, exponent, hex, octal,
    // underscores, infinities). Such keys are quoted too, so that every reader sees a text.
    bool resolvesToNonText(std::string_view key)
    {
        static constexpr std::array<std::string_view, 14> words { "true", "false", "yes", "no", "on", "off", "y",
            "n", "null", "~", ".inf", "-.inf", "+.inf", ".nan" };
        const std::string folded = lower(key);
        for (const std::string_view word : words) {
            if (folded == word)
                return true;
        }
        if (key.empty())
            return false;
        if (startsWithDate(key))
            return true;
        const char first = key.front();
        if (!(std::isdigit(static_cast<unsigned char>(first)) || first == '-' || first == '+' || first == '.'))
            return false;
        // Anything made only of number characters may be read as a number by some reader.
        for (const char c : key) {
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == '_' || c == ':'))
                return false;
        }
        const std::string_view body = (first == '-' || first == '+') ? key.substr(1) : key;
        if (body.empty())
            return false;
        if (body.starts_with("0x") || body.starts_with("0o") || body.starts_with("0b"))
            return true;
        bool digit = false;
        for (const char c : body) {
            if (std::isdigit(static_cast<unsigned char>(c)))
                digit = true;
            else if (!(c == '.' || c == '_' || c == 'e' || c == 'E' || c == '-' || c == '+' || c == ':'))
                return false;
        }
        return digit;
    }

    class Writer
    {
    public:
        std::string out;

        void writeDocument(const Json& value)
        {
            if (isNonEmptyContainer(value)) {
                writeContainerBody(value, 0);
            } else {
                // A literal block is always indented, even when it is the whole document.
                writeScalar(value, 2);
                out += '\n';
            }
        }

    private:
        static bool isNonEmptyContainer(const Json& value)
        {
            return (value.is_object() || value.is_array()) && !value.empty();
        }

        void indent(size_t spaces) { out.append(spaces, ' '); }

        // Writes "key:" at the current position. A key YAML would not take as a plain "key:"
        // line (an implicit key is at most 1024 characters) is written as an explicit entry,
        // "? key" and ":" on the next line at `level`.
        void writeKey(const std::string& key, size_t level)
        {
            std::string text;
            if (key.size() > maxImplicitKey || Yaml::keyNeedsQuotes(key))
                appendDoubleQuoted(text, key);
            else
                text = key;
            if (text.size() > maxImplicitKey) {
                out += "? ";
                out += text;
                out += '\n';
                indent(level);
            } else {
                out += text;
            }
            out += ':';
        }

        // Bytes, which are never fewer than the characters the limit counts; a little short of
        // it, for the indicator.
        static constexpr size_t maxImplicitKey = 1000;

        // Writes a map or list whose first line starts at the current position, which is
        // already at `level` (its later lines are indented to `level`).
        void writeContainerBody(const Json& value, size_t level)
        {
            bool first = true;
            if (value.is_object()) {
                for (auto it = value.begin(); it != value.end(); ++it) {
                    if (!first)
                        indent(level);
                    first = false;
                    writeKey(it.key(), level);
                    writeValueAfterIndicator(it.value(), level, true);
                }
            } else {
                for (const Json& item : value) {
                    if (!first)
                        indent(level);
                    first = false;
                    out += '-';
                    writeValueAfterIndicator(item, level, false);
                }
            }
        }

        // After "key:" or "-": a nested map under a key goes to the next lines; under a list item
        // it starts on the same line. Nested lists under a key go to the next lines too.
        void writeValueAfterIndicator(const Json& value, size_t level, bool afterKey)
        {
            if (isNonEmptyContainer(value)) {
                if (afterKey) {
                    out += '\n';
                    indent(level + 2);
                } else {
                    out += ' ';
                }
                writeContainerBody(value, level + 2);
                return;
            }
            out += ' ';
            writeScalar(value, level + 2);
            out += '\n';
        }

        void writeScalar(const Json& value, size_t blockIndent)
        {
            switch (value.type()) {
            case Json::value_t::null:
                out += "null";
                break;
            case Json::value_t::boolean:
                out += value.get<bool>() ? "true" : "false";
                break;
            case Json::value_t::number_integer:
                appendNumber(value.get<qint64>());
                break;
            case Json::value_t::number_unsigned:
                appendNumber(value.get<quint64>());
                break;
            case Json::value_t::number_float:
                appendDouble(value.get<double>());
                break;
            case Json::value_t::string:
                writeText(value.get_ref<const std::string&>(), blockIndent);
                break;
            case Json::value_t::object:
                out += "{}";
                break;
            case Json::value_t::array:
                out += "[]";
                break;
            default:
                out += "null";
                break;
            }
        }

        template <typename N>
        void appendNumber(N number)
        {
            std::array<char, 32> buffer {};
            const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
            out.append(buffer.data(), result.ptr);
        }

        void appendDouble(double number)
        {
            if (std::isnan(number)) {
                out += ".nan";
                return;
            }
            if (std::isinf(number)) {
                out += number > 0 ? ".inf" : "-.inf";
                return;
            }
            // The JSON form: shortest text that reads back to the same double, with a fraction
            // or exponent so that it stays a float. YAML 1.1 readers take an exponent only after
            // a fraction, so "1e+300" is written "1.0e+300".
            const std::string text = Json(number).dump();
            const size_t exponent = text.find_first_of("eE");
            if (exponent != std::string::npos && text.find('.') == std::string::npos) {
                out.append(text, 0, exponent);
                out += ".0";
                out.append(text, exponent);
            } else {
                out += text;
            }
        }

        void writeText(const std::string& text, size_t blockIndent)
        {
            const TextShape shape = shapeOf(text);
            if (shape.hasLineFeed && !shape.needsEscapes && literalBlockFits(text)) {
                const bool endsWithLineFeed = text.back() == '\n';
                out += endsWithLineFeed ? "|" : "|-";
                const std::string_view body
                    = endsWithLineFeed ? std::string_view(text).substr(0, text.size() - 1) : std::string_view(text);
                size_t lineStart = 0;
                while (lineStart <= body.size()) {
                    const size_t lineEnd = std::min(body.find('\n', lineStart), body.size());
                    out += '\n';
                    if (lineEnd > lineStart) {
                        indent(blockIndent);
                        out.append(body.substr(lineStart, lineEnd - lineStart));
                    }
                    lineStart = lineEnd + 1;
                }
                return;
            }
            appendDoubleQuoted(out, text);
        }
    };

} // namespace

const Yaml& Yaml::instance()
{
    static const Yaml encoder;
    return encoder;
}

bool Yaml::keyNeedsQuotes(std::string_view key)
{
    if (key.empty())
        return true;
    if (key == "true" || key == "false" || key == "null" || key == "~" || key == "?" || key == ":" || key == "-")
        return true;
    // "<<" is the merge key and "=" the value key of YAML 1.1 readers.
    if (key == "<<" || key == "=")
        return true;
    if (key.find_first_of("\t\n\r") != std::string_view::npos || isBlank(key.front()) || isBlank(key.back()))
        return true;
    static constexpr std::string_view leading = "{}[]>,&*#|@%";
    if (leading.find(key.front()) != std::string_view::npos)
        return true;
    if (isDecimalNumber(key))
        return true;
    if (key.starts_with("- ") || key.starts_with("? "))
        return true;
    // Ends with a colon (possibly followed by white space), or holds ": " with more after it.
    const size_t lastContent = key.find_last_not_of(" \t");
    if (lastContent != std::string_view::npos && key[lastContent] == ':')
        return true;
    for (size_t i = 0; i + 1 < key.size(); ++i) {
        if (key[i] == ':' && isBlank(key[i + 1]))
            return true;
        if (isBlank(key[i]) && key[i + 1] == '#')
            return true;
    }
    // Beyond the rules above: keys that would start a quoted scalar, a tag, a reserved
    // indicator or a document marker, keys with characters that must be escaped, and keys that
    // a reader would resolve to a boolean, null or number.
    static constexpr std::string_view alsoLeading = "\"'!`";
    if (alsoLeading.find(key.front()) != std::string_view::npos)
        return true;
    if (key.starts_with("---") || key.starts_with("...") || key.starts_with(":") || key.starts_with("-\t")
        || key.starts_with("?\t"))
        return true;
    if (shapeOf(key).needsEscapes)
        return true;
    return resolvesToNonText(key);
}

std::string Yaml::encode(const json::Json& value) const
{
    Writer writer;
    writer.out.reserve(4096);
    writer.writeDocument(value);
    return std::move(writer.out);
}

QByteArray Yaml::encodeBytes(const json::Json& value) const
{
    const std::string text = encode(value);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace karvo
