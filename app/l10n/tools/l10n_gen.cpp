// Build-time tool for the message catalogs.
//
//   karvo_l10n_gen --check CATALOG.tsv...          validate only
//   karvo_l10n_gen --out DIR CATALOG.tsv...        validate, then write the generated sources into DIR
//
// Each catalog is named after its locale ("en.tsv", "zh_CN.tsv"); the English one must be among the
// files, since it is the reference for every other catalog and the fallback text of every key.
// Any fault is reported as "file:line: key 'k': problem" on stderr and the tool exits with 1, so a
// broken catalog stops the build instead of shipping a missing or garbled text.
//
// Plain C++ on purpose: it runs on the build host before any of our libraries exist.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Catalog locales in the order the registry lists them.
const std::vector<std::string> kLocales = { "en", "ja", "ko", "ru", "vi", "zh_CN", "zh_TW" };

struct Argument
{
    std::string name;
    bool isInt;
};

// The parametric messages: argument names and types of each accessor method, in call order.
const std::map<std::string, std::vector<Argument>> kParametric = {
    { "applyScriptFailed", { { "error", false } } },
    { "chatLoadError", { { "type", false }, { "error", false } } },
    { "chatLoadFailed", { { "error", false } } },
    { "chatNetworkError", { { "type", false }, { "error", false } } },
    { "connectionTimedOut", { { "seconds", false } } },
    { "coreCouldNotStart", { { "error", false } } },
    { "coreDidNotConnect", { { "seconds", true } } },
    { "coreEndedBeforeConnecting", { { "reason", false } } },
    { "coreExitedWithCode", { { "code", true } } },
    { "coreLostCause", { { "cause", false } } },
    { "countdownSeconds", { { "seconds", true } } },
    { "couponDiscount", { { "rate", false }, { "off", false } } },
    { "dataFolderNotWritable", { { "folder", false } } },
    { "databaseDamaged", { { "file", false }, { "copy", false } } },
    { "daysAgo", { { "count", true } } },
    { "deleteMultipTip", { { "label", false } } },
    { "deleteTip", { { "label", false } } },
    { "details", { { "label", false } } },
    { "downloadTimedOut", { { "seconds", false } } },
    { "emptyTip", { { "label", false } } },
    { "exchangeTimedOut", { { "seconds", false } } },
    { "existsTip", { { "label", false } } },
    { "fileSaveFailed", { { "file", false }, { "error", false } } },
    { "getCustomerServiceConfigFailed", { { "error", false } } },
    { "getSubscriptionInfoFailed", { { "error", false } } },
    { "hostNotFound", { { "host", false } } },
    { "hoursAgo", { { "count", true } } },
    { "imageLoadFailedAlt", { { "alt", false } } },
    { "importConfigFailed", { { "error", false } } },
    { "initCrispChatFailed", { { "error", false } } },
    { "initializationFailed", { { "error", false } } },
    { "invalidStatusCode", { { "status", true } } },
    { "keepAliveSeconds", { { "seconds", true } } },
    { "loginFailedFormatErrorStatus", { { "status", true } } },
    { "minutesAgo", { { "count", true } } },
    { "monthsAgo", { { "count", true } } },
    { "nullTip", { { "label", false } } },
    { "numberTip", { { "label", false } } },
    { "pleaseWaitSeconds", { { "seconds", true } } },
    { "portTip", { { "label", false } } },
    { "processUpdateInfoFailed", { { "error", false } } },
    { "profileDamaged", { { "label", false }, { "copy", false } } },
    { "profileDamagedDownloadAgain", { { "label", false }, { "copy", false } } },
    { "receiveTimedOut", { { "seconds", false } } },
    { "refreshFailed", { { "error", false } } },
    { "remainingDaysPrefix", { { "days", true } } },
    { "removeScriptFailed", { { "error", false } } },
    { "replyTooLarge", { { "bytes", false } } },
    { "requestFailedRetries", { { "retries", true } } },
    { "requestTimedOutMs", { { "ms", true } } },
    { "retryCountdown", { { "seconds", true }, { "attempt", true }, { "limit", true } } },
    { "retryWithCount", { { "attempt", true }, { "limit", true } } },
    { "rightsReserved", { { "year", true } } },
    { "saveFailedDiskFull", { { "file", false } } },
    { "saveFailedNotWritable", { { "file", false } } },
    { "saveFailedWithError", { { "error", false } } },
    { "selectedCountTitle", { { "count", true } } },
    { "sendTimedOut", { { "seconds", false } } },
    { "serverErrorStatus", { { "status", true } } },
    { "serverRepliedStatus", { { "status", true } } },
    { "settingsDamaged", { { "file", false }, { "copy", false } } },
    { "settingsFileDamaged", { { "path", false } } },
    { "settingsFileUnreadable", { { "path", false }, { "error", false } } },
    { "subscriptionAndLocalUpdateFailed", { { "error", false }, { "local", false } } },
    { "systemProxyNotSet", { { "error", false } } },
    { "trafficResetDate", { { "days", true } } },
    { "updateApiNoDownloadLink", { { "platform", false } } },
    { "updateConfigFailed", { { "error", false } } },
    { "urlTip", { { "label", false } } },
    { "yearsAgo", { { "count", true } } },
};

