#include "platform/utils.h"

#include <chrono>
#include <cmath>

#include <QHostAddress>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include "common/date_time_ext.h"
#include "platform/dns.h"

namespace karvo {

namespace {

// Dart-style modulo: never negative for a positive divisor.
double positiveMod(double value, double divisor)
{
    const double rest = std::fmod(value, divisor);
    return rest < 0 ? rest + divisor : rest;
}

// Adds one to a run of decimal digits of any length (leading zeros dropped).
QString incrementDecimal(QString digits)
{
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits.at(i) != u'9') {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    return u'1' + digits;
}

// Content-Disposition parameters: names lower-cased, quoted values unquoted.
QList<std::pair<QString, QString>> headerParameters(const QString& value)
{
    QList<std::pair<QString, QString>> parameters;
    qsizetype i = value.indexOf(u';');
    if (i < 0)
        return parameters;
    const qsizetype n = value.size();
    auto skipSpace = [&] {
        while (i < n && value.at(i).isSpace())
            ++i;
    };
    while (i < n) {
        ++i; // past ';'
        skipSpace();
        const qsizetype nameStart = i;
        while (i < n && value.at(i) != u'=' && value.at(i) != u';')
            ++i;
        const QString name = value.mid(nameStart, i - nameStart).trimmed().toLower();
        QString parameterValue;
        if (i < n && value.at(i) == u'=') {
            ++i;
            skipSpace();
            if (i < n && value.at(i) == u'"') {
                ++i;
                while (i < n && value.at(i) != u'"') {
                    if (value.at(i) == u'\\' && i + 1 < n)
                        ++i;
                    parameterValue.append(value.at(i));
                    ++i;
                }
                ++i; // past the closing quote
                while (i < n && value.at(i) != u';')
                    ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < n && value.at(i) != u';')
                    ++i;
                parameterValue = value.mid(valueStart, i - valueStart).trimmed();
            }
        }
        if (!name.isEmpty())
            parameters.append({ name, parameterValue });
    }
    return parameters;
}

std::optional<QString> parameter(const QList<std::pair<QString, QString>>& parameters, const QString& name)
{
    for (const auto& [key, value] : parameters) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

} // namespace

QString id()
{
    const auto micros
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    QString text = QString::number(micros);
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < 8; ++i)
        text.append(QChar(u'a' + random->bounded(26)));
    return text;
}

QString uuidV4()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString generateRandomString()
{
    static const QString alphanumeric
        = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    auto* random = QRandomGenerator::global();
    const int length = 20 + int(random->bounded(181));
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i) {
        if (random->bounded(2) == 0)
            text.append(QChar(char16_t(0x4E00 + random->bounded(0x9FA5 - 0x4E00 + 1))));
        else
            text.append(alphanumeric.at(random->bounded(int(alphanumeric.size()))));
    }
    return text;
}

std::optional<Locale> getLocaleForString(const std::optional<QString>& localString)
{
    if (!localString)
        return std::nullopt;
    const QStringList parts = localString->split(u'_');
    switch (parts.size()) {
    case 1:
        return Locale { parts[0], std::nullopt, std::nullopt };
    case 2:
        return Locale { parts[0], std::nullopt, parts[1] };
    case 3:
        return Locale { parts[0], parts[1], parts[2] };
    default:
        return std::nullopt;
    }
}

QString getOverwriteLabel(const QString& label)
{
    static const QRegularExpression trailingNumber(QStringLiteral("\\((\\d+)\\)$"));
    const auto match = trailingNumber.match(label);
    if (!match.hasMatch())
        return label + QStringLiteral("(1)");
    // Counted as text, so no label number is too long to go up by one.
    return label.left(match.capturedStart()) + u'(' + incrementDecimal(match.captured(1)) + u')';
}

std::optional<QString> getFileNameForDisposition(const std::optional<QString>& disposition)
{
    if (!disposition)
        return std::nullopt;
    const auto parameters = headerParameters(*disposition);
    if (const auto extended = parameter(parameters, QStringLiteral("filename*")); extended && !extended->isEmpty()) {
        const QStringList pieces = extended->split(QStringLiteral("''"));
        if (pieces.size() >= 2)
            return QUrl::fromPercentEncoding(pieces[1].toUtf8());
    }
    return parameter(parameters, QStringLiteral("filename"));
}

QString logFile(const Clock& clock)
{
    return QStringLiteral("Velto_") + show(clock.now()) + QStringLiteral(".log");
}

QString getTrayIconPath()
{
    return QStringLiteral("assets/images/icon_white.png");
}

QString getLocalIpAddress()
{
    struct Candidate
    {
        bool wifi;
        QList<QHostAddress> addresses;
    };
    QList<Candidate> candidates;
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        if (networkInterface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        Candidate candidate { NetworkInterfaceExt::isWifi(networkInterface), {} };
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (!address.isNull() && !address.isLoopback() && !address.isLinkLocal())
                candidate.addresses.append(address);
        }
        candidates.append(candidate);
    }
    auto hasIPv4 = [](const Candidate& c) {
        return std::any_of(c.addresses.begin(), c.addresses.end(),
            [](const QHostAddress& a) { return a.protocol() == QAbstractSocket::IPv4Protocol; });
    };
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        if (a.wifi != b.wifi)
            return a.wifi;
        return hasIPv4(a) && !hasIPv4(b);
    });
    for (Candidate& candidate : candidates) {
        if (candidate.addresses.isEmpty())
            continue;
        std::stable_partition(candidate.addresses.begin(), candidate.addresses.end(),
            [](const QHostAddress& a) { return a.protocol() == QAbstractSocket::IPv4Protocol; });
        return candidate.addresses.first().toString();
    }
    return QString();
}

QString getTimeText(qint64 timeStamp)
{
    const double seconds = double(timeStamp) / 1000;
    const qint64 hours = qint64(std::floor(seconds / 3600));
    if (hours > 99)
        return QStringLiteral("99:59:59");
    const qint64 minutes = qint64(std::floor(positiveMod(seconds / 60, 60)));
    const qint64 secs = qint64(std::floor(positiveMod(seconds, 60)));
    return getDateStringLast2(hours) + u':' + getDateStringLast2(minutes) + u':' + getDateStringLast2(secs);
}

QString getDateStringLast2(qint64 value)
{
    return (u'0' + QString::number(value)).right(2);
}

} // namespace karvo
