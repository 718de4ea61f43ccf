#include "ui/pages/kit/page_format.h"

#include <cmath>
#include <cstdlib>

#include <QDateTime>
#include <QTimeZone>

#include "l10n/app_localizations.h"
#include "service/api_service.h"

using namespace Qt::StringLiterals;

namespace karvo {

QString formatMoney(qint64 cents)
{
    return ApiService::formatCents(cents);
}

QString formatPrice(std::optional<qint64> cents)
{
    return cents ? formatMoney(*cents) : l10n().noAvailable();
}

QString formatAbsMoney(qint64 cents)
{
    return ApiService::formatAbsCents(cents);
}

std::optional<QString> formatUnixSeconds(qint64 seconds, QStringView pattern)
{
    // Years 1 to 9999 in any zone; beyond them the millisecond count would overflow or the
    // pattern's four-digit year would lie.
    constexpr qint64 earliest = -62135596800LL + 86400; // 0001-01-02T00:00:00Z
    constexpr qint64 latest = 253402300799LL - 86400; // 9999-12-30T23:59:59Z
    if (seconds < earliest || seconds > latest)
        return std::nullopt;
    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    if (!time.isValid())
        return std::nullopt;
    return time.toString(pattern.toString());
}

static QString orTimeError(std::optional<QString> text)
{
    return text ? *text : l10n().timeError();
}

QString formatDateTime(qint64 seconds)
{
    return orTimeError(formatUnixSeconds(seconds, dateTimePattern));
}

QString formatDateTimeSeconds(qint64 seconds)
{
    return orTimeError(formatUnixSeconds(seconds, dateTimeSecondsPattern));
}

QString formatDate(qint64 seconds)
{
    return orTimeError(formatUnixSeconds(seconds, datePattern));
}

QString formatBytes(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + u" B"_s;
    if (bytes < 1048576)
        return QString::number(double(bytes) / 1024.0, 'f', 2) + u" KB"_s;
    if (bytes < 1073741824)
        return QString::number(double(bytes) / 1048576.0, 'f', 2) + u" MB"_s;
    return QString::number(double(bytes) / 1073741824.0, 'f', 2) + u" GB"_s;
}

QString formatPlanTraffic(std::optional<qint64> gigabytes)
{
    if (!gigabytes || *gigabytes == 0)
        return l10n().unlimited();
    return QString::number(*gigabytes) + u" GB"_s;
}

QString withoutExceptionPrefix(QString text)
{
    return text.remove(u"Exception: "_s);
}

QString joinFailure(const QString& prefix, const QString& separator, const QString& text)
{
    QString head = prefix;
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    if (head.endsWith(u':') || head.endsWith(u'\uFF1A'))
        return head + (separator.endsWith(u' ') ? u" "_s : QString()) + text;
    return prefix + separator + text;
}

namespace {
PageClock& clockSlot()
{
    static PageClock clock;
    return clock;
}
} // namespace

void setPageClockForTests(PageClock clock)
{
    clockSlot() = std::move(clock);
}

std::chrono::steady_clock::time_point pageNow()
{
    return clockSlot() ? clockSlot()() : std::chrono::steady_clock::now();
}

bool PressThrottle::tryAccept()
{
    if (remaining())
        return false;
    markNow();
    return true;
}

std::optional<std::chrono::milliseconds> PressThrottle::remaining() const
{
    if (!_last)
        return std::nullopt;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(pageNow() - *_last);
    if (elapsed >= _window)
        return std::nullopt;
    return _window - elapsed;
}

void PressThrottle::markNow()
{
    _last = pageNow();
}

} // namespace karvo