// Keys whose texts use any of the arguments, each at most once: a language words the number
// its own way (Chinese gives the share paid, "9折", others the share off, "10% off").
const std::set<std::string> kAlternativeArguments = { "couponDiscount" };

// Count texts: the integer argument whose number picks the text's form. The key's own text is
// the form of most numbers ("other" in English, "many" in Russian); the other forms a language
// needs stand beside it as "key_form" ("minutesAgo_one", "minutesAgo_few").
const std::map<std::string, std::string> kCounted = {
    { "countdownSeconds", "seconds" },
    { "daysAgo", "count" },
    { "hoursAgo", "count" },
    { "keepAliveSeconds", "seconds" },
    { "minutesAgo", "count" },
    { "monthsAgo", "count" },
    { "pleaseWaitSeconds", "seconds" },
    { "remainingDaysPrefix", "days" },
    { "requestFailedRetries", "retries" },
    { "selectedCountTitle", "count" },
    { "trafficResetDate", "days" },
    { "yearsAgo", "count" },
};

// The forms each language writes beside the key's own text; a language not listed has one form
// for every number. Matches intl::pluralForm.
const std::map<std::string, std::vector<std::string>> kExtraForms = {
    { "en", { "one" } },
    { "ru", { "few", "one" } },
};

// Keys that are C++ keywords get a trailing underscore as member names.
const std::set<std::string> kKeywords = { "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor",
    "bool", "break", "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const",
    "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype",
    "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false",
    "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not",
    "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch",
    "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned",
    "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq" };

// Members of AppLocalizations that a key must not shadow.
const std::set<std::string> kReservedMembers = { "load", "current", "byName" };

// A piece of a message: literal text, or the argument with the given name.
struct Piece
{
    std::string text;
    std::string argument; // non-empty: an argument slot
};

struct Entry
{
    int line = 0;
    std::string key;
    std::string text; // unescaped
    std::vector<Piece> pieces;
    std::string base; // a form of a count text: the count text's key ("minutesAgo" of "minutesAgo_one")
    std::string form; // and the form ("one")
};

// The count text and form that a "key_form" key names; nothing for any other key.
std::optional<std::pair<std::string, std::string>> splitForm(const std::string& key)
{
    const size_t underscore = key.rfind('_');
    if (underscore == std::string::npos || !kCounted.count(key.substr(0, underscore)))
        return std::nullopt;
    return std::pair(key.substr(0, underscore), key.substr(underscore + 1));
}

struct Catalog
{
    std::string path;
    std::string locale;
    std::vector<Entry> entries;
    int lineCount = 0;
};

class Reporter
{
public:
    void error(const std::string& path, int line, const std::string& key, const std::string& problem)
    {
        std::cerr << path << ':' << line << ": ";
        if (!key.empty())
            std::cerr << "key '" << key << "': ";
        std::cerr << problem << '\n';
        ++_count;
    }
    int count() const { return _count; }

private:
    int _count = 0;
};

