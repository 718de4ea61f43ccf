#include "core/reply_reader.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <QScopeGuard>
#include <QThreadPool>

#include <simdjson.h>

#include "common/allocator.h"
#include "common/error.h"
#include "core/core_messages.h"
#include "enum/enum_table.h"
#include "models/codecs.h"

namespace karvo {

namespace {

using simdjson::ondemand::json_type;
using simdjson::ondemand::number_type;
using simdjson::ondemand::value;

// What the readers keep while large blocks are held: one parser, whose indexes and text room
// grow to the largest reply it read, and the room of one reply's text. A report read every
// second then touches no fresh pages, which cost more than reading it.
struct Kept
{
    std::mutex parserMutex;
    std::optional<simdjson::ondemand::parser> parser;
    std::mutex textMutex;
    std::string text;
    // The room of the records of a report the page no longer shows.
    std::mutex listMutex;
    QList<TrackerInfo> connections;
};

Kept& kept()
{
    static Kept* const instance = [] {
        auto* made = new Kept;
        onLargeBlocksReleased([made] {
            {
                const std::lock_guard lock(made->parserMutex);
                if (!largeBlocksHeld())
                    made->parser.reset();
            }
            {
                const std::lock_guard lock(made->textMutex);
                if (!largeBlocksHeld())
                    std::string().swap(made->text);
            }
            const std::lock_guard lock(made->listMutex);
            if (!largeBlocksHeld())
                made->connections = {};
        });
        return made;
    }();
    return *instance;
}

// The kept parser while blocks are held and no other reading has it; else one of its own.
class ParserLease
{
public:
    ParserLease()
    {
        if (largeBlocksHeld() && kept().parserMutex.try_lock()) {
            _lock = std::unique_lock(kept().parserMutex, std::adopt_lock);
            if (!kept().parser)
                kept().parser.emplace();
            _parser = &*kept().parser;
        } else {
            _parser = &_own.emplace();
        }
    }
    ParserLease(const ParserLease&) = delete;
    ParserLease& operator=(const ParserLease&) = delete;

