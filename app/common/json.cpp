#include "common/json.h"

#include "enum/enum.h"

#include <algorithm>
#include <cmath>

namespace karvo::json {

QString ReadContext::path() const
{
    QString text;
    for (const std::string& step : _steps) {
        if (!step.empty() && step.front() == '[')
            text += qstr(step);
        else
            text += (text.isEmpty() ? QString() : QStringLiteral(".")) + qstr(step);
    }
    return text;
}

void ReadContext::fail(const QString& problem) const
{
    throw ReadError(path(), problem);
}

ReadContext::Scope::Scope(ReadContext& context, std::string_view key)
    : _context(context)
{
    _context._steps.emplace_back(key);
}

ReadContext::Scope::Scope(ReadContext& context, size_t index)
    : _context(context)
{
    _context._steps.push_back('[' + std::to_string(index) + ']');
}

ReadContext::Scope::~Scope()
{
    _context._steps.pop_back();
}

QString typeName(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return QStringLiteral("a boolean");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("an integer");
    case Json::value_t::number_float:
        return QStringLiteral("a number");
    case Json::value_t::string:
        return QStringLiteral("a string");
    case Json::value_t::array:
        return QStringLiteral("an array");
    case Json::value_t::object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("an unsupported value");
    }
}

namespace {

// Where a byte offset lies in the text, as a person counts: line and column from 1.
QString placeOf(const QByteArray& text, size_t byte)
{
    const qsizetype end = std::min(qsizetype(byte), text.size());
    qsizetype line = 1, lineStart = 0;
    for (qsizetype i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(std::max<qsizetype>(1, end - lineStart));
}

} // namespace

Json parse(const QByteArray& text)
{
    // The library's own texts never reach a message: every failure is worded here.
    // The library takes a NUL byte for the end of the text, and so would take whatever follows
    // it; no JSON text holds one.
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
        throw ReadError(QString(), QStringLiteral("invalid JSON at ") + placeOf(text, size_t(nul) + 1));
    try {
        return Json::parse(text.constBegin(), text.constEnd());
    } catch (const Json::parse_error& e) {
        if (e.byte > size_t(text.size()))
            throw ReadError(QString(), QStringLiteral("invalid JSON: the text ends too soon"));
        throw ReadError(QString(), QStringLiteral("invalid JSON at ") + placeOf(text, e.byte));
    } catch (const Json::out_of_range&) {
        throw ReadError(QString(), QStringLiteral("invalid JSON: a number beyond the range of numbers"));
    } catch (const Json::exception&) {
        throw ReadError(QString(), QStringLiteral("invalid JSON"));
    }
}

Json parse(const QString& text)
{
    return parse(text.toUtf8());
}

QByteArray dump(const Json& value, int indent)
{
    // Replace rather than throw on invalid UTF-8: a dump is for writing, not validating.
    const std::string text = value.dump(indent, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

void Codec<bool>::read(const Json& j, bool& out, ReadContext& c)
{
    if (j.is_boolean()) {
        out = j.get<bool>();
        return;
    }
    if (c.lenient()) {
        if (j.is_number()) {
            out = j.get<double>() != 0;
            return;
        }
        if (j.is_string()) {
            const auto& text = j.get_ref<const std::string&>();
            if (text == "true" || text == "1") {
                out = true;
                return;
            }
            if (text == "false" || text == "0" || text.empty()) {
                out = false;
                return;
            }
        }
    }
    c.fail(QStringLiteral("expected a boolean, got ") + typeName(j));
}

std::optional<qint64> int64Value(const Json& value)
{
    if (value.is_number_unsigned()) {
        const quint64 number = value.get<quint64>();
        if (!std::in_range<qint64>(number))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

void readIntegerValue(const Json& j, qint64& out, ReadContext& c)
{
    if (j.is_number_integer()) {
        const std::optional<qint64> value = int64Value(j);
        if (!value)
            c.fail(QStringLiteral("integer out of range"));
        out = *value;
        return;
    }
    if (c.lenient()) {
        if (j.is_number_float()) {
            const double value = j.get<double>();
            if (std::isfinite(value) && std::abs(value) < 9.2e18) {
                out = qint64(std::trunc(value));
                return;
            }
        } else if (j.is_boolean()) {
            out = j.get<bool>() ? 1 : 0;
            return;
        } else if (j.is_string()) {
            const QString text = qstr(j.get_ref<const std::string&>()).trimmed();
            bool ok = false;
            out = text.toLongLong(&ok);
            if (ok)
                return;
            const double value = text.toDouble(&ok);
            if (ok && std::isfinite(value) && std::abs(value) < 9.2e18) {
                out = qint64(std::trunc(value));
                return;
            }
        }
    }
    c.fail(QStringLiteral("expected an integer, got ") + typeName(j));
}

void readDoubleValue(const Json& j, double& out, ReadContext& c)
{
    if (j.is_number()) {
        out = j.get<double>();
        return;
    }
    if (c.lenient()) {
        if (j.is_boolean()) {
            out = j.get<bool>() ? 1 : 0;
            return;
        }
        if (j.is_string()) {
            bool ok = false;
            out = qstr(j.get_ref<const std::string&>()).trimmed().toDouble(&ok);
            if (ok)
                return;
        }
    }
    c.fail(QStringLiteral("expected a number, got ") + typeName(j));
}

void Codec<QString>::read(const Json& j, QString& out, ReadContext& c)
{
    if (j.is_string()) {
        out = qstr(j.get_ref<const std::string&>());
        return;
    }
    if (c.lenient() && (j.is_number() || j.is_boolean())) {
        out = qstr(j.dump());
        return;
    }
    c.fail(QStringLiteral("expected a string, got ") + typeName(j));
}

QString describeJson(const Json& value)
{
    if (value.is_string())
        return qstr(value.get_ref<const std::string&>());
    return QString::fromUtf8(dump(value));
}

QDebug debugText(QDebug debug, const QString& text)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << text;
    return debug;
}

Value::Value()
    : _value(std::make_unique<Json>())
{ }
Value::Value(const Json& value)
    : _value(std::make_unique<Json>(value))
{ }
Value::Value(Json&& value)
    : _value(std::make_unique<Json>(std::move(value)))
{ }
Value::Value(const Value& other)
    : Value(*other)
{ }
// A moved-from value is left null rather than empty, like a moved-from Json.
Value::Value(Value&& other) noexcept
    : _value(std::make_unique<Json>(std::move(*other._value)))
{ }
Value& Value::operator=(const Value& other)
{
    *_value = *other._value;
    return *this;
}
Value& Value::operator=(Value&& other) noexcept
{
    *_value = std::move(*other._value);
    return *this;
}
Value::~Value() = default;

Value Value::object()
{
    return Value(Json::object());
}

bool operator==(const Value& a, const Value& b)
{
    return *a._value == *b._value;
}

} // namespace karvo::json

karvo::json::Json karvo::json::Codec<karvo::ResultType>::write(karvo::ResultType v)
{
    return v == karvo::ResultType::success ? 0 : -1;
}

void karvo::json::Codec<karvo::ResultType>::read(const Json& j, karvo::ResultType& out, ReadContext& c)
{
    if (const std::optional<qint64> code = int64Value(j)) {
        if (*code == 0) {
            out = karvo::ResultType::success;
            return;
        }
        if (*code == -1) {
            out = karvo::ResultType::error;
            return;
        }
    }
    c.fail(QStringLiteral("expected the code 0 or -1, got ") + describeJson(j));
}