bool validUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (n & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

bool validKey(std::string_view key)
{
    if (key.empty() || !std::isalpha(static_cast<unsigned char>(key.front())))
        return false;
    return std::all_of(key.begin(), key.end(),
        [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Undoes the three escapes; reports the first bad one.
std::optional<std::string> unescape(std::string_view raw, std::string& problem)
{
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            problem = "control character in text (write \\n or \\t)";
            return std::nullopt;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 >= raw.size()) {
            problem = "bad escape: backslash at end of text";
            return std::nullopt;
        }
        const char next = raw[++i];
        if (next == 'n')
            out += '\n';
        else if (next == 't')
            out += '\t';
        else if (next == '\\')
            out += '\\';
        else {
            problem = std::string("bad escape '\\") + next + "'";
            return std::nullopt;
        }
    }
    return out;
}

// Splits a text into literal pieces and {name} slots; braces serve no other purpose.
std::optional<std::vector<Piece>> splitPieces(const std::string& text, std::string& problem)
{
    std::vector<Piece> pieces;
    std::string literal;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '}') {
            problem = "stray '}' in text";
            return std::nullopt;
        }
        if (c != '{') {
            literal += c;
            continue;
        }
        const size_t close = text.find('}', i + 1);
        const std::string name = close == std::string::npos ? std::string() : text.substr(i + 1, close - i - 1);
        const bool nameOk = !name.empty() && std::all_of(name.begin(), name.end(), [](char ch) {
            return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        });
        if (!nameOk) {
            problem = "stray '{' in text (arguments are written {name})";
            return std::nullopt;
        }
        if (!literal.empty())
            pieces.push_back({ literal, {} });
        literal.clear();
        pieces.push_back({ {}, name });
        i = close;
    }
    if (!literal.empty() || pieces.empty())
        pieces.push_back({ literal, {} });
    return pieces;
}

std::vector<std::string> argumentNames(const std::vector<Piece>& pieces)
{
    std::vector<std::string> names;
    for (const auto& p : pieces)
        if (!p.argument.empty())
            names.push_back(p.argument);
    return names;
}

std::string joinNames(std::vector<std::string> names)
{
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "{" : ", {") + n + "}";
    return out.empty() ? "none" : out;
}

// Some of the allowed arguments, none twice.
bool alternativesOk(std::vector<std::string> names, const std::vector<std::string>& allowed)
{
    std::sort(names.begin(), names.end());
    return !names.empty() && std::adjacent_find(names.begin(), names.end()) == names.end()
        && std::all_of(names.begin(), names.end(),
            [&](const std::string& n) { return std::find(allowed.begin(), allowed.end(), n) != allowed.end(); });
}

std::optional<Catalog> readCatalog(const std::string& path, Reporter& report)
{
    Catalog catalog;
    catalog.path = path;
    catalog.locale = fs::path(path).stem().string();
    if (std::find(kLocales.begin(), kLocales.end(), catalog.locale) == kLocales.end()) {
        report.error(path, 0, {},
            "unknown locale '" + catalog.locale
                + "' (catalog files are named en, ja, ko, ru, "
                  "vi, zh_CN or zh_TW, with extension .tsv)");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report.error(path, 0, {}, "cannot read file");
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string data = buffer.str();
    if (data.empty()) {
        report.error(path, 1, {}, "empty catalog");
        return std::nullopt;
    }
    if (data.rfind("\xEF\xBB\xBF", 0) == 0)
        report.error(path, 1, {}, "byte order mark at start of file");
    if (data.back() != '\n')
        report.error(path, int(std::count(data.begin(), data.end(), '\n')) + 1, {}, "no newline at end of file");

    size_t start = data.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    int line = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size();
        std::string_view raw(data.data() + start, end - start);
        start = end + 1;
        ++line;

        if (!validUtf8(raw)) {
            report.error(path, line, {}, "invalid UTF-8");
            continue;
        }
        const size_t tab = raw.find('\t');
        if (tab == std::string_view::npos) {
            report.error(path, line, {}, raw.empty() ? "empty line" : "no tab between key and text");
            continue;
        }
        const std::string key(raw.substr(0, tab));
        const std::string_view rawText = raw.substr(tab + 1);
        if (!validKey(key)) {
            report.error(path, line, key, "invalid key (ASCII letters, digits and '_', starting with a letter)");
            continue;
        }
        if (rawText.find('\t') != std::string_view::npos) {
            report.error(path, line, key, "more than one tab on the line (write \\t inside a text)");
            continue;
        }
        if (rawText.empty()) {
            report.error(path, line, key, "empty text");
            continue;
        }
        std::string problem;
        const auto text = unescape(rawText, problem); // a stray CR from CRLF endings counts as a control character
        if (!text) {
            report.error(path, line, key, problem);
            continue;
        }
        const auto pieces = splitPieces(*text, problem);
        if (!pieces) {
            report.error(path, line, key, problem);
            continue;
        }
        Entry entry { line, key, *text, *pieces, {}, {} };
        if (const auto form = splitForm(key))
            std::tie(entry.base, entry.form) = *form;
        catalog.entries.push_back(std::move(entry));
    }
    catalog.lineCount = line;
    return catalog;
}