    // Ready for a text of `size` bytes. A report grows a little with every poll (its counters
    // only go up): the kept parser gets room for some more, so it is not made anew each time.
    simdjson::ondemand::parser& parser(size_t size)
    {
        if (_lock && _parser->capacity() < size) {
            if (const auto error = _parser->allocate(size + size / 8, _parser->max_depth()))
                throw simdjson::simdjson_error(error);
        }
        return *_parser;
    }

private:
    std::unique_lock<std::mutex> _lock;
    std::optional<simdjson::ondemand::parser> _own;
    simdjson::ondemand::parser* _parser = nullptr;
};

// Room for a reply's text: what the last report left, while blocks are held.
std::string takeText()
{
    const std::lock_guard lock(kept().textMutex);
    return largeBlocksHeld() ? std::exchange(kept().text, {}) : std::string();
}

void keepText(std::string&& text)
{
    const std::lock_guard lock(kept().textMutex);
    if (largeBlocksHeld() && text.capacity() > kept().text.capacity())
        kept().text = std::move(text);
}

// Room for a report's records: what an earlier report's left, while blocks are held.
QList<TrackerInfo> takeConnections()
{
    const std::lock_guard lock(kept().listMutex);
    return largeBlocksHeld() ? std::exchange(kept().connections, {}) : QList<TrackerInfo>();
}

template <typename Bytes> void padForReading(Bytes& text)
{
    const auto size = text.size();
    if (qsizetype(text.capacity() - size) < jsonReadPadding())
        text.reserve(size + decltype(size)(jsonReadPadding()));
}

// Whether the document has been read to its end: a location inside it means more follows.
bool atEnd(simdjson::ondemand::document& document)
{
    return document.current_location().error() != simdjson::SUCCESS;
}

// A control byte the JSON text may not hold anywhere (in a text it is written escaped; between
// values only blanks, tabs and line breaks stand).
bool hasStrayControlByte(const char* text, size_t size)
{
    bool stray = false;
    for (size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        stray |= c < 0x20 && c != '\t' && c != '\n' && c != '\r';
    }
    return stray;
}

// Reads a value the reading has no use for to its end, so a damaged one fails as it fails the
// general reader: the streaming reader otherwise skips it unread.
void checkValue(value v)
{
    switch (v.type().value()) {
    case json_type::object:
        for (auto field : v.get_object()) {
            field.unescaped_key().value();
            checkValue(field.value());
        }
        break;
    case json_type::array:
        for (auto element : v.get_array())
            checkValue(element.value());
        break;
    case json_type::string:
        v.get_string().value();
        break;
    case json_type::number:
        v.get_number().value();
        break;
    case json_type::boolean:
        v.get_bool().value();
        break;
    case json_type::null:
        if (!v.is_null().value())
            throw simdjson::simdjson_error(simdjson::N_ATOM_ERROR);
        break;
    }
}

// The reader's failure in our words.
ReadError readFailure(simdjson::error_code error)
{
    QString problem;
    switch (error) {
    case simdjson::NUMBER_ERROR:
    case simdjson::NUMBER_OUT_OF_RANGE:
        problem = QStringLiteral("a number that does not read");
        break;
    case simdjson::STRING_ERROR:
    case simdjson::UNCLOSED_STRING:
    case simdjson::UNESCAPED_CHARS:
        problem = QStringLiteral("a text that does not read");
        break;
    case simdjson::UTF8_ERROR:
        problem = QStringLiteral("not UTF-8");
        break;
    case simdjson::EMPTY:
        problem = QStringLiteral("no value");
        break;
    case simdjson::DEPTH_ERROR:
        problem = QStringLiteral("nested too deep");
        break;
    default:
        problem = QStringLiteral("a damaged value");
        break;
    }
    return ReadError(QString(), QStringLiteral("invalid JSON: ") + problem);
}

const char* typeName(json_type type)
{
    switch (type) {
    case json_type::array:
        return "array";
    case json_type::object:
        return "object";
    case json_type::number:
        return "number";
    case json_type::string:
        return "string";
    case json_type::boolean:
        return "boolean";
    case json_type::null:
        return "null";
    }
    return "value";
}

// One reading: where it is (for the error), and the texts read so far, so a text that many
// connections carry is one shared string.
class Reader
{
public:
    QList<TrackerInfo> connections(simdjson::ondemand::document& document)
    {
        // Room for the texts a busy core's report repeats (proxies, rules, hosts), so the table
        // is not rebuilt as it fills.
        _texts.reserve(1024);
        if (document.type().value() != json_type::object)
            fail(QStringLiteral("expected an object, got ") + QLatin1String(typeName(document.type().value())));
        QList<TrackerInfo> out = takeConnections();
        for (auto field : document.get_object()) {
            if (field.unescaped_key().value() != "connections") {
                checkValue(field.value());
                continue;
            }
            value list = field.value();
            out.clear();
            if (list.is_null())
                continue;
            expect(list, json_type::array, "connections");
            simdjson::ondemand::array entries = list.get_array();
            // Counted first, so the list is made once at its size, not grown step by step; while
            // kept, with room for the next report's few more.
            const auto count = qsizetype(entries.count_elements().value());
            out.reserve(count + (largeBlocksHeld() ? count / 8 : 0));
            qsizetype index = 0;
            for (auto element : entries) {
                value entry = element.value();
                _index = index++;
                TrackerInfo info;
                if (!entry.is_null())
                    readTracker(entry, info);
                out.append(std::move(info));
            }
        }
        if (!atEnd(document))
            fail(QStringLiteral("more after the object"));
        return out;
    }

private:
    [[noreturn]] void fail(const QString& problem, const char* key = nullptr) const
    {
        // The path is made only for the error: a reply holds thousands of connections.
        QString path;
        if (_index >= 0)
            path = QStringLiteral("connections[%1]").arg(_index);
        if (_inMetadata)
            path += QStringLiteral(".metadata");
        if (key)
            path += (path.isEmpty() ? QString() : QStringLiteral(".")) + QLatin1String(key);
        throw ReadError(path, problem);
    }

