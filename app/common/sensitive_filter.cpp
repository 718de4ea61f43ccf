#include "common/sensitive_filter.h"

#include <algorithm>
#include <array>
#include <functional>

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

// Large public services and local names: never worth hiding, and masking them would only
// make logs harder to read.
const std::array<QLatin1StringView, 27> exemptDomains = {
    // search and video
    "google.com"_L1,
    "youtube.com"_L1,
    "googleapis.com"_L1,
    "gstatic.com"_L1,
    // CDN and DNS
    "cloudflare.com"_L1,
    "cloudflare-dns.com"_L1,
    // code hosting
    "github.com"_L1,
    "githubusercontent.com"_L1,
    // operating-system vendors
    "apple.com"_L1,
    "icloud.com"_L1,
    "microsoft.com"_L1,
    "windows.com"_L1,
    // Chinese portal, messaging, shopping and payment
    "baidu.com"_L1,
    "qq.com"_L1,
    "wechat.com"_L1,
    "taobao.com"_L1,
    "alipay.com"_L1,
    // online retailer and its cloud
    "amazon.com"_L1,
    "amazonaws.com"_L1,
    // social networks
    "facebook.com"_L1,
    "twitter.com"_L1,
    // streaming
    "netflix.com"_L1,
    "spotify.com"_L1,
    "twitch.tv"_L1,
    // local names
    "dns"_L1,
    "localhost"_L1,
    "local"_L1,
};

const std::array<QLatin1StringView, 12> suspiciousTopLabels = { "top"_L1, "xyz"_L1, "site"_L1, "online"_L1, "tech"_L1,
    "club"_L1, "icu"_L1, "tk"_L1, "ml"_L1, "ga"_L1, "cf"_L1, "gq"_L1 };
const std::array<QLatin1StringView, 4> commonTopLabels = { "com"_L1, "net"_L1, "org"_L1, "info"_L1 };

template <std::size_t N> bool listed(const std::array<QLatin1StringView, N>& list, const QString& label)
{
    return std::find(list.begin(), list.end(), label) != list.end();
}

bool hasDigit(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool hasAsciiLetter(const QString& text)
{
    return std::any_of(
        text.begin(), text.end(), [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

bool hasDigitAndLetter(const QString& label)
{
    return hasDigit(label) && hasAsciiLetter(label);
}

bool shouldMaskDomain(const QString& domain)
{
    if (domain.size() < 4 || domain.size() > 63)
        return false;
    const QString lower = domain.toLower();
    const QStringList labels = lower.split(u'.');
    if (labels.size() < 2)
        return false;
    for (const QLatin1StringView exempt : exemptDomains) {
        if (lower == exempt || lower.endsWith(u'.' + QString(exempt)))
            return false;
    }

    const QStringList inner = labels.mid(0, labels.size() - 1);
    const QString top = labels.last();
    static const QRegularExpression digitsOnly(u"^[0-9]+$"_s);
    static const QRegularExpression repeated(u"(.{2,})\\1"_s);
    int score = 0;
    for (const QString& label : inner) {
        if (label.size() < 2)
            continue;
        if (hasDigitAndLetter(label))
            score += 4;
        if (label.contains(u'-'))
            score += 2;
        if (label.size() >= 8 && label.size() <= 20 && hasDigit(label))
            score += 1;
        if (label.size() >= 4 && digitsOnly.match(label).hasMatch())
            score += 1;
        if (label.size() >= 6 && repeated.match(label).hasMatch() && hasDigit(label))
            score += 1;
    }
    if (inner.size() >= 2 && lower.size() > 15)
        score += 1;
    if (inner.size() >= 2 && std::any_of(inner.begin(), inner.end(), hasDigitAndLetter))
        score += 1;
    if (listed(suspiciousTopLabels, top))
        score += 3;
    else if (listed(commonTopLabels, top))
        score += 1;
    if (lower.size() > 20)
        score += 1;
    return score >= 4;
}

bool isPrivateOrLocalIP(const QString& address)
{
    const QStringList parts = address.split(u'.');
    if (parts.size() != 4)
        return false;
    bool firstOk = false;
    bool secondOk = false;
    const int first = parts[0].toInt(&firstOk);
    const int second = parts[1].toInt(&secondOk);
    if (!firstOk || !secondOk)
        return false;
    return first == 127 || first == 10 || (first == 172 && second >= 16 && second <= 31)
        || (first == 192 && second == 168);
}

QString maskIP(const QString& address)
{
    const QStringList parts = address.split(u'.');
    if (parts.size() != 4)
        return u"***.***.***.***"_s;
    return parts[0] + u".***.***.*"_s + parts[3].right(1);
}

QString maskIPv6(const QString& address)
{
    const QStringList parts = address.split(u':');
    if (parts.size() >= 2)
        return parts[0] + u":****:****:****"_s;
    return u"****:****:****:****"_s;
}

QString replaceMatches(const QString& text, const QRegularExpression& pattern,
    const std::function<QString(const QRegularExpressionMatch&)>& with)
{
    QString result;
    qsizetype last = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += with(match);
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

} // namespace

QString filterSensitiveDomains(const QString& text)
{
    // Every pattern needs a dot or a bracket: most lines have neither to look at.
    if (!text.contains(u'.') && !text.contains(u'['))
        return text;
    // ASCII classes on purpose: the log lines are mostly Chinese, and a CJK character next to
    // an address must still count as a word boundary. Compiled once per thread: the log view
    // masks every line it shows, the export does it in a worker.
    static const QString domain
        = uR"([a-zA-Z0-9]([a-zA-Z0-9-]*[a-zA-Z0-9])?(\.[a-zA-Z0-9]([a-zA-Z0-9-]*[a-zA-Z0-9])?)+)"_s;
    thread_local const QList<QRegularExpression> dnsPatterns = {
        QRegularExpression(uR"(\[DNS\]\s+resolve\s+()"_s + domain + u")"_s),
        QRegularExpression(uR"(\[DNS\]\s+()"_s + domain + uR"()\s+-->)"_s),
        QRegularExpression(uR"(\[DNS\]\s+cache\s+hit\s+()"_s + domain + u")"_s),
        QRegularExpression(uR"(\[DNS\]\s+resolve\s+()"_s + domain + uR"()\s+error)"_s),
    };
    thread_local const QRegularExpression ipv4(uR"(\b[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\b)"_s);
    thread_local const QRegularExpression ipv6(uR"(\[([0-9a-fA-F:]+)\])"_s);

    QString result = text;
    for (const QRegularExpression& pattern : dnsPatterns) {
        result = replaceMatches(result, pattern, [](const QRegularExpressionMatch& match) {
            QString matched = match.captured(0);
            const QString name = match.captured(1);
            if (shouldMaskDomain(name))
                matched.replace(matched.indexOf(name), name.size(), u"****"_s);
            return matched;
        });
    }

    result = replaceMatches(result, ipv4, [](const QRegularExpressionMatch& match) {
        const QString address = match.captured(0);
        return isPrivateOrLocalIP(address) ? address : maskIP(address);
    });

    result = replaceMatches(result, ipv6, [](const QRegularExpressionMatch& match) {
        const QString address = match.captured(1);
        return address.contains(u':') ? u'[' + maskIPv6(address) + u']' : match.captured(0);
    });
    return result;
}

} // namespace karvo