// Order and duplicates within one catalog.
void checkOrder(const Catalog& catalog, Reporter& report)
{
    std::map<std::string, int> seen;
    const Entry* previous = nullptr;
    for (const auto& e : catalog.entries) {
        if (const auto it = seen.find(e.key); it != seen.end()) {
            report.error(
                catalog.path, e.line, e.key, "duplicate key (first on line " + std::to_string(it->second) + ")");
            continue;
        }
        seen.emplace(e.key, e.line);
        if (previous && e.key < previous->key)
            report.error(catalog.path, e.line, e.key,
                "out of order: must come before '" + previous->key + "' (line " + std::to_string(previous->line)
                    + "); keys stand in ascending code-point order");
        previous = &e;
    }
}

// English: parametric keys carry exactly the arguments of their accessor; other keys none.
void checkEnglish(const Catalog& en, Reporter& report)
{
    std::set<std::string> present;
    for (const auto& e : en.entries) {
        if (!e.base.empty())
            continue; // checked with the forms
        present.insert(e.key);
        if (kReservedMembers.count(e.key))
            report.error(en.path, e.line, e.key, "key clashes with a member of AppLocalizations");
        auto names = argumentNames(e.pieces);
        const auto it = kParametric.find(e.key);
        if (it == kParametric.end()) {
            if (!names.empty())
                report.error(en.path, e.line, e.key, "arguments " + joinNames(names) + " in a key that takes none");
            continue;
        }
        std::vector<std::string> expected;
        for (const auto& a : it->second)
            expected.push_back(a.name);
        if (kAlternativeArguments.count(e.key)) {
            if (!alternativesOk(names, expected))
                report.error(en.path, e.line, e.key,
                    "arguments " + joinNames(names) + ": needs some of " + joinNames(expected) + ", each once");
            continue;
        }
        if (names != expected)
            report.error(en.path, e.line, e.key,
                "argument names differ: has " + joinNames(names) + ", needs " + joinNames(expected) + " in this order");
    }
    for (const auto& [key, args] : kParametric)
        if (!present.count(key))
            report.error(en.path, en.lineCount + 1, key, "parametric key missing from the English catalog");
}

// Another catalog against English: same keys, and each text takes the same arguments, each once.
void checkAgainstEnglish(const Catalog& catalog, const Catalog& en, Reporter& report)
{
    std::map<std::string, const Entry*> english;
    for (const auto& e : en.entries)
        if (e.base.empty())
            english.emplace(e.key, &e);
    std::map<std::string, const Entry*> own;
    for (const auto& e : catalog.entries)
        if (e.base.empty())
            own.emplace(e.key, &e);

    for (const auto& e : catalog.entries) {
        if (!e.base.empty())
            continue; // checked with the forms
        const auto it = english.find(e.key);
        if (it == english.end()) {
            report.error(catalog.path, e.line, e.key, "key not in the English catalog");
            continue;
        }
        auto names = argumentNames(e.pieces);
        if (kAlternativeArguments.count(e.key)) {
            std::vector<std::string> allowed;
            for (const auto& a : kParametric.at(e.key))
                allowed.push_back(a.name);
            if (!alternativesOk(names, allowed))
                report.error(catalog.path, e.line, e.key,
                    "arguments " + joinNames(names) + ": needs some of " + joinNames(allowed) + ", each once");
            continue;
        }
        auto expected = argumentNames(it->second->pieces);
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        if (names != expected)
            report.error(catalog.path, e.line, e.key,
                "argument names differ from English: has " + joinNames(names) + ", English has " + joinNames(expected));
    }
    for (const auto& e : en.entries) {
        if (!e.base.empty() || own.count(e.key))
            continue;
        // Name the line where the key belongs: the first later key present, or the end of the file.
        const auto after = own.upper_bound(e.key);
        const int line = after == own.end() ? catalog.lineCount + 1 : after->second->line;
        report.error(catalog.path, line, e.key, "missing key (present in English)");
    }
}