    void expect(value& v, json_type type, const char* key) const
    {
        const json_type actual = v.type().value();
        if (actual != type)
            fail(QStringLiteral("expected ") + QLatin1String(type == json_type::array ? "an array" : "an object")
                    + QStringLiteral(", got ") + QLatin1String(typeName(actual)),
                key);
    }

    // The views stay valid for the whole reading: the reader unescapes every text of the
    // document into one buffer of its own.
    const QString& shared(std::string_view utf8)
    {
        auto found = _texts.find(utf8);
        if (found == _texts.end())
            found = _texts.emplace(utf8, QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))).first;
        return found->second;
    }

    // A text key: a missing or null one keeps the default, or fails when it is required.
    // `share`: the text may repeat across connections (anything but an id).
    void readText(value& v, QString& out, const char* key, bool required = false, bool share = true)
    {
        const json_type type = v.type().value();
        if (type == json_type::null) {
            if (required)
                fail(QStringLiteral("missing required key"), key);
            return;
        }
        if (type != json_type::string)
            fail(QStringLiteral("expected a string, got ") + QLatin1String(typeName(type)), key);
        const std::string_view utf8 = v.get_string().value();
        out = share ? shared(utf8) : QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }

    void readTexts(value& v, QStringList& out, const char* key, bool required = false)
    {
        if (v.is_null()) {
            if (required)
                fail(QStringLiteral("missing required key"), key);
            out.clear();
            return;
        }
        expect(v, json_type::array, key);
        out.clear();
        for (auto element : v.get_array()) {
            value entry = element.value();
            QString one;
            readText(entry, one, key);
            out.append(one);
        }
    }

    // Whole numbers: a fraction gives its integer part.
    qint64 readWhole(value& v, const char* key)
    {
        const json_type type = v.type().value();
        if (type != json_type::number)
            fail(QStringLiteral("expected an integer, got ") + QLatin1String(typeName(type)), key);
        switch (v.get_number_type().value()) {
        case number_type::signed_integer:
            return v.get_int64().value();
        case number_type::unsigned_integer: {
            const quint64 number = v.get_uint64().value();
            if (!std::in_range<qint64>(number))
                fail(QStringLiteral("integer out of range"), key);
            return qint64(number);
        }
        case number_type::floating_point_number:
            break;
        }
        const double number = v.get_double().value();
        if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
            fail(QStringLiteral("integer out of range"), key);
        return qint64(std::trunc(number));
    }

