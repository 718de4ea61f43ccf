#include "service/service_readers.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "common/print.h"
#include "service/remote_config.h"

namespace karvo::service {

std::optional<qint64> parseIntText(const QString& text)
{
    QStringView rest = QStringView(text).trimmed();
    bool negative = false;
    if (!rest.isEmpty() && (rest.front() == u'+' || rest.front() == u'-')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    int base = 10;
    if (rest.size() > 2 && rest.front() == u'0' && (rest[1] == u'x' || rest[1] == u'X')) {
        base = 16;
        rest = rest.mid(2);
    }
    if (rest.isEmpty())
        return std::nullopt;
    // Digits only: toLongLong would also take a sign or a prefix of its own.
    for (const QChar ch : rest) {
        const bool digit
            = base == 10 ? ch.isDigit() && ch.unicode() < 128 : isxdigit(ch.toLatin1()) && ch.unicode() < 128;
        if (!digit)
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong magnitude = rest.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    if (negative) {
        if (magnitude > qulonglong(std::numeric_limits<qint64>::max()) + 1)
            return std::nullopt;
        return qint64(0 - magnitude);
    }
    if (magnitude > qulonglong(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(magnitude);
}

QString scalarText(const Json& value)
{
    if (value.is_string())
        return json::qstr(value.get_ref<const std::string&>());
    return QString::fromUtf8(json::dump(value));
}

std::optional<qint64> truncatedNumber(const Json& value)
{
    if (value.is_number_integer())
        return json::int64Value(value);
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
            return std::nullopt;
        return qint64(std::trunc(number));
    }
    return std::nullopt;
}

std::optional<qint64> roundedCents(const Json& value)
{
    if (value.is_number_integer() || value.is_number_unsigned())
        return truncatedNumber(value);
    double number = 0;
    if (value.is_number_float()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        const QString text = json::qstr(value.get_ref<const std::string&>());
        if (const std::optional<qint64> whole = parseIntText(text))
            return whole;
        bool ok = false;
        number = text.trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
        return std::nullopt;
    return qint64(std::llround(number));
}

void IntListOrNothing::read(const Json& j, std::optional<QList<qint64>>& out, ReadContext& c)
{
    if (!j.is_array()) {
        out.reset();
        return;
    }
    QList<qint64> list;
    for (const Json& element : j) {
        std::optional<qint64> value;
        LenientIntNoBool::read(element, value, c);
        if (value)
            list.append(*value);
    }
    out = std::move(list);
}

void NumberList::read(const Json& j, std::optional<QList<qint64>>& out, ReadContext& c)
{
    if (!j.is_array())
        c.fail(QStringLiteral("expected an array, got ") + json::typeName(j));
    QList<qint64> list;
    for (size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope scope(c, i);
        qint64 value = 0;
        StrictNumber::read(j[i], value, c);
        list.append(value);
    }
    out = std::move(list);
}

void WebLink::read(const Json& j, QString& out, ReadContext& c)
{
    json::Codec<QString>::read(j, out, c);
    if (!out.isEmpty() && !isWebLink(out)) {
        commonPrint().log(
            QStringLiteral("ignored a link that is not an http(s) address at ") + c.path(), LogLevel::warning);
        out.clear();
    }
}

void StringList::read(const Json& j, QStringList& out, ReadContext& c)
{
    if (!j.is_array())
        c.fail(QStringLiteral("expected an array, got ") + json::typeName(j));
    out.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope scope(c, i);
        if (!j[i].is_string())
            c.fail(QStringLiteral("expected a string, got ") + json::typeName(j[i]));
        out.append(json::qstr(j[i].get_ref<const std::string&>()));
    }
}

} // namespace karvo::service