// The forms of the count texts: exactly the ones the catalog's language writes, each with the
// arguments of its count text.
void checkForms(const Catalog& catalog, const Catalog& en, Reporter& report)
{
    const auto extra = kExtraForms.find(catalog.locale);
    const std::vector<std::string> forms = extra == kExtraForms.end() ? std::vector<std::string>() : extra->second;
    std::string formList;
    for (const auto& f : forms)
        formList += (formList.empty() ? "'" : ", '") + f + "'";
    std::map<std::string, const Entry*> english;
    for (const auto& e : en.entries)
        english.emplace(e.key, &e);

    std::set<std::string> present;
    for (const auto& e : catalog.entries) {
        if (e.base.empty())
            continue;
        present.insert(e.key);
        if (std::find(forms.begin(), forms.end(), e.form) == forms.end()) {
            report.error(catalog.path, e.line, e.key,
                "no form '" + e.form + "' in this language ("
                    + (forms.empty() ? std::string("it has one form for every number")
                                     : "its count texts take " + formList + " beside the key's own text")
                    + ")");
            continue;
        }
        const auto base = english.find(e.base);
        if (base == english.end())
            continue; // reported as a missing key
        auto names = argumentNames(e.pieces);
        auto expected = argumentNames(base->second->pieces);
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        if (names != expected)
            report.error(catalog.path, e.line, e.key,
                "argument names differ from '" + e.base + "': has " + joinNames(names) + ", needs "
                    + joinNames(expected));
    }
    for (const auto& [key, argument] : kCounted)
        for (const auto& form : forms)
            if (!present.count(key + "_" + form))
                report.error(catalog.path, catalog.lineCount + 1, key + "_" + form,
                    "missing form '" + form + "' of the count text '" + key + "'");
}

std::string cppString(std::string_view text, bool wide)
{
    std::string out = wide ? "u\"" : "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '?':
            out += "\\?"; // keeps "??" sequences literal on every compiler
            break;
        default:
            out += c;
        }
    }
    return out + '"';
}

std::string memberName(const std::string& key)
{
    return kKeywords.count(key) ? key + "_" : key;
}

// The runtime form of a text: arguments as {0}, {1} by their position in the accessor's call.
std::string runtimeText(const Entry& e)
{
    const auto it = kParametric.find(e.base.empty() ? e.key : e.base);
    std::string out;
    for (const auto& p : e.pieces) {
        if (p.argument.empty()) {
            out += p.text;
            continue;
        }
        const auto& args = it->second;
        const auto pos
            = std::find_if(args.begin(), args.end(), [&](const Argument& a) { return a.name == p.argument; });
        out += "{" + std::to_string(pos - args.begin()) + "}";
    }
    return out;
}