    void readTracker(value& v, TrackerInfo& info)
    {
        expect(v, json_type::object, nullptr);
        bool seen[6] {}; // id, start, metadata, chains, rule, rulePayload
        for (auto field : v.get_object()) {
            const std::string_view key = field.unescaped_key().value();
            value entry = field.value();
            if (key == "id") {
                readText(entry, info.id, "id", true, false);
                seen[0] = true;
            } else if (key == "upload") {
                info.upload = entry.is_null() ? 0 : readWhole(entry, "upload");
            } else if (key == "download") {
                info.download = entry.is_null() ? 0 : readWhole(entry, "download");
            } else if (key == "start") {
                QString raw;
                const json_type type = entry.type().value();
                if (type != json_type::null && type != json_type::string)
                    fail(QStringLiteral("expected ISO-8601 text, got ") + QLatin1String(typeName(type)), "start");
                if (type == json_type::null)
                    fail(QStringLiteral("missing required key"), "start");
                const std::string_view utf8 = entry.get_string().value();
                const std::optional<QDateTime> start = parseIsoDateTime(utf8);
                if (!start)
                    fail(QStringLiteral("not an ISO-8601 date-time: \"%1\"")
                             .arg(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))),
                        "start");
                info.start = *start;
                seen[1] = true;
            } else if (key == "metadata") {
                if (entry.is_null())
                    fail(QStringLiteral("missing required key"), "metadata");
                info.metadata = Metadata {};
                readMetadata(entry, info.metadata);
                seen[2] = true;
            } else if (key == "chains") {
                readTexts(entry, info.chains, "chains", true);
                seen[3] = true;
            } else if (key == "rule") {
                readText(entry, info.rule, "rule", true);
                seen[4] = true;
            } else if (key == "rulePayload") {
                readText(entry, info.rulePayload, "rulePayload", true);
                seen[5] = true;
            } else if (key == "downloadSpeed") {
                info.downloadSpeed = entry.is_null() ? std::nullopt : std::optional(readWhole(entry, "downloadSpeed"));
            } else if (key == "uploadSpeed") {
                info.uploadSpeed = entry.is_null() ? std::nullopt : std::optional(readWhole(entry, "uploadSpeed"));
            } else {
                checkValue(entry);
            }
        }
        static const char* const required[] = { "id", "start", "metadata", "chains", "rule", "rulePayload" };
        for (int i = 0; i < 6; ++i) {
            if (!seen[i])
                fail(QStringLiteral("missing required key"), required[i]);
        }
    }

    void readMetadata(value& v, Metadata& m)
    {
        expect(v, json_type::object, "metadata");
        _inMetadata = true;
        for (auto field : v.get_object()) {
            const std::string_view key = field.unescaped_key().value();
            value entry = field.value();
            if (key == "uid") {
                m.uid = entry.is_null() ? 0 : readWhole(entry, "uid");
            } else if (key == "dnsMode") {
                if (entry.is_null()) {
                    m.dnsMode.reset();
                    continue;
                }
                const json_type type = entry.type().value();
                if (type != json_type::string)
                    fail(QStringLiteral("expected a string, got ") + QLatin1String(typeName(type)), "dnsMode");
                const std::string_view name = entry.get_string().value();
                m.dnsMode = enumFromText<DnsMode>(name);
                if (!m.dnsMode)
                    fail(QStringLiteral("unknown value \"%1\"")
                             .arg(QString::fromUtf8(name.data(), qsizetype(name.size()))),
                        "dnsMode");
            } else if (key == "sourceGeoIP") {
                readTexts(entry, m.sourceGeoIP, "sourceGeoIP");
            } else if (key == "destinationGeoIP") {
                readTexts(entry, m.destinationGeoIP, "destinationGeoIP");
            } else if (const TextField* text = textField(key)) {
                m.*(text->member) = QString();
                readText(entry, m.*(text->member), text->key, false, text->repeats);
            } else {
                checkValue(entry);
            }
        }
        _inMetadata = false;
    }

    struct TextField
    {
        const char* key;
        QString Metadata::*member;
        // Shared by many connections, so read once: not the addresses and ports nearly every
        // connection has its own of, which would only fill the table of shared texts.
        bool repeats;
    };
    static const TextField* textField(std::string_view key)
    {
        static const TextField fields[] = {
            { "network", &Metadata::network, true },
            { "sourceIP", &Metadata::sourceIP, true },
            { "sourcePort", &Metadata::sourcePort, false },
            { "destinationIP", &Metadata::destinationIP, false },
            { "destinationPort", &Metadata::destinationPort, true },
            { "host", &Metadata::host, true },
            { "process", &Metadata::process, true },
            { "processPath", &Metadata::processPath, true },
            { "remoteDestination", &Metadata::remoteDestination, false },
            { "destinationIPASN", &Metadata::destinationIPASN, true },
            { "sourceIPASN", &Metadata::sourceIPASN, true },
            { "specialRules", &Metadata::specialRules, true },
            { "specialProxy", &Metadata::specialProxy, true },
        };
        for (const TextField& field : fields) {
            if (key == field.key)
                return &field;
        }
        return nullptr;
    }

    // Where the reading is: the connection's index, and whether inside its metadata.
    qsizetype _index = -1;
    bool _inMetadata = false;
    std::unordered_map<std::string_view, QString> _texts;
};

} // namespace

qsizetype jsonReadPadding()
{
    return qsizetype(simdjson::SIMDJSON_PADDING);
}

QList<TrackerInfo> readConnections(std::string text)
{
    padForReading(text);
    // The text's room serves the next report's text.
    const auto giveBack = qScopeGuard([&text] { keepText(std::move(text)); });
    ParserLease lease;
    try {
        // The reader looks ahead past the end, within the buffer's capacity, and never writes.
        if (hasStrayControlByte(text.data(), text.size()))
            throw simdjson::simdjson_error(simdjson::UNESCAPED_CHARS);
        simdjson::ondemand::document document
            = lease.parser(text.size()).iterate(text.data(), text.size(), text.capacity()).value();
        return Reader().connections(document);
    } catch (const simdjson::simdjson_error& error) {
        throw readFailure(error.error());
    }
}

void recycleConnections(QList<TrackerInfo> connections)
{
    if (connections.capacity() == 0)
        return;
    QThreadPool::globalInstance()->start([connections = std::move(connections)]() mutable {
        // Still shown elsewhere: that holder lets it go.
        if (!connections.isDetached())
            return;
        connections.clear();
        const std::lock_guard lock(kept().listMutex);
        if (largeBlocksHeld() && connections.capacity() > kept().connections.capacity())
            kept().connections = std::move(connections);
    });
}

ActionResult readReplyLine(QByteArray& line)
{
    padForReading(line);
    const qsizetype size = line.size();
    std::optional<std::string> data;
    // The envelope without its data, as JSON text: read by the general reader, so a reply is
    // checked as every other line is.
    std::string envelope = "{";
    try {
        if (hasStrayControlByte(line.constData(), size_t(size)))
            return decodeActionResult(line);
        ParserLease lease;
        simdjson::ondemand::document document
            = lease.parser(size_t(size)).iterate(line.constData(), size_t(size), size_t(line.capacity())).value();
        if (document.type().value() != json_type::object)
            return decodeActionResult(line);
        for (auto field : document.get_object()) {
            const std::string_view key = field.unescaped_key().value();
            value entry = field.value();
            const json_type type = entry.type().value();
            if (key == "data") {
                if (type != json_type::string)
                    return decodeActionResult(line);
                const std::string_view text = entry.get_string().value();
                data.emplace(takeText());
                // Room for the reader, and for the next report, a little longer, while kept.
                data->reserve(text.size() + size_t(jsonReadPadding()) + (largeBlocksHeld() ? text.size() / 8 : 0));
                data->assign(text);
            } else if (key == "method" || key == "id" || key == "code") {
                if (type == json_type::object || type == json_type::array)
                    return decodeActionResult(line);
                if (envelope.size() > 1)
                    envelope += ',';
                envelope += '"';
                envelope += key;
                envelope += "\":";
                envelope += entry.raw_json_token();
                // Read to its end as well: a value left unread is skipped by counting brackets
                // alone, which would pass a stray ':' or '}' after it.
                checkValue(entry);
            } else {
                checkValue(entry);
            }
        }
        if (!atEnd(document))
            return decodeActionResult(line);
    } catch (const simdjson::simdjson_error&) {
        // Not JSON: the general reader says why.
        return decodeActionResult(line);
    }
    envelope += '}';
    ActionResult result = decodeActionResult(json::parse(QByteArray::fromStdString(envelope)));
    if (data)
        result.data = std::move(*data);
    return result;
}

} // namespace karvo