void writeIfChanged(const fs::path& path, const std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream old;
        old << in.rdbuf();
        if (old.str() == content)
            return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

const char* kHeaderNote = "// Generated by karvo_l10n_gen from app/l10n/catalogs/*.tsv. Do not edit.\n";

void generate(const fs::path& dir, const Catalog& en, const std::vector<const Catalog*>& catalogs)
{
    fs::create_directories(dir);

    std::string decl = kHeaderNote;
    std::string defs = std::string(kHeaderNote)
        + "\n#include \"l10n/app_localizations.h\"\n\n#include \"l10n/intl.h\"\n\n"
          "using namespace Qt::Literals::StringLiterals;\n\nnamespace karvo {\n";
    std::map<std::string, const Entry*> englishForms;
    for (const auto& e : en.entries)
        if (!e.base.empty())
            englishForms.emplace(e.key, &e);
    for (const auto& e : en.entries) {
        if (!e.base.empty())
            continue;
        const auto it = kParametric.find(e.key);
        const std::string name = memberName(e.key);
        if (it == kParametric.end()) {
            decl += "QString " + name + "() const;\n";
            defs += "\nQString AppLocalizations::" + name + "() const\n{\n    return intl::message("
                + cppString(e.text, true) + "_s, u\"" + e.key + "\"_s);\n}\n";
            continue;
        }
        std::string params;
        std::string argList;
        for (const auto& a : it->second) {
            params += std::string(params.empty() ? "" : ", ") + (a.isInt ? "int " : "const QString& ") + a.name;
            argList
                += std::string(argList.empty() ? "" : ", ") + (a.isInt ? "QString::number(" + a.name + ")" : a.name);
        }
        decl += "QString " + name + "(" + params + ") const;\n";
        // The English text with the arguments in place, as an expression.
        const auto english = [&](const Entry& entry) {
            std::string out;
            for (const auto& p : entry.pieces) {
                if (!out.empty())
                    out += " + ";
                if (!p.argument.empty()) {
                    const auto arg = std::find_if(it->second.begin(), it->second.end(),
                        [&](const Argument& a) { return a.name == p.argument; });
                    out += "args.at(" + std::to_string(arg - it->second.begin()) + ")";
                } else {
                    out += cppString(p.text, true) + "_s";
                }
            }
            return out;
        };
        defs += "\nQString AppLocalizations::" + name + "(" + params + ") const\n{\n    const QStringList args{"
            + argList + "};\n";
        const auto counted = kCounted.find(e.key);
        if (counted == kCounted.end()) {
            defs += "    return intl::message(" + english(e) + ", u\"" + e.key + "\"_s, args);\n}\n";
            continue;
        }
        // English writes one form beside the key's own text (checked above).
        const Entry& one = *englishForms.at(e.key + "_one");
        defs += "    const QString english = intl::pluralForm(u\"en\"_s, " + counted->second + ") == u\"one\"_s ? "
            + english(one) + " : " + english(e) + ";\n    return intl::countMessage(" + counted->second
            + ", english, u\"" + e.key + "\"_s, args);\n}\n";
    }
    defs += "\n} // namespace karvo\n";

    std::string data = std::string(kHeaderNote)
        + "\n#include <iterator>\n\n#include \"l10n/message_lookup.h\"\n\nnamespace karvo {\n\nnamespace {\n";
    for (const auto* c : catalogs) {
        std::string rows;
        std::string forms;
        for (const auto& e : c->entries)
            (e.base.empty() ? rows : forms) += "    {\"" + e.key + "\", " + cppString(runtimeText(e), false) + "},\n";
        data += "\nconst CatalogRow rows_" + c->locale + "[] = {\n" + rows + "};\n";
        if (!forms.empty())
            data += "\nconst CatalogRow forms_" + c->locale + "[] = {\n" + forms + "};\n";
    }
    data += "\nconst CompiledCatalog catalogs[] = {\n";
    for (const auto* c : catalogs) {
        const bool hasForms = std::any_of(
            c->entries.begin(), c->entries.end(), [](const Entry& e) { return !e.base.empty(); });
        const std::string forms
            = hasForms ? "forms_" + c->locale + ", std::size(forms_" + c->locale + ")" : "nullptr, 0";
        data += "    {\"" + c->locale + "\", rows_" + c->locale + ", std::size(rows_" + c->locale + "), " + forms
            + "},\n";
    }
    data
        += "};\n\n} // namespace\n\nstd::span<const CompiledCatalog> compiledCatalogs()\n{\n    return catalogs;\n}\n\n"
           "} // namespace karvo\n";

    writeIfChanged(dir / "app_localizations_members.inc", decl);
    writeIfChanged(dir / "app_localizations_members.cpp", defs);
    writeIfChanged(dir / "catalog_data.cpp", data);
}

int usage()
{
    std::cerr << "usage: karvo_l10n_gen --check CATALOG.tsv...\n"
                 "       karvo_l10n_gen --out DIR CATALOG.tsv...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage();
    std::optional<fs::path> outDir;
    size_t first = 1;
    if (args[0] == "--out") {
        if (args.size() < 2)
            return usage();
        outDir = args[1];
        first = 2;
    } else if (args[0] != "--check") {
        return usage();
    }

    Reporter report;
    std::vector<Catalog> catalogs;
    for (size_t i = first; i < args.size(); ++i)
        if (auto c = readCatalog(args[i], report))
            catalogs.push_back(std::move(*c));

    std::set<std::string> locales;
    const Catalog* en = nullptr;
    for (const auto& c : catalogs) {
        if (!locales.insert(c.locale).second)
            report.error(c.path, 0, {}, "second catalog for locale '" + c.locale + "'");
        if (c.locale == "en")
            en = &c;
        checkOrder(c, report);
    }
    if (!en) {
        std::cerr << "karvo_l10n_gen: the English catalog en.tsv must be given: it is the reference and fallback\n";
        return 1;
    }
    checkEnglish(*en, report);
    for (const auto& c : catalogs) {
        if (&c != en)
            checkAgainstEnglish(c, *en, report);
        checkForms(c, *en, report);
    }

    if (report.count() > 0) {
        std::cerr << "karvo_l10n_gen: " << report.count() << " problem(s) in the message catalogs\n";
        return 1;
    }
    if (outDir) {
        std::vector<const Catalog*> ordered;
        for (const auto& locale : kLocales)
            for (const auto& c : catalogs)
                if (c.locale == locale)
                    ordered.push_back(&c);
        try {
            generate(*outDir, *en, ordered);
        } catch (const std::exception& e) {
            std::cerr << "karvo_l10n_gen: " << e.what() << '\n';
            return 1;
        }
    }
    return 0;
}
